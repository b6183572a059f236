#include "dbusservice.h"

#include <QtCore/QDebug>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusServiceWatcher>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
namespace
{
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString busInterface = QStringLiteral("org.freedesktop.DBus");
}

DBusService::DBusService(const QDBusConnection &bus, const QString &serviceName, const QString &label,
                         QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_serviceName(serviceName)
    , m_label(label)
{
    if (!m_bus.isConnected()) {
        m_presence = Presence::NoBus;
        return;
    }
    m_watcher = new QDBusServiceWatcher(m_serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DBusService::onOwnerChanged);

    QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busInterface, QStringLiteral("NameHasOwner"));
    ask << m_serviceName;
    auto *watch = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<bool> reply = *call;
        // An owner change seen meanwhile is newer than this answer.
        if (m_ownerChangeSeen)
            return;
        if (!reply.isError() && reply.value()) {
            m_presence = Presence::Present;
            return;
        }
        queryActivatable();
    });
}

DBusService::~DBusService() = default;

void DBusService::queryActivatable()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busInterface,
                                                      QStringLiteral("ListActivatableNames"));
    auto *watch = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        m_activatable = !reply.isError() && reply.value().contains(m_serviceName);
        if (!m_ownerChangeSeen)
            m_presence = m_activatable ? Presence::Present : Presence::Absent;
    });
}

void DBusService::onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    Q_UNUSED(name)
    Q_UNUSED(oldOwner)
    m_ownerChangeSeen = true;
    if (!newOwner.isEmpty()) {
        m_presence = Presence::Present;
        m_logged = false;
        Q_EMIT appeared();
        return;
    }
    m_presence = m_activatable ? Presence::Present : Presence::Absent;
    Q_EMIT vanished();
}

QDBusConnection DBusService::bus() const
{
    return m_bus;
}

QString DBusService::serviceName() const
{
    return m_serviceName;
}

DBusService::Presence DBusService::presence() const
{
    return m_presence;
}

bool DBusService::mayCall()
{
    if (m_presence == Presence::Unknown || m_presence == Presence::Present)
        return true;
    if (!m_logged) {
        m_logged = true;
        if (m_presence == Presence::NoBus)
            qWarning().noquote() << "Hardel:" << m_label << "is unavailable: no D-Bus system bus:"
                                 << m_bus.lastError().message();
        else
            qWarning().noquote() << "Hardel:" << m_label << "is unavailable:" << m_serviceName
                                 << "is not on the D-Bus system bus";
    }
    return false;
}
}
}
}
