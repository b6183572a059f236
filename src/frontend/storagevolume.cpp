/*
 * Reads a volume's properties from its backend through call(), with a fallback for a missing
 * backend. Two answers are reworked on the way: the UUID is lowered in case, and the container's
 * UDI becomes a Device.
 */
#include <Hardel/Ifaces/storagevolume.h>
#include <Hardel/private/storagevolume_p.h>
#include <Hardel/storagevolume.h>

using namespace Hardel;

StorageVolume::StorageVolume(QObject *backendObject)
    : DeviceInterface(*new StorageVolumePrivate(), backendObject)
{
}

StorageVolume::StorageVolume(StorageVolumePrivate &dd, QObject *backendObject)
    : DeviceInterface(dd, backendObject)
{
}

StorageVolume::~StorageVolume() = default;

bool StorageVolume::isIgnored() const
{
    return d_func()->call(true, &Ifaces::StorageVolume::isIgnored);
}

StorageVolume::UsageType StorageVolume::usage() const
{
    // The fallback is not FileSystem, so a volume that lost its backend is left out when
    // StorageAccessIndex looks up a path.
    return d_func()->call(Unused, &Ifaces::StorageVolume::usage);
}

QString StorageVolume::fsType() const
{
    return d_func()->call(QString(), &Ifaces::StorageVolume::fsType);
}

QString StorageVolume::label() const
{
    return d_func()->call(QString(), &Ifaces::StorageVolume::label);
}

QString StorageVolume::uuid() const
{
    // Predicates and callers compare UUIDs as text, so they always see one letter case.
    return d_func()->call(QString(), &Ifaces::StorageVolume::uuid).toLower();
}

qulonglong StorageVolume::size() const
{
    return d_func()->call(qulonglong(0), &Ifaces::StorageVolume::size);
}

Device StorageVolume::encryptedContainer() const
{
    // The backend only names the container; the handle is built here on each call, and a null UDI
    // stands in when there is no backend.
    return Device(d_func()->call(QString(), &Ifaces::StorageVolume::encryptedContainerUdi));
}
