#ifndef HARDEL_STORAGEDRIVE_H
#define HARDEL_STORAGEDRIVE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

namespace Hardel
{
class StorageDrivePrivate;

/// A physical storage drive: a disk, card reader slot, floppy or optical drive.
class HARDEL_EXPORT StorageDrive : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(Bus bus READ bus)
    Q_PROPERTY(DriveType driveType READ driveType)
    Q_PROPERTY(bool removable READ isRemovable)
    Q_PROPERTY(bool hotpluggable READ isHotpluggable)
    Q_PROPERTY(bool inUse READ isInUse)
    Q_PROPERTY(qulonglong size READ size)
    Q_DECLARE_PRIVATE(StorageDrive)

public:
    enum Bus { Ide = 0, Usb = 1, Ieee1394 = 2, Scsi = 3, Sata = 4, Platform = 5 };
    Q_ENUM(Bus)

    enum DriveType {
        HardDisk = 0,
        CdromDrive = 1,
        Floppy = 2,
        Tape = 3,
        CompactFlash = 4,
        MemoryStick = 5,
        SmartMedia = 6,
        SdMmc = 7,
        Xd = 8
    };
    Q_ENUM(DriveType)

    ~StorageDrive() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageDrive; }

    /// The bus the drive hangs on; Platform without a backend.
    Bus bus() const;
    /// HardDisk without a backend.
    DriveType driveType() const;
    bool isRemovable() const;
    bool isHotpluggable() const;
    /// The size in bytes; 0 without a backend.
    qulonglong size() const;
    /**
     * True when a storage access directly below the drive is accessible (mounted). This
     * lists the drive's children, so it is answered even after the drive's backend is gone.
     */
    bool isInUse() const;

protected:
    StorageDrive(StorageDrivePrivate &dd, QObject *backendObject);

private:
    explicit StorageDrive(QObject *backendObject);
    friend class Device;
};
}

#endif
