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
    Q_D(const StorageVolume);
    return d->call<Ifaces::StorageVolume>(true, &Ifaces::StorageVolume::isIgnored);
}

StorageVolume::UsageType StorageVolume::usage() const
{
    Q_D(const StorageVolume);
    return d->call<Ifaces::StorageVolume>(Unused, &Ifaces::StorageVolume::usage);
}

QString StorageVolume::fsType() const
{
    Q_D(const StorageVolume);
    return d->call<Ifaces::StorageVolume>(QString(), &Ifaces::StorageVolume::fsType);
}

QString StorageVolume::label() const
{
    Q_D(const StorageVolume);
    return d->call<Ifaces::StorageVolume>(QString(), &Ifaces::StorageVolume::label);
}

QString StorageVolume::uuid() const
{
    Q_D(const StorageVolume);
    // Predicates and callers compare UUIDs as text, so they always see one letter case.
    return d->call<Ifaces::StorageVolume>(QString(), &Ifaces::StorageVolume::uuid).toLower();
}

qulonglong StorageVolume::size() const
{
    Q_D(const StorageVolume);
    return d->call<Ifaces::StorageVolume>(qulonglong(0), &Ifaces::StorageVolume::size);
}

Device StorageVolume::encryptedContainer() const
{
    Q_D(const StorageVolume);
    return Device(d->call<Ifaces::StorageVolume>(QString(), &Ifaces::StorageVolume::encryptedContainerUdi));
}
