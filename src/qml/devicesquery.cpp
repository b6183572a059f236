#include "devicesquery_p.h"

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/private/predicate_p.h>

#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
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

/**
 * The sets of one thread, told of hot-plug in the order they were made. A child of the
 * thread's notifier, so it ends with it.
 */
class SetHub : public QObject
{
    Q_OBJECT

public:
    /// The hub of @p notifier's thread, made on first use.
    static SetHub *of(DeviceNotifier *notifier)
    {
        if (auto *hub = notifier->findChild<SetHub *>(QString(), Qt::FindDirectChildrenOnly))
            return hub;
        return new SetHub(notifier);
    }

    void add(DevicesQueryPrivate *set) { m_sets.append(set); }

    // While a notification runs, a leaving set only leaves a gap, so that the walk's positions
    // stay; the gaps go once the outermost walk ends.
    void remove(DevicesQueryPrivate *set)
    {
        const int i = m_sets.indexOf(set);
        if (i < 0)
            return;
        if (m_walking > 0) {
            m_sets[i] = nullptr;
            m_gaps = true;
        } else {
            m_sets.remove(i);
        }
    }

private:
    explicit SetHub(DeviceNotifier *notifier)
        : QObject(notifier)
    {
        connect(notifier, &DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
            // Held until every set has checked it, and dropped after as before.
            const Device device(udi);
            MatchGate::Readings readings(device);
            walk([&](DevicesQueryPrivate *set) { set->addDevice(udi, device, readings); });
        });
        connect(notifier, &DeviceNotifier::deviceRemoved, this,
                [this](const QString &udi) { walk([&](DevicesQueryPrivate *set) { set->removeDevice(udi); }); });
    }

    // A set made while the notification runs hears the next one, as a new connection would.
    template<class Call>
    void walk(const Call &call)
    {
        ++m_walking;
        const int count = m_sets.count();
        for (int i = 0; i < count; ++i) {
            if (DevicesQueryPrivate *set = m_sets.at(i))
                call(set);
        }
        if (--m_walking == 0 && m_gaps) {
            m_sets.removeAll(nullptr);
            m_gaps = false;
        }
    }

    QVector<DevicesQueryPrivate *> m_sets;
    int m_walking = 0;
    bool m_gaps = false;
};

QSharedPointer<DevicesQueryPrivate> DevicesQueryPrivate::sharedSetFor(const QString &query)
{
    if (QSharedPointer<DevicesQueryPrivate> set = sharedSets->value(query).toStrongRef())
        return set;

    QSharedPointer<DevicesQueryPrivate> set(new DevicesQueryPrivate(query));
    sharedSets->insert(query, set);
    return set;
}

// The empty text stands for every device; it is no predicate text to report errors about.
Predicate DevicesQueryPrivate::parse(const QString &query, QString *errorString)
{
    if (query.isEmpty())
        return Predicate();
    QStringList messages;
    const Predicate predicate = PredicatePrivate::fromString(query, &messages);
    // A byte the scanner skipped is reported but leaves a valid predicate: no error then.
    if (!predicate.isValid())
        *errorString = messages.join(QLatin1Char('\n'));
    // Text that parses is still invalid when it names no interface type; the parser has no
    // list of them and says nothing.
    if (!predicate.isValid() && errorString->isEmpty()) {
        QStringList names;
        const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            if (types.value(i) != DeviceInterface::Unknown && types.value(i) != DeviceInterface::Last)
                names.append(QLatin1String(types.key(i)));
        }
        *errorString = QStringLiteral("the query names no interface type (names are case-sensitive: %1)")
                           .arg(names.join(QLatin1String(", ")));
    }
    return predicate;
}

DevicesQueryPrivate::DevicesQueryPrivate(const QString &query)
    : m_query(query)
    , m_predicate(parse(query, &m_errorString))
    , m_gate(m_predicate)
    , m_notifier(DeviceNotifier::instance())
{
    m_hub = SetHub::of(m_notifier.data());
    m_hub->add(this);

    // A text that does not parse selects nothing; only the empty text lists every device.
    if (!m_query.isEmpty() && !m_predicate.isValid())
        return;

    const QList<Device> devices = Device::listFromQuery(m_predicate, QString());
    for (const Device &device : devices)
        m_matchingUdis.append(device.udi());
}

DevicesQueryPrivate::~DevicesQueryPrivate()
{
    if (m_hub)
        m_hub->remove(this);
    // The set is already unreachable through its weak entry; a set made anew for the same text
    // in the meantime has a live entry of its own, which must stay.
    if (sharedSets.isDestroyed())
        return;
    const auto it = sharedSets->constFind(m_query);
    if (it != sharedSets->constEnd() && it->isNull())
        sharedSets->erase(it);
}

QStringList DevicesQueryPrivate::matchingUdis() const
{
    if (!m_listCacheValid) {
        m_listCache = m_matchingUdis.toList();
        m_listCacheValid = true;
    }
    return m_listCache;
}

void DevicesQueryPrivate::addObserver(RowObserver *observer)
{
    m_observers.append(observer);
}

void DevicesQueryPrivate::removeObserver(RowObserver *observer)
{
    m_observers.removeOne(observer);
}

// A model's view may react by changing its query, which detaches it from this set and perhaps
// attaches another: walk a copy, and skip an observer that has left in the meantime.
void DevicesQueryPrivate::notifyObservers(void (RowObserver::*call)(int), int row)
{
    const QVector<RowObserver *> observers = m_observers;
    for (RowObserver *observer : observers) {
        if (m_observers.contains(observer))
            (observer->*call)(row);
    }
}

void DevicesQueryPrivate::addDevice(const QString &udi)
{
    addDevice(udi, Device(udi));
}

void DevicesQueryPrivate::addDevice(const QString &udi, const Device &device)
{
    MatchGate::Readings readings(device);
    addDevice(udi, device, readings);
}

void DevicesQueryPrivate::addDevice(const QString &udi, const Device &device, MatchGate::Readings &readings)
{
    if (!m_predicate.isValid() || !m_gate.mayMatch(readings))
        return;
    // A device announced again while present (a re-read machine file) is not listed twice.
    if (m_matchingUdis.contains(udi))
        return;
    if (!m_gate.isExact() && !m_predicate.matches(device))
        return;
    readings.forget();
    const int row = m_matchingUdis.count();
    notifyObservers(&RowObserver::rowAboutToBeInserted, row);
    m_matchingUdis.append(udi);
    m_listCacheValid = false;
    m_listCache.clear();
    notifyObservers(&RowObserver::rowInserted, row);
    Q_EMIT deviceAdded(udi);
}

void DevicesQueryPrivate::removeDevice(const QString &udi)
{
    if (!m_predicate.isValid())
        return;
    const int row = m_matchingUdis.indexOf(udi);
    if (row < 0)
        return;
    notifyObservers(&RowObserver::rowAboutToBeRemoved, row);
    m_matchingUdis.remove(udi);
    m_listCacheValid = false;
    m_listCache.clear();
    notifyObservers(&RowObserver::rowRemoved, row);
    Q_EMIT deviceRemoved(udi);
}
}

#include "devicesquery.moc"
