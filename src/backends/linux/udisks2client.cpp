/*
 * Turns mount, unmount and eject requests into asynchronous D-Bus calls and reports each outcome
 * through a callback. start() registers a request under a new id, send() queues its message, and
 * dispatch() sends queued messages while there is room. Replies pass through onReply() to
 * finish(), except that the first reply of an eject queues a second call under the same id. Queue
 * and watchers know a request only by its id, so m_requests alone decides whether it is still
 * open.
 */
#include "udisks2client.h"

#include "dbusservice.h"
#include "udisks2error.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusVariant>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
namespace
{
const QString udisksService = QStringLiteral("org.freedesktop.UDisks2");
const QString blockPrefix = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Eject is two steps: find the block's drive, then eject that.
enum Action { Mount, Unmount, FindDrive, Eject };
}

// One accepted request, owned by m_requests until finish() or the client's destructor deletes it.
struct UDisks2Client::Request {
    Action action;
    QString blockName;
    QPointer<QObject> context;
    // Tells a request made without a context from one whose context has been destroyed, since the
    // QPointer is null in both cases.
    bool hadContext;
    Completion done;
    // Set once when the request is made, so time spent in the queue and in an eject's first call
    // counts against it.
    QDeadlineTimer deadline;
};

UDisks2Client::UDisks2Client(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_service(new DBusService(bus, udisksService, QStringLiteral("UDisks2 (mount, unmount, eject)"), this))
{
    // The bus answers calls on their way with an error when the service goes, but not every
    // bus does so promptly; leaving is the end of every request either way.
    connect(m_service, &DBusService::vanished, this,
            [this] { failAll(QStringLiteral("UDisks2 left the system bus before it answered")); });
}

UDisks2Client::~UDisks2Client()
{
    qDeleteAll(m_requests);
}

bool UDisks2Client::mount(const QString &blockName, QObject *context, Completion done)
{
    return start(Mount, blockName, context, std::move(done));
}

bool UDisks2Client::unmount(const QString &blockName, QObject *context, Completion done)
{
    return start(Unmount, blockName, context, std::move(done));
}

bool UDisks2Client::eject(const QString &blockName, QObject *context, Completion done)
{
    return start(FindDrive, blockName, context, std::move(done));
}

int UDisks2Client::replyTimeout() const
{
    return m_replyTimeout;
}

void UDisks2Client::setReplyTimeout(int milliseconds)
{
    m_replyTimeout = qMax(1, milliseconds);
}

int UDisks2Client::pendingCount() const
{
    return m_requests.size();
}

// A presence other than these two gives false, so false does not promise that the service is
// there.
bool UDisks2Client::isKnownUnavailable() const
{
    const DBusService::Presence presence = m_service->presence();
    return presence == DBusService::Presence::Absent || presence == DBusService::Presence::NoBus;
}

// Works on UTF-8 bytes: each one other than an ASCII letter, digit or underscore becomes an
// underscore and two lowercase hex digits. "dm-0" ends up as "dm_2d0", since '-' is 0x2d.
QString UDisks2Client::blockObjectPath(const QString &blockName)
{
    QString path = blockPrefix;
    const QByteArray bytes = blockName.toUtf8();
    for (const char c : bytes) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (plain)
            path += QLatin1Char(c);
        else
            path += QStringLiteral("_%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return path;
}

bool UDisks2Client::start(int action, const QString &blockName, QObject *context, Completion done)
{
    if (blockName.isEmpty() || !m_service->mayCall())
        return false;
    // Ids are not reused, so a late reply cannot be taken for the answer to a newer request.
    const quint64 id = m_nextId++;
    m_requests.insert(id, new Request{Action(action), blockName, context, context != nullptr, std::move(done),
                                      QDeadlineTimer(m_replyTimeout)});
    const QString path = blockObjectPath(blockName);
    // One argument, an empty options map, rather than an empty argument list.
    const QVariantList noOptions{QVariantMap()};
    switch (Action(action)) {
    case Mount:
        send(id, path, filesystemInterface, QStringLiteral("Mount"), noOptions);
        break;
    case Unmount:
        send(id, path, filesystemInterface, QStringLiteral("Unmount"), noOptions);
        break;
    case FindDrive:
        send(id, path, propertiesInterface, QStringLiteral("Get"), {blockInterface, QStringLiteral("Drive")});
        break;
    // Not a starting action: eject() starts with FindDrive, and onReply() sends the eject call
    // once the drive is known.
    case Eject:
        break;
    }
    return true;
}

void UDisks2Client::send(quint64 id, const QString &path, const QString &interface, const QString &method,
                         const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(udisksService, path, interface, method);
    message.setArguments(arguments);
    // Lets the service ask the user for authentication instead of refusing at once.
    message.setInteractiveAuthorizationAllowed(true);
    m_waiting.append({id, message});
    dispatch();
}

void UDisks2Client::dispatch()
{
    while (m_inFlight < MaxCallsInFlight && !m_waiting.isEmpty()) {
        const QPair<quint64, QDBusMessage> next = m_waiting.takeFirst();
        const quint64 id = next.first;
        Request *request = m_requests.value(id);
        if (!request)
            continue; // completed while it waited, when the service left
        ++m_inFlight;
        // A request whose time ran out while it waited gets the shortest timeout: its failure
        // still comes from the event loop, never from inside mount() and the like.
        const int left = int(qMax<qint64>(1, request->deadline.remainingTime()));
        // An already failed call (bus gone) still reports through the watcher, from the event loop.
        auto *call = new QDBusPendingCallWatcher(m_service->bus().asyncCall(next.second, left), this);
        // The id is captured, not the request, which failAll() may delete before the reply
        // arrives.
        connect(call, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *c) {
            // The count follows watchers, not requests: a call whose request has already failed
            // keeps its place until its watcher finishes. It is released before onReply() so that
            // an eject's second call can find room.
            --m_inFlight;
            onReply(id, c);
            dispatch();
        });
    }
}

void UDisks2Client::onReply(quint64 id, QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    Request *request = m_requests.value(id);
    if (!request)
        return; // completed already, when the service left
    const QDBusMessage reply = call->reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The error name stands in for an empty message, so that the caller still gets a reason.
        const QString message = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        finish(id, udisks2ErrorType(reply.errorName()), message);
        return;
    }
    switch (request->action) {
    case Mount:
        finish(id, NoError, reply.arguments().value(0).toString());
        break;
    case Unmount:
    case Eject:
        finish(id, NoError, QVariant());
        break;
    case FindDrive: {
        // Once the time is used up the eject is not sent, since dispatch() would still give it 1
        // ms and the medium might come out after a reported failure.
        if (request->deadline.hasExpired()) {
            finish(id, OperationFailed, QStringLiteral("UDisks2 did not answer in time"));
            break;
        }
        // Get returns the property wrapped in a variant, hence the two conversions. A value of
        // another type yields an empty path and is caught below.
        const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
        const QString drive = value.value<QDBusObjectPath>().path();
        if (drive.isEmpty() || drive == QLatin1String("/")) {
            finish(id, OperationFailed, QStringLiteral("%1 has no drive to eject").arg(request->blockName));
            break;
        }
        // Changed before sending, so that the next reply under this id is read as the eject's own.
        request->action = Eject;
        send(id, drive, driveInterface, QStringLiteral("Eject"), {QVariantMap()});
        break;
    }
    }
}

void UDisks2Client::finish(quint64 id, Hardel::ErrorType error, const QVariant &errorData)
{
    // Taken out before the callback runs, so pendingCount() no longer includes it and a second
    // finish() for the same id does nothing.
    Request *request = m_requests.take(id);
    if (!request)
        return;
    if (request->done && (!request->hadContext || request->context))
        request->done(error, errorData);
    delete request;
}

void UDisks2Client::failAll(const QString &why)
{
    // A copy of the ids, because callbacks may add requests while this loop runs; those are not
    // failed here. QHash gives no order, so requests may fail in a different order than they were
    // made.
    const QList<quint64> ids = m_requests.keys();
    for (const quint64 id : ids)
        finish(id, OperationFailed, why);
}
}
}
}
