#ifndef HARDEL_TESTS_UPOWERMOCK_H
#define HARDEL_TESTS_UPOWERMOCK_H

// Steering python-dbusmock's "upower" template through its org.freedesktop.DBus.Mock interface.

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>

// One method of dbusmock's AddObject (name, in signature, out signature, code): the list sent is
// always empty, but its type must be a(ssss).
struct MockMethod {
    QString name, in, out, code;
};
Q_DECLARE_METATYPE(MockMethod)

inline QDBusArgument &operator<<(QDBusArgument &argument, const MockMethod &method)
{
    argument.beginStructure();
    argument << method.name << method.in << method.out << method.code;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, MockMethod &method)
{
    argument.beginStructure();
    argument >> method.name >> method.in >> method.out >> method.code;
    argument.endStructure();
    return argument;
}

namespace UPowerMock
{
const QString devicePrefix = QStringLiteral("/org/freedesktop/UPower/devices/");

inline void registerTypes()
{
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();
}

/// Calls a method of the mock's own interface; the reply (or error) message.
inline QDBusMessage call(const QDBusConnection &bus, const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"),
                                                          QStringLiteral("/org/freedesktop/UPower"),
                                                          QStringLiteral("org.freedesktop.DBus.Mock"), method);
    message.setArguments(arguments);
    return QDBusConnection(bus).call(message);
}

/// Publishes a device object as UPower does and announces it with DeviceAdded; the error, or empty.
inline QString addDevice(const QDBusConnection &bus, const QString &name, const QVariantMap &properties)
{
    const QString path = devicePrefix + name;
    QDBusMessage reply = call(bus, QStringLiteral("AddObject"),
                              {path, QStringLiteral("org.freedesktop.UPower.Device"), properties,
                               QVariant::fromValue(QList<MockMethod>())});
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage();
    reply = call(bus, QStringLiteral("EmitSignal"),
                 {QStringLiteral("org.freedesktop.UPower"), QStringLiteral("DeviceAdded"), QStringLiteral("o"),
                  QVariantList{QVariant::fromValue(QDBusObjectPath(path))}});
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

/// Changes properties of a device; PropertiesChanged follows.
inline QString setProperties(const QDBusConnection &bus, const QString &name, const QVariantMap &properties)
{
    const QDBusMessage reply = call(bus, QStringLiteral("SetDeviceProperties"),
                                    {QVariant::fromValue(QDBusObjectPath(devicePrefix + name)), properties});
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}
}

#endif
