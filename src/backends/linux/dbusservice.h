#ifndef HARDEL_BACKENDS_LINUX_DBUSSERVICE_H
#define HARDEL_BACKENDS_LINUX_DBUSSERVICE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers and may change from
// version to version.
//

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

class QDBusServiceWatcher;

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * Whether one service is on a bus, learnt without a blocking call: the bus connection's state at
 * once, then an asynchronous NameHasOwner (and ListActivatableNames, since the bus starts an
 * activatable service on the first call), then every owner change. Until the first answer the
 * presence is Unknown and calls are let through: the bus itself answers an absent name with an
 * error at once.
 */
class HARDEL_EXPORT DBusService : public QObject
{
    Q_OBJECT

public:
    enum class Presence {
        Unknown, ///< the first answer of the bus is still on its way
        Present, ///< owned, or activatable
        Absent,  ///< neither owned nor activatable
        NoBus    ///< the bus itself is not reachable
    };

    /// \p label names the service in the diagnostic, e.g. "UDisks2".
    DBusService(const QDBusConnection &bus, const QString &serviceName, const QString &label,
                QObject *parent = nullptr);
    ~DBusService() override;

    QDBusConnection bus() const;
    QString serviceName() const;
    Presence presence() const;

    /**
     * False when the service or the bus is known to be missing. The first false is logged with its
     * reason, and then nothing until the service has come back, so an application that retries
     * does not flood the log.
     */
    bool mayCall();

Q_SIGNALS:
    /// The service got an owner on the bus.
    void appeared();
    /// The service lost its owner; calls on their way get no reply from it any more.
    void vanished();

private:
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void queryActivatable();

    QDBusConnection m_bus;
    QString m_serviceName;
    QString m_label;
    QDBusServiceWatcher *m_watcher = nullptr;
    Presence m_presence = Presence::Unknown;
    bool m_activatable = false;
    bool m_ownerChangeSeen = false;
    bool m_logged = false;
};
}
}
}

#endif
