#include "removablemedia.h"

#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/Predicate>
#include <Hardel/StorageAccess>
#include <Hardel/StorageDrive>

RemovableMedia::RemovableMedia(QObject *parent)
    : QObject(parent)
{
    // Listen first, then list: a medium that arrives in between is then neither missed nor
    // offered twice (add() skips what it already has).
    connect(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceAdded, this, &RemovableMedia::add);
    connect(Hardel::DeviceNotifier::instance(), &Hardel::DeviceNotifier::deviceRemoved, this, &RemovableMedia::remove);
    const QList<Hardel::Device> fileSystems =
        Hardel::Device::listFromQuery(QStringLiteral("[IS StorageAccess AND StorageVolume.usage == 'FileSystem']"));
    for (const Hardel::Device &device : fileSystems) {
        if (isOffered(device)) {
            m_volumes.append(device.udi());
        }
    }
}

QStringList RemovableMedia::volumes() const
{
    return m_volumes;
}

QString RemovableMedia::open(const QString &udi)
{
    if (!m_volumes.contains(udi)) {
        return QString();
    }
    Hardel::Device device(udi);
    Hardel::StorageAccess *access = device.as<Hardel::StorageAccess>();
    if (!access || (!access->isAccessible() && !access->setup())) {
        return QString();
    }
    // A backend that mounts later would announce it with accessibilityChanged(); this
    // application then asks again (the mountvolume example shows how to wait).
    return access->isAccessible() ? access->filePath() : QString();
}

bool RemovableMedia::isOffered(const Hardel::Device &device)
{
    static const Hardel::Predicate fileSystem =
        Hardel::Predicate::fromString(QStringLiteral("[IS StorageAccess AND StorageVolume.usage == 'FileSystem']"));
    if (!fileSystem.matches(device)) {
        return false;
    }
    const Hardel::StorageDrive *drive = device.parent().as<Hardel::StorageDrive>();
    return drive && drive->isRemovable();
}

void RemovableMedia::add(const QString &udi)
{
    if (!m_volumes.contains(udi) && isOffered(Hardel::Device(udi))) {
        m_volumes.append(udi);
        Q_EMIT volumeAdded(udi);
    }
}

void RemovableMedia::remove(const QString &udi)
{
    if (m_volumes.removeAll(udi) > 0) {
        Q_EMIT volumeRemoved(udi);
    }
}
