#include "devicecommands.h"

#include "commandline.h"
#include "devicedetails.h"
#include "devicetree.h"

#include <Hardel/device.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaEnum>
#include <QtCore/QTextStream>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
// Set while Predicate::fromString runs: whether the parser reported a syntax error.
bool parserFailed = false;
QtMessageHandler previousHandler = nullptr;

void watchParser(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("ERROR from hardel predicate parser: "))
        && !message.contains(QLatin1String("unrecognized token"))) {
        parserFailed = true;
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

QStringList interfaceTypeNames()
{
    QStringList names;
    const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
    for (int i = 0; i < types.keyCount(); ++i) {
        if (types.value(i) != DeviceInterface::Unknown && types.value(i) != DeviceInterface::Last) {
            names << QString::fromLatin1(types.key(i));
        }
    }
    return names;
}

void writeJson(QTextStream &out, const QJsonDocument &document)
{
    out << document.toJson(QJsonDocument::Indented);
}
}

DeviceCommands::DeviceCommands(QTextStream &out)
    : m_out(out)
{
}

Predicate DeviceCommands::parseQuery(const QString &text, QString *error)
{
    parserFailed = false;
    previousHandler = qInstallMessageHandler(watchParser);
    const Predicate predicate = Predicate::fromString(text);
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    if (!predicate.isValid()) {
        *error = parserFailed ? QStringLiteral("the query does not parse: %1").arg(text)
                              : QStringLiteral("the query names no interface type (names are case-sensitive: %1): %2")
                                    .arg(interfaceTypeNames().join(QLatin1String(", ")), text);
    }
    return predicate;
}

int DeviceCommands::list(const QCommandLineParser &options, QString *error)
{
    DeviceInterface::Type type = DeviceInterface::Unknown;
    if (options.isSet(QStringLiteral("type"))) {
        const QString name = options.value(QStringLiteral("type"));
        if (!interfaceTypeNames().contains(name)) {
            *error = QStringLiteral("unknown interface type %1; one of %2").arg(name, interfaceTypeNames().join(QLatin1String(", ")));
            return CommandLine::Usage;
        }
        type = DeviceInterface::stringToType(name);
    }
    Predicate predicate;
    if (options.isSet(QStringLiteral("query"))) {
        predicate = parseQuery(options.value(QStringLiteral("query")), error);
        if (!predicate.isValid()) {
            return CommandLine::Failure;
        }
    }

    QList<Device> devices;
    const QList<Device> all = Device::allDevices();
    for (const Device &device : all) {
        if (type != DeviceInterface::Unknown && !device.isDeviceInterface(type)) {
            continue;
        }
        if (predicate.isValid() && !predicate.matches(device)) {
            continue;
        }
        devices.append(device);
    }

    const DeviceTree tree(devices);
    const bool flat = options.isSet(QStringLiteral("flat"));
    if (options.isSet(QStringLiteral("json"))) {
        writeJson(m_out, QJsonDocument(tree.toJson(flat)));
    } else {
        tree.printText(m_out, flat);
    }
    return CommandLine::Success;
}

int DeviceCommands::query(const QCommandLineParser &options, QString *error)
{
    const QString text = options.positionalArguments().join(QLatin1Char(' '));
    const Predicate predicate = parseQuery(text, error);
    if (!predicate.isValid()) {
        return CommandLine::Failure;
    }
    const QList<Device> devices = Device::listFromQuery(predicate);
    if (options.isSet(QStringLiteral("json"))) {
        QJsonArray udis;
        for (const Device &device : devices) {
            udis.append(device.udi());
        }
        writeJson(m_out, QJsonDocument(udis));
    } else {
        for (const Device &device : devices) {
            m_out << device.udi() << '\n';
        }
    }
    return CommandLine::Success;
}

int DeviceCommands::details(const QCommandLineParser &options, QString *error)
{
    const QString udi = options.positionalArguments().constFirst();
    const Device device(udi);
    if (!device.isValid()) {
        *error = QStringLiteral("no device %1").arg(udi);
        return CommandLine::Failure;
    }
    const DeviceDetails details(device);
    if (options.isSet(QStringLiteral("json"))) {
        writeJson(m_out, QJsonDocument(details.toJson()));
    } else {
        details.printText(m_out);
    }
    return CommandLine::Success;
}

int DeviceCommands::storage(const QCommandLineParser &options, QString *error)
{
    const QString path = options.positionalArguments().constFirst();
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(path);
        return CommandLine::Failure;
    }
    // The library compares the path as given; a relative path would never match a mount path.
    const Device device = Device::storageAccessFromPath(QDir::cleanPath(info.absoluteFilePath()));
    if (!device.isValid()) {
        *error = QStringLiteral("no storage access holds %1").arg(path);
        return CommandLine::Failure;
    }
    m_out << device.udi() << '\n';
    return CommandLine::Success;
}

bool DeviceCommands::run(const QString &name, const QCommandLineParser &options, int *status, QString *error)
{
    if (name == QLatin1String("list")) {
        *status = list(options, error);
    } else if (name == QLatin1String("query")) {
        *status = query(options, error);
    } else if (name == QLatin1String("details")) {
        *status = details(options, error);
    } else if (name == QLatin1String("storage")) {
        *status = storage(options, error);
    } else {
        return false;
    }
    return true;
}
