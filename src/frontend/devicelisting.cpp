#include <Hardel/device.h>

#include <Hardel/Ifaces/devicemanager.h>
#include <Hardel/predicate.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/listingcandidates_p.h>

#include <QtCore/QSet>
#include <QtCore/QVarLengthArray>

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
    // A single check names its one type; only compounds need the set (and its allocation).
    const bool compound = predicate.type() == Predicate::AndMatch || predicate.type() == Predicate::OrMatch;
    const QSet<DeviceInterface::Type> usedTypes = compound ? predicate.usedTypes() : QSet<DeviceInterface::Type>();

    const QList<QObject *> backends = DeviceManagerPrivate::instance()->managerList();
    for (QObject *backend : backends) {
        Ifaces::DeviceManager *manager = qobject_cast<Ifaces::DeviceManager *>(backend);
        if (!manager) {
            continue;
        }

        ListingCandidates candidates;
        if (valid) {
            // Ask only for the types the predicate can match, so that a battery query never
            // makes backend objects for disks.
            const QSet<DeviceInterface::Type> offered = manager->offeredTypes();
            QVarLengthArray<DeviceInterface::Type, 16> types;
            if (!compound) {
                if (offered.contains(predicate.interfaceType())) {
                    types.append(predicate.interfaceType());
                }
            }
            for (DeviceInterface::Type type : usedTypes) {
                if (offered.contains(type)) {
                    types.append(type);
                }
            }
            if (types.isEmpty()) {
                continue;
            }
            std::sort(types.begin(), types.end());
            for (DeviceInterface::Type type : qAsConst(types)) {
                candidates.add(manager->selectUdis(parentUdi, type));
            }
        } else {
            candidates.add(manager->allUdis());
        }

        // Room for a record per candidate, and for every one in the list.
        DeviceManagerPrivate *registry = DeviceManagerPrivate::instance();
        registry->expectRecords(candidates.count());
        list.reserve(list.size() + candidates.count());
        const auto offer = [&](const Device &device) {
            if (!valid || predicate.matches(device)) {
                list.append(device);
            }
        };
        if (const QStringList *only = candidates.onlyAnswer()) {
            // Its records are made, or found, as those of any listing.
            for (DevicePrivate *record : registry->recordsForListing(*only)) {
                offer(Device(record));
            }
        } else {
            // A device offered under several types counts once, where it came first.
            candidates.forEachFirst([&](const QString &udi) { offer(Device(udi)); });
        }
    }
    return list;
}
}
