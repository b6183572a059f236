#ifndef HARDEL_STORAGEDRIVE_H
#define HARDEL_STORAGEDRIVE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

namespace Hardel
{
class StorageDrivePrivate;

/**
 * \brief A physical storage drive: a disk, card reader slot, floppy or optical drive.
 * \headerfile storagedrive.h <Hardel/StorageDrive>
 *
 * The drive's partitions and file systems are its child devices, offering StorageVolume (and
 * StorageAccess when they can be mounted): list them with
 * `Device::listFromType(DeviceInterface::StorageVolume, driveUdi)`.
 */
class HARDEL_EXPORT StorageDrive : public DeviceInterface
{
    Q_OBJECT
    /// The bus the drive hangs on. \sa bus()
    Q_PROPERTY(Bus bus READ bus)
    /// The kind of drive. \sa driveType()
    Q_PROPERTY(DriveType driveType READ driveType)
    /// Whether the medium can be removed. \sa isRemovable()
    Q_PROPERTY(bool removable READ isRemovable)
    /// Whether the drive can be plugged in and out while running. \sa isHotpluggable()
    Q_PROPERTY(bool hotpluggable READ isHotpluggable)
    /// Whether a volume of the drive is mounted. \sa isInUse()
    Q_PROPERTY(bool inUse READ isInUse)
    /// The size in bytes. \sa size()
    Q_PROPERTY(qulonglong size READ size)
    Q_DECLARE_PRIVATE(StorageDrive)

public:
    /// The bus a drive hangs on.
    enum Bus : int {
        Ide = 0,      ///< IDE (parallel ATA)
        Usb = 1,      ///< USB
        Ieee1394 = 2, ///< FireWire
        Scsi = 3,     ///< SCSI
        Sata = 4,     ///< serial ATA
        Platform = 5  ///< built into the platform, or not known; also without a backend
    };
    Q_ENUM(Bus)

    /// The kind of drive.
    enum DriveType : int {
        HardDisk = 0,     ///< a hard disk or SSD; also without a backend
        CdromDrive = 1,   ///< an optical drive
        Floppy = 2,       ///< a floppy drive
        Tape = 3,         ///< a tape drive
        CompactFlash = 4, ///< a CompactFlash reader
        MemoryStick = 5,  ///< a Memory Stick reader
        SmartMedia = 6,   ///< a SmartMedia reader
        SdMmc = 7,        ///< an SD or MMC reader
        Xd = 8            ///< an xD reader
    };
    Q_ENUM(DriveType)

    /// Deleted by the device that owns it, never by the caller.
    ~StorageDrive() override;

    /// The DeviceInterface::Type of this class, for Device::as<StorageDrive>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageDrive; }

    /// The bus the drive hangs on; Platform without a backend.
    Bus bus() const;
    /// The kind of drive; HardDisk without a backend.
    DriveType driveType() const;
    /// Whether the medium can be removed (a card reader, a USB stick); false without a backend.
    bool isRemovable() const;
    /// Whether the drive can be plugged in and out while running; false without a backend.
    bool isHotpluggable() const;
    /// The size in bytes; 0 without a backend.
    qulonglong size() const;
    /**
     * True when a storage access directly below the drive is accessible (mounted). This
     * lists the drive's children, so it is answered even after the drive's backend is gone.
     */
    bool isInUse() const;

protected:
    /// For OpticalDrive: takes ownership of \p dd and wraps \p backendObject.
    StorageDrive(StorageDrivePrivate &dd, QObject *backendObject);

private:
    explicit StorageDrive(QObject *backendObject);
    friend class Device;
};
}

#endif
