#ifndef HARDEL_TESTS_MOUNTEDSTORAGECHECK_H
#define HARDEL_TESTS_MOUNTEDSTORAGECHECK_H

// A manager's list of mounted storage against what the device objects say, asked through the
// public classes: one line per mounted storage access, "udi | mount path | volume usage".

#include <Hardel/Device>
#include <Hardel/Ifaces/devicemanager.h>
#include <Hardel/Ifaces/mountedstorage.h>
#include <Hardel/StorageAccess>
#include <Hardel/StorageVolume>

#include <QtCore/QStringList>

namespace MountedStorageCheck
{
inline QString line(const QString &udi, const QString &path, bool isVolume, int usage)
{
    return QStringLiteral("%1 | %2 | %3").arg(udi, path, isVolume ? QString::number(usage) : QStringLiteral("-"));
}

/// What the manager lists.
inline QStringList listed(const Hardel::Ifaces::MountedStorage &manager)
{
    QStringList lines;
    for (const Hardel::Ifaces::MountedStorage::Entry &entry : manager.mountedStorage()) {
        lines << line(entry.udi, entry.filePath, entry.isVolume, entry.usage);
    }
    return lines;
}

/// What the devices' interfaces answer, in the manager's listing order.
inline QStringList asked(const Hardel::Ifaces::DeviceManager &manager)
{
    QStringList lines;
    for (const QString &udi : manager.selectUdis(QString(), Hardel::DeviceInterface::StorageAccess)) {
        Hardel::Device device(udi);
        const Hardel::StorageAccess *access = device.as<Hardel::StorageAccess>();
        if (!access || !access->isAccessible()) {
            continue;
        }
        const Hardel::StorageVolume *volume = device.as<Hardel::StorageVolume>();
        lines << line(udi, access->filePath(), volume, volume ? volume->usage() : 0);
    }
    return lines;
}
}

#endif
