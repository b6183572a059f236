#include <Hardel/device.h>

#include <Hardel/Ifaces/devicemanager.h>
#include <Hardel/predicate.h>
#include <Hardel/private/devicemanager_p.h>

#include <QtCore/QSet>

#include <algorithm>

namespace Hardel
{
QList<Device> Device::listFromType(const DeviceInterface::Type &type, const QString &parentUdi)
{
    QList<Device> list;
    const QList<QObject *> backends = DeviceManagerPrivate::instance()->managerList();
    for (QObject *backend : backends) {
        Ifaces::DeviceManager *manager = qobject_cast<Ifaces::DeviceManager *>(backend);
        if (!manager || !manager->offeredTypes().contains(type)) {
            continue;
        }
        const QStringList udis = manager->selectUdis(parentUdi, type);
        for (const QString &udi : udis) {
            list.append(Device(udi));
        }
    }
    return list;
}

QList<Device> Device::listFromQuery(const QString &predicate, const QString &parentUdi)
{
    // Parsed before the registry is touched: a bad query costs no backend work.
    const Predicate parsed = Predicate::fromString(predicate);
    if (!parsed.isValid()) {
        return QList<Device>();
    }
    return listFromQuery(parsed, parentUdi);
}

QList<Device> Device::listFromQuery(const Predicate &predicate, const QString &parentUdi)
{
    QList<Device> list;
    const bool valid = predicate.isValid();
    const QSet<DeviceInterface::Type> usedTypes = predicate.usedTypes();

    const QList<QObject *> backends = DeviceManagerPrivate::instance()->managerList();
    for (QObject *backend : backends) {
        Ifaces::DeviceManager *manager = qobject_cast<Ifaces::DeviceManager *>(backend);
        if (!manager) {
            continue;
        }

        QStringList candidates;
        if (valid) {
            // Ask only for the types the predicate can match, so that a battery query never
            // makes backend objects for disks.
            QList<DeviceInterface::Type> types = manager->offeredTypes().intersect(usedTypes).values();
            if (types.isEmpty()) {
                continue;
            }
            std::sort(types.begin(), types.end());
            for (DeviceInterface::Type type : qAsConst(types)) {
                candidates += manager->selectUdis(parentUdi, type);
            }
        } else {
            candidates = manager->allUdis();
        }

        // A device offered under several types counts once, where it came first.
        QSet<QString> seen;
        seen.reserve(candidates.size());
        for (const QString &udi : qAsConst(candidates)) {
            if (seen.contains(udi)) {
                continue;
            }
            seen.insert(udi);
            const Device device(udi);
            if (!valid || predicate.matches(device)) {
                list.append(device);
            }
        }
    }
    return list;
}
}
