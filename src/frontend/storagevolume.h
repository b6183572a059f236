#ifndef HARDEL_STORAGEVOLUME_H
#define HARDEL_STORAGEVOLUME_H

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
class StorageVolumePrivate;

/// A partition or file system on a drive.
class HARDEL_EXPORT StorageVolume : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(bool ignored READ isIgnored)
    Q_PROPERTY(UsageType usage READ usage)
    Q_PROPERTY(QString fsType READ fsType)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(QString uuid READ uuid)
    Q_PROPERTY(qulonglong size READ size)
    Q_DECLARE_PRIVATE(StorageVolume)

public:
    enum UsageType { Other = 0, Unused = 1, FileSystem = 2, PartitionTable = 3, Raid = 4, Encrypted = 5 };
    Q_ENUM(UsageType)

    ~StorageVolume() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageVolume; }

    /// Whether applications should hide the volume; true without a backend.
    bool isIgnored() const;
    /// Unused without a backend.
    UsageType usage() const;
    /// The file system type, e.g. "ext4".
    QString fsType() const;
    QString label() const;
    /// The UUID, always in lower case.
    QString uuid() const;
    /// The size in bytes; 0 without a backend.
    qulonglong size() const;
    /// The encrypted container holding this volume; an invalid device when there is none.
    Device encryptedContainer() const;

protected:
    StorageVolume(StorageVolumePrivate &dd, QObject *backendObject);

private:
    explicit StorageVolume(QObject *backendObject);
    friend class Device;
};
}

#endif
