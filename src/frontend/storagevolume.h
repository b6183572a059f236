#ifndef HARDEL_STORAGEVOLUME_H
#define HARDEL_STORAGEVOLUME_H

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
class StorageVolumePrivate;

/**
 * \brief A partition or file system on a drive.
 * \headerfile storagevolume.h <Hardel/StorageVolume>
 *
 * A volume that can be mounted also offers StorageAccess; its parent device is the drive.
 */
class HARDEL_EXPORT StorageVolume : public DeviceInterface
{
    Q_OBJECT
    /// Whether applications should hide the volume. \sa isIgnored()
    Q_PROPERTY(bool ignored READ isIgnored)
    /// What the volume holds. \sa usage()
    Q_PROPERTY(UsageType usage READ usage)
    /// The file system type. \sa fsType()
    Q_PROPERTY(QString fsType READ fsType)
    /// The label. \sa label()
    Q_PROPERTY(QString label READ label)
    /// The UUID in lower case. \sa uuid()
    Q_PROPERTY(QString uuid READ uuid)
    /// The size in bytes. \sa size()
    Q_PROPERTY(qulonglong size READ size)
    Q_DECLARE_PRIVATE(StorageVolume)

public:
    /// What a volume holds.
    enum UsageType : int {
        Other = 0,          ///< something else
        Unused = 1,         ///< nothing; also without a backend
        FileSystem = 2,     ///< a file system, the only kind Device::storageAccessFromPath() returns
        PartitionTable = 3, ///< a partition table
        Raid = 4,           ///< a member of a RAID array
        Encrypted = 5       ///< an encrypted container
    };
    Q_ENUM(UsageType)

    /// Deleted by the device that owns it, never by the caller.
    ~StorageVolume() override;

    /// The DeviceInterface::Type of this class, for Device::as<StorageVolume>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageVolume; }

    /// Whether applications should hide the volume; true without a backend.
    bool isIgnored() const;
    /// What the volume holds; Unused without a backend.
    UsageType usage() const;
    /// The file system type, e.g. "ext4"; empty without a backend.
    QString fsType() const;
    /// The volume's label; empty without a backend.
    QString label() const;
    /// The UUID, always in lower case; empty without a backend.
    QString uuid() const;
    /// The size in bytes; 0 without a backend.
    qulonglong size() const;
    /// The encrypted container holding this volume; an invalid device when there is none.
    Device encryptedContainer() const;

protected:
    /// For OpticalDisc: takes ownership of \p dd and wraps \p backendObject.
    StorageVolume(StorageVolumePrivate &dd, QObject *backendObject);

private:
    explicit StorageVolume(QObject *backendObject);
    friend class Device;
};
}

#endif
