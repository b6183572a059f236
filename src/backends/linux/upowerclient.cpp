/*
 * Keeps a local copy of UPower's battery properties over asynchronous D-Bus calls and signals.
 * enumerate() asks for the object paths, readDevice() fetches the properties of one path, and the
 * answers fill two hashes: path to properties, and supply name to path. Later signals change, add
 * or remove single entries, and the presence signals of DBusService empty the hashes or start the
 * reading again. m_generation ties the pending answers to the enumeration they belong to, and
 * m_unread counts the first readings still open until ready() can be emitted. Queries read only
 * the local copy and never wait for the bus.
 */
#include "upowerclient.h"

#include "dbusservice.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

#include <algorithm>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
namespace
{
const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString upowerInterface = QStringLiteral("org.freedesktop.UPower");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString displayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
constexpr uint linePowerKind = 1;

QVariantMap demarshalled(const QVariantMap &properties)
{
    QVariantMap plain;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        QVariant value = it.value();
        if (value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        plain.insert(it.key(), value);
    }
    return plain;
}
}

UPowerClient::UPowerClient(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_service(new DBusService(bus, upowerService, QStringLiteral("UPower (battery values)"), this))
{
    // Without a bus nothing is connected or asked, so the client stays not ready and knows no
    // batteries.
    if (m_service->presence() == DBusService::Presence::NoBus)
        return;
    QDBusConnection connection = m_service->bus();
    // The empty path subscribes to this signal from all of the service's objects at once;
    // onPropertiesChanged() then sorts them by message.path(). The signals are connected before
    // the first enumerate(), so that a device added meanwhile is not missed.
    connection.connect(upowerService, QString(), propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                       SLOT(onPropertiesChanged(QDBusMessage)));
    connection.connect(upowerService, upowerPath, upowerInterface, QStringLiteral("DeviceAdded"), this,
                       SLOT(onDeviceAdded(QDBusMessage)));
    connection.connect(upowerService, upowerPath, upowerInterface, QStringLiteral("DeviceRemoved"), this,
                       SLOT(onDeviceRemoved(QDBusMessage)));
    // A new owner of the name may have other objects, so the old entries are dropped, with their
    // batteryRemoved(), before the list is read again.
    connect(m_service, &DBusService::appeared, this, [this] {
        clear();
        enumerate();
    });
    connect(m_service, &DBusService::vanished, this, &UPowerClient::clear);
    // Without an owner the call fails and nothing is known; the appearance starts it again.
    enumerate();
}

UPowerClient::~UPowerClient() = default;

bool UPowerClient::isReady() const
{
    return m_ready;
}

QStringList UPowerClient::supplyNames() const
{
    // QHash gives its keys in no fixed order, hence the sort.
    QStringList names = m_pathBySupply.keys();
    std::sort(names.begin(), names.end());
    return names;
}

UPowerBattery UPowerClient::battery(const QString &supplyName) const
{
    // An unknown supply name gives an empty path, that path gives an empty map, and the result's
    // isValid() is false.
    return UPowerBattery(m_byPath.value(m_pathBySupply.value(supplyName)));
}

void UPowerClient::enumerate()
{
    // Raising the number makes answers still under way stale: if the constructor's call was
    // generation 1, a reappearance goes to 2 in clear() and to 3 here, and the answer for 1 is
    // then ignored.
    const quint64 generation = ++m_generation;
    m_ready = false;
    const QDBusMessage ask = QDBusMessage::createMethodCall(upowerService, upowerPath, upowerInterface,
                                                            QStringLiteral("EnumerateDevices"));
    auto *call = new QDBusPendingCallWatcher(m_service->bus().asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *c) {
        c->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>> reply = *c;
        // A failed call leaves m_ready false; the next appearance of the service tries again.
        if (generation != m_generation || reply.isError())
            return;
        const QList<QDBusObjectPath> paths = reply.value();
        // The answers to readDevice() arrive through the event loop, so the whole list is counted
        // before the first one counts down. The display device, a line-power device and one
        // battery make 2, as the display device is not read.
        m_unread = 0;
        for (const QDBusObjectPath &path : paths) {
            if (path.path() != displayDevice) {
                ++m_unread;
                readDevice(path.path(), true);
            }
        }
        // With nothing to read no answer would ever bring the count to zero, so readiness is
        // announced here.
        if (m_unread == 0) {
            m_ready = true;
            Q_EMIT ready();
        }
    });
}

void UPowerClient::readDevice(const QString &objectPath, bool firstReading)
{
    const quint64 generation = m_generation;
    QDBusMessage ask = QDBusMessage::createMethodCall(upowerService, objectPath, propertiesInterface,
                                                      QStringLiteral("GetAll"));
    ask << deviceInterface;
    auto *call = new QDBusPendingCallWatcher(m_service->bus().asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, generation, objectPath, firstReading](QDBusPendingCallWatcher *c) {
        c->deleteLater();
        // This must return before m_unread is touched, because the counter may already belong to a
        // newer enumeration.
        if (generation != m_generation)
            return;
        const QDBusPendingReply<QVariantMap> reply = *c;
        if (!reply.isError()) {
            const QVariantMap properties = demarshalled(reply.value());
            const UPowerBattery battery(properties);
            // Whether a path is a battery is known only from its properties. Line power and
            // objects without a supply name are not stored, so their later changes are ignored as
            // well.
            if (properties.value(QStringLiteral("Type")).toUInt() != linePowerKind && !battery.supplyName().isEmpty()) {
                m_byPath.insert(objectPath, properties);
                m_pathBySupply.insert(battery.supplyName(), objectPath);
                Q_EMIT batteryChanged(battery.supplyName(), properties.keys());
            }
        }
        // A failed or skipped device counts down too, or one bad answer would keep ready() from
        // ever coming. Later readings pass false and leave the counter alone.
        if (firstReading && --m_unread == 0) {
            m_ready = true;
            Q_EMIT ready();
        }
    });
}

void UPowerClient::onPropertiesChanged(const QDBusMessage &message)
{
    // The arguments are the interface name, the changed values and the names of invalidated
    // properties.
    const QVariantList arguments = message.arguments();
    if (arguments.value(0).toString() != deviceInterface)
        return;
    auto it = m_byPath.find(message.path());
    if (it == m_byPath.end())
        return;
    const QVariantMap changed = demarshalled(qdbus_cast<QVariantMap>(arguments.value(1)));
    for (auto c = changed.cbegin(); c != changed.cend(); ++c)
        it->insert(c.key(), c.value());
    // Values not sent along: read the whole object again; its answer announces them.
    if (!qdbus_cast<QStringList>(arguments.value(2)).isEmpty())
        readDevice(message.path(), false);
    // The iterator is still valid here, since readDevice() only sends a call and its answer
    // changes the hash later.
    if (!changed.isEmpty())
        Q_EMIT batteryChanged(UPowerBattery(*it).supplyName(), changed.keys());
}

void UPowerClient::onDeviceAdded(const QDBusMessage &message)
{
    const QString path = message.arguments().value(0).value<QDBusObjectPath>().path();
    if (!path.isEmpty() && path != displayDevice)
        readDevice(path, false);
}

void UPowerClient::onDeviceRemoved(const QDBusMessage &message)
{
    forget(message.arguments().value(0).value<QDBusObjectPath>().path());
}

void UPowerClient::forget(const QString &objectPath)
{
    const auto it = m_byPath.constFind(objectPath);
    if (it == m_byPath.cend())
        return;
    const QString supply = UPowerBattery(*it).supplyName();
    m_byPath.erase(it);
    // If another object has since taken the same supply name, the entry points to that object and
    // must stay.
    if (m_pathBySupply.value(supply) == objectPath)
        m_pathBySupply.remove(supply);
    Q_EMIT batteryRemoved(supply);
}

void UPowerClient::clear()
{
    ++m_generation;
    m_ready = false;
    // The keys are copied first because forget() erases from m_byPath during the loop.
    const QStringList paths = m_byPath.keys();
    for (const QString &path : paths)
        forget(path);
}
}
}
}
