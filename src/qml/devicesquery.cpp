#include "devicesquery_p.h"

#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>

#include <QtCore/QHash>
#include <QtCore/QWeakPointer>

namespace Hardel
{
namespace
{
// One table for the plug-in library: made empty when it is loaded, released when it is unloaded.
// Only the thread that runs the QML engine touches it.
using SharedSetTable = QHash<QString, QWeakPointer<DevicesQueryPrivate>>;
Q_GLOBAL_STATIC(SharedSetTable, sharedSets)
}

QSharedPointer<DevicesQueryPrivate> DevicesQueryPrivate::sharedSetFor(const QString &query)
{
    if (QSharedPointer<DevicesQueryPrivate> set = sharedSets->value(query).toStrongRef())
        return set;

    QSharedPointer<DevicesQueryPrivate> set(new DevicesQueryPrivate(query));
    sharedSets->insert(query, set);
    return set;
}

DevicesQueryPrivate::DevicesQueryPrivate(const QString &query)
    : m_query(query)
    // The empty text stands for every device; it is no predicate text to report errors about.
    , m_predicate(query.isEmpty() ? Predicate() : Predicate::fromString(query))
    , m_notifier(DeviceNotifier::instance())
{
    connect(m_notifier.data(), &DeviceNotifier::deviceAdded, this, &DevicesQueryPrivate::addDevice);
    connect(m_notifier.data(), &DeviceNotifier::deviceRemoved, this, &DevicesQueryPrivate::removeDevice);

    // A text that does not parse selects nothing; only the empty text lists every device.
    if (!m_query.isEmpty() && !m_predicate.isValid())
        return;

    const QList<Device> devices = Device::listFromQuery(m_predicate, QString());
    m_matchingUdis.reserve(devices.count());
    for (const Device &device : devices)
        m_matchingUdis.append(device.udi());
}

DevicesQueryPrivate::~DevicesQueryPrivate()
{
    // The set is already unreachable through its weak entry; a set made anew for the same text
    // in the meantime has a live entry of its own, which must stay.
    if (sharedSets.isDestroyed())
        return;
    const auto it = sharedSets->constFind(m_query);
    if (it != sharedSets->constEnd() && it->isNull())
        sharedSets->erase(it);
}

void DevicesQueryPrivate::addDevice(const QString &udi)
{
    if (!m_predicate.isValid())
        return;
    // A device announced again while present (a re-read machine file) is not listed twice.
    if (m_matchingUdis.contains(udi))
        return;
    if (!m_predicate.matches(Device(udi)))
        return;
    m_matchingUdis.append(udi);
    Q_EMIT deviceAdded(udi);
}

void DevicesQueryPrivate::removeDevice(const QString &udi)
{
    if (!m_predicate.isValid())
        return;
    if (m_matchingUdis.removeAll(udi) > 0)
        Q_EMIT deviceRemoved(udi);
}
}
