#include "devices.h"

#include "devicesquery_p.h"
#include "qmlinterface_p.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QScopedValueRollback>

namespace Hardel
{
Devices::Devices(QObject *parent)
    : QObject(parent)
{
}

Devices::~Devices() = default;

QString Devices::query() const
{
    return m_query;
}

void Devices::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    reset();
    initialize();
    Q_EMIT queryChanged(m_query);
}

// The first read attaches the element; the getters stay const for their callers.
int Devices::count() const
{
    if (m_resetting)
        return 0;
    const_cast<Devices *>(this)->attach(Reading::Count);
    return m_set->count();
}

bool Devices::isEmpty() const
{
    if (m_resetting)
        return true;
    const_cast<Devices *>(this)->attach(Reading::Empty);
    return m_set->count() == 0;
}

QStringList Devices::devices() const
{
    if (m_resetting)
        return QStringList();
    const_cast<Devices *>(this)->attach(Reading::List);
    return m_set->matchingUdis();
}

bool Devices::isValid() const
{
    if (m_resetting)
        return true;
    const_cast<Devices *>(this)->attach(Reading::None);
    return m_set->isValid();
}

QObject *Devices::device(const QString &udi, const QString &type)
{
    return interfaceForQml(udi, type);
}

void Devices::initialize()
{
    attach(Reading::None);
}

// A binding that reads count, empty or devices of a detached element is being evaluated while
// the read attaches: announcing the very property it reads would make the engine see a binding
// loop. The reader gets that value as the result of its read instead.
void Devices::attach(Reading reading)
{
    if (m_set)
        return;
    m_set = DevicesQueryPrivate::sharedSetFor(m_query);
    connect(m_set.data(), &DevicesQueryPrivate::deviceAdded, this, &Devices::addDevice);
    connect(m_set.data(), &DevicesQueryPrivate::deviceRemoved, this, &Devices::removeDevice);

    const QStringList udis = m_set->matchingUdis();
    if (udis.isEmpty())
        return;
    if (reading != Reading::Empty)
        Q_EMIT emptyChanged(false);
    if (reading != Reading::Count)
        Q_EMIT countChanged(udis.count());
    if (reading != Reading::List)
        Q_EMIT devicesChanged(udis);
}

void Devices::reset()
{
    if (!m_set)
        return;
    disconnect(m_set.data(), nullptr, this, nullptr);
    m_set.reset();

    const QScopedValueRollback<bool> resetting(m_resetting, true);
    Q_EMIT emptyChanged(true);
    Q_EMIT countChanged(0);
    Q_EMIT devicesChanged(QStringList());
}

void Devices::addDevice(const QString &udi)
{
    if (!m_set)
        return;
    const int n = m_set->count();
    if (n == 1)
        Q_EMIT emptyChanged(false);
    Q_EMIT countChanged(n);
    announceList();
    Q_EMIT deviceAdded(udi);
}

void Devices::removeDevice(const QString &udi)
{
    if (!m_set)
        return;
    const int n = m_set->count();
    if (n == 0)
        Q_EMIT emptyChanged(true);
    Q_EMIT countChanged(n);
    announceList();
    Q_EMIT deviceRemoved(udi);
}

// Copying a set's list costs as much as the set is long: on hot-plug it is made only for
// someone who listens.
void Devices::announceList()
{
    static const QMetaMethod changed = QMetaMethod::fromSignal(&Devices::devicesChanged);
    if (isSignalConnected(changed))
        Q_EMIT devicesChanged(m_set->matchingUdis());
}
}
