#ifndef HARDEL_TESTS_HOSTILEINPUT_H
#define HARDEL_TESTS_HOSTILEINPUT_H

// What the hardening tests share: hostile machine files, a walk that reads everything a device
// answers, and a record of every warning, so that a test states exactly which ones it expects.

#include <Hardel/Device>
#include <Hardel/DeviceInterface>
#include <Hardel/DeviceNotifier>
#include <Hardel/GenericInterface>
#include <Hardel/private/fakemanager.h>
#include <Hardel/SimulatedMachine>

#include "machineenvironment.h"
#include "messagecapture.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <functional>

namespace Hostile
{
inline QByteArray fakeUdi(const QByteArray &tail)
{
    return "/org/brunto/hardel/fakehw/" + tail;
}

/// A machine of one device whose "name" property holds @p content verbatim, after @p prolog.
inline QByteArray machineWithName(const QByteArray &content, const QByteArray &prolog = QByteArray(),
                                  const QByteArray &udi = fakeUdi("victim"))
{
    return prolog + "<machine>\n<device udi=\"" + udi + "\">\n<property key=\"name\">" + content
        + "</property>\n<property key=\"interfaces\">Block,StorageVolume,Battery</property>\n</device>\n"
          "<device udi=\"" + fakeUdi("bystander") + "\"><property key=\"name\">Bystander</property></device>\n"
          "</machine>\n";
}

/// Ten entities, each naming the previous one ten times: 10^levels characters once expanded.
inline QByteArray billionLaughs(int levels = 9)
{
    QByteArray dtd = "<!DOCTYPE machine [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= levels; ++level) {
        const QByteArray previous = "&lol" + QByteArray::number(level - 1) + ';';
        dtd += "<!ENTITY lol" + QByteArray::number(level) + " \"" + previous.repeated(10) + "\">\n";
    }
    dtd += "]>\n";
    return machineWithName("&lol" + QByteArray::number(levels) + ';', dtd);
}

/// One entity just under the per-entity limit, named @p references times.
inline QByteArray quadraticBlowup(int entityLength, int references)
{
    const QByteArray dtd = "<!DOCTYPE machine [\n<!ENTITY big \"" + QByteArray(entityLength, 'x') + "\">\n]>\n";
    return machineWithName(QByteArray("&big;").repeated(references), dtd);
}

/// A property whose text lies @p depth elements deep (the document, device and property count).
inline QByteArray nestedElements(int depth)
{
    const int inner = qMax(0, depth - 3);
    return machineWithName(QByteArray("<a>").repeated(inner) + "core" + QByteArray("</a>").repeated(inner));
}

/**
 * A chain of @p depth devices "d0" to "dN", each the parent of the next; with @p loop the first
 * names the last as its parent, so the chain closes into a ring.
 */
inline QByteArray deviceChain(int depth, bool loop = false)
{
    QByteArray xml = "<machine>\n";
    // Appending a concatenation grows the array to the exact size each time: reserve, or the
    // copies make the file cost quadratic time.
    xml.reserve(256 * depth);
    for (int i = 0; i < depth; ++i) {
        const int parent = i > 0 ? i - 1 : (loop ? depth - 1 : -1);
        xml += "<device udi=\"" + fakeUdi("d" + QByteArray::number(i)) + "\"><property key=\"name\">D" + QByteArray::number(i)
            + "</property>";
        if (parent >= 0) {
            xml += "<property key=\"parent\">" + fakeUdi("d" + QByteArray::number(parent)) + "</property>";
        }
        xml += "</device>\n";
    }
    return xml + "</machine>\n";
}

/// A chain of @p depth devices "cN", each with a battery "cN/b" hanging from it.
inline QByteArray batteryComb(int depth)
{
    QByteArray xml = "<machine>\n";
    xml.reserve(512 * depth);
    for (int i = 0; i < depth; ++i) {
        const QByteArray udi = fakeUdi("c" + QByteArray::number(i));
        xml += "<device udi=\"" + udi + "\"><property key=\"name\">C</property>";
        if (i > 0) {
            xml += "<property key=\"parent\">" + fakeUdi("c" + QByteArray::number(i - 1)) + "</property>";
        }
        xml += "</device>\n<device udi=\"" + udi + "/b\"><property key=\"name\">B</property><property key=\"parent\">" + udi
            + "</property><property key=\"interfaces\">Battery</property></device>\n";
    }
    return xml + "</machine>\n";
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

/**
 * Reads everything @p device answers: its identity, and every property of every typed interface
 * it offers, through the meta-object. Returns one "Interface.property=value" line per value, so
 * that two walks can be compared and nothing is optimised away.
 */
inline QStringList readEverything(Hardel::Device device)
{
    QStringList values{device.udi(), device.parentUdi(), device.vendor(), device.product(), device.icon(),
                       device.emblems().join(QLatin1Char(',')), device.description(), device.displayName(),
                       device.parent().udi()};
    const QMetaEnum types = QMetaEnum::fromType<Hardel::DeviceInterface::Type>();
    for (int i = 0; i < types.keyCount(); ++i) {
        const auto type = Hardel::DeviceInterface::Type(types.value(i));
        if (!device.isDeviceInterface(type)) {
            continue;
        }
        const Hardel::DeviceInterface *iface = device.asDeviceInterface(type);
        if (!iface) {
            continue;
        }
        const QMetaObject *meta = iface->metaObject();
        for (int p = QObject::staticMetaObject.propertyCount(); p < meta->propertyCount(); ++p) {
            const QMetaProperty property = meta->property(p);
            const QVariant value = property.read(iface);
            const QString text = value.canConvert<QStringList>() && value.type() != QVariant::String
                ? value.toStringList().join(QLatin1Char(','))
                : value.toString();
            values.append(QLatin1String(types.key(i)) + QLatin1Char('.') + QLatin1String(property.name())
                          + QLatin1Char('=') + text);
        }
        if (type == Hardel::DeviceInterface::GenericInterface) {
            const QMap<QString, QVariant> all = static_cast<const Hardel::GenericInterface *>(iface)->allProperties();
            for (auto it = all.cbegin(); it != all.cend(); ++it) {
                values.append(it.key() + QLatin1Char('=') + it.value().toString());
            }
        }
    }
    return values;
}

/// The calling thread's simulated manager (its registry is made first if need be), or null.
inline Hardel::Backends::Fake::FakeManager *simulatedManager()
{
    return Hardel::SimulatedMachine().manager();
}

/// Runs @p work on a thread of its own, so that it gets a fresh registry, and waits for it.
inline bool runInThread(const std::function<void()> &work)
{
    QScopedPointer<QThread> thread(QThread::create(work));
    thread->start();
    return thread->wait();
}

using TestCommon::MachineEnvironment;

/**
 * Records every warning, critical and fatal message of every thread while it lives, and drops
 * debug output; a test compares take() with the messages it expects, so any other one fails it.
 * Hostile input makes many: they are caught, not printed.
 */
struct WarningLog : TestCommon::MessageCapture {
    WarningLog()
        : MessageCapture(Keep::Problems, PassOn::No)
    {
    }
};

inline const char *parseSignature()
{
    return "void Hardel::Backends::Fake::FakeManager::parseMachineFile() ";
}

/// The warning for a machine file the simulated backend refuses.
inline QString malformedWarning()
{
    return QLatin1String(parseSignature()) + QStringLiteral("Error while creating the QDomDocument.");
}
}

#endif
