#ifndef HARDEL_BACKENDS_LINUX_UDISKS2CLIENT_H
#define HARDEL_BACKENDS_LINUX_UDISKS2CLIENT_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers and may change from
// version to version.
//

#include <Hardel/errortype.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include <functional>

class QDBusPendingCallWatcher;

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class DBusService;

/**
 * Mount, unmount and eject through UDisks2 on the system bus, never blocking.
 *
 * Each request is addressed by the kernel name of a block device ("sdb1", "sr0"), whose UDisks2
 * object is /org/freedesktop/UDisks2/block_devices/<name>. Mount and unmount call
 * org.freedesktop.UDisks2.Filesystem on that object; eject first reads the block's "Drive"
 * property and then calls org.freedesktop.UDisks2.Drive.Eject on the drive.
 *
 * A request that was accepted (the call returned true) completes exactly once, always later from
 * the event loop, never inside the call: NoError with the mount path as datum for a mount and an
 * invalid datum otherwise, or the ErrorType of udisks2ErrorType() with the service's message as
 * datum. A request completes with OperationFailed when the service leaves the bus while it is on
 * its way, and when no reply came within replyTimeout() milliseconds (one bound for the whole
 * request, both calls of an eject included; default DefaultReplyTimeout, one minute, so that a
 * user has time to answer an authentication dialog). The completion is skipped only when the
 * request's context object is gone, or the client itself is destroyed first.
 *
 * At most MaxCallsInFlight calls wait for their replies at a time; later requests queue in order.
 * The system bus refuses calls beyond 128 unanswered ones per connection, and the connection is
 * shared with the rest of the application.
 *
 * When the bus or the service is known to be missing, the calls return false at once, log the
 * reason once (see DBusService::mayCall()), and never complete.
 */
class HARDEL_EXPORT UDisks2Client : public QObject
{
    Q_OBJECT

public:
    /// Receives the outcome of one request.
    using Completion = std::function<void(Hardel::ErrorType error, const QVariant &errorData)>;

    /// One minute, in milliseconds.
    static constexpr int DefaultReplyTimeout = 60000;
    /// Calls sent and not yet answered, at most.
    static constexpr int MaxCallsInFlight = 32;

    explicit UDisks2Client(const QDBusConnection &bus, QObject *parent = nullptr);
    ~UDisks2Client() override;

    /// Asks the service to mount the file system of \p blockName.
    bool mount(const QString &blockName, QObject *context, Completion done);
    /// Asks the service to unmount the file system of \p blockName.
    bool unmount(const QString &blockName, QObject *context, Completion done);
    /// Asks the service to eject the medium of the drive that holds \p blockName.
    bool eject(const QString &blockName, QObject *context, Completion done);

    int replyTimeout() const;
    /// Applies to requests made from now on; at least 1 ms.
    void setReplyTimeout(int milliseconds);

    /// Requests accepted and not yet completed.
    int pendingCount() const;

    /// Whether the service or the bus is known to be missing (no call needed to know).
    bool isKnownUnavailable() const;

    /// The UDisks2 object path of a block device, with the escaping that UDisks2 applies.
    static QString blockObjectPath(const QString &blockName);

private:
    struct Request;

    bool start(int action, const QString &blockName, QObject *context, Completion done);
    void send(quint64 id, const QString &path, const QString &interface, const QString &method,
              const QVariantList &arguments);
    void dispatch();
    void onReply(quint64 id, QDBusPendingCallWatcher *call);
    void finish(quint64 id, Hardel::ErrorType error, const QVariant &errorData);
    void failAll(const QString &why);

    DBusService *m_service;
    int m_replyTimeout = DefaultReplyTimeout;
    quint64 m_nextId = 1;
    QHash<quint64, Request *> m_requests;
    QList<QPair<quint64, QDBusMessage>> m_waiting; // calls not sent yet, in request order
    int m_inFlight = 0;
};
}
}
}

#endif
