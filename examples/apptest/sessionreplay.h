#ifndef SESSIONREPLAY_H
#define SESSIONREPLAY_H

// Replays a session that "hardel record --session" or "hardel monitor --script" wrote, inside
// an application's own test: the test thread's simulated machine (HARDEL_FAKEHW names the
// recorded machine file) goes through the session's changes, and the application hears them
// as it would on the machine that was recorded. The event loop runs between the events.
//
//     qputenv("HARDEL_FAKEHW", "machine.xml");      // before the first library call
//     QString error;
//     QVERIFY2(SessionReplay::run("session.hsh", &error), qPrintable(error));

#include <Hardel/Battery>
#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/StorageAccess>
#include <Hardel/private/deviceinterface_p.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/managerbase_p.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QStringList>

namespace SessionReplay
{
using Hardel::Backends::Fake::FakeManager;

// The simulated manager of the calling thread.
inline FakeManager *simulatedManager()
{
    auto *managers = static_cast<Hardel::ManagerBasePrivate *>(Hardel::DeviceNotifier::instance()->qt_metacast("ManagerBasePrivate"));
    return managers ? qobject_cast<FakeManager *>(managers->managerList().value(0)) : nullptr;
}

// A battery announces its changes through the one backend object that the frontend's Battery
// wraps; the frontend keeps it in its protected record.
struct BatteryBackend : Hardel::DeviceInterface {
    static QObject *of(const Hardel::DeviceInterface *battery)
    {
        Hardel::DeviceInterfacePrivate *Hardel::DeviceInterface::*record = &BatteryBackend::d_ptr;
        const Hardel::DeviceInterfacePrivate *d = battery->*record;
        return d ? d->backend() : nullptr;
    }
};

// The words of a script line: blanks separate them, double quotes hold a word with blanks, in
// which a backslash keeps the next character.
inline QStringList words(const QString &line)
{
    QStringList result;
    QString word;
    bool inWord = false, quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                word += line.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char(' ')) {
            if (inWord) {
                result << word;
            }
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == QLatin1Char('"')) {
                quoted = true;
            } else {
                word += c;
            }
        }
    }
    if (inWord) {
        result << word;
    }
    return result;
}

// One line of a session; comments and empty lines do nothing. False, with @p error, for a line
// the simulated machine cannot follow.
inline bool replayLine(const QString &line, QString *error)
{
    QStringList w = words(line.trimmed());
    if (w.isEmpty() || w.first().startsWith(QLatin1Char('#'))) {
        return true;
    }
    const QString command = w.takeFirst();
    w.removeAll(QStringLiteral("--")); // written before a value that looks like an option
    const QString udi = w.value(0);
    FakeManager *manager = simulatedManager();
    Hardel::Backends::Fake::FakeDevice *device = manager ? manager->loadedDevice(udi) : nullptr;
    if (command == QLatin1String("plug") && manager) {
        // Only a device the machine had, and that is out, can come back.
        if (!device) {
            manager->plug(udi);
        }
        if (device || !manager->loadedDevice(udi)) {
            *error = QStringLiteral("cannot plug ") + udi;
            return false;
        }
        return true;
    }
    if (!device) {
        *error = QStringLiteral("no simulated device ") + udi;
        return false;
    }
    if (command == QLatin1String("unplug")) {
        manager->unplug(udi);
    } else if (command == QLatin1String("set") && w.size() == 3) {
        device->setProperty(w.at(1), w.at(2));
    } else if (command == QLatin1String("remove") && w.size() == 2) {
        device->removeProperty(w.at(1));
    } else if (command == QLatin1String("condition") && w.size() == 3) {
        device->raiseCondition(w.at(1), w.at(2));
    } else if (command == QLatin1String("mount") || command == QLatin1String("unmount")) {
        Hardel::StorageAccess *access = Hardel::Device(udi).as<Hardel::StorageAccess>();
        if (!access) {
            *error = udi + QStringLiteral(" has no storage access");
            return false;
        }
        command == QLatin1String("mount") ? access->setup() : access->teardown();
    } else if ((command == QLatin1String("charge-level") || command == QLatin1String("charge-state")) && w.size() == 2) {
        const Hardel::Device battery(udi);
        QObject *backend = battery.is<Hardel::Battery>() ? BatteryBackend::of(battery.as<Hardel::Battery>()) : nullptr;
        bool ok = false;
        int value = w.at(1).toInt(&ok);
        if (!ok) {
            value = QMetaEnum::fromType<Hardel::Battery::ChargeState>().keyToValue(w.at(1).toLatin1().constData(), &ok);
        }
        const Hardel::Battery::ChargeState state = Hardel::Battery::ChargeState(value);
        const bool invoked = backend && ok
            && (command == QLatin1String("charge-level")
                    ? QMetaObject::invokeMethod(backend, "setChargeLevel", Qt::DirectConnection, Q_ARG(int, value))
                    : QMetaObject::invokeMethod(backend, "setChargeState", Qt::DirectConnection, Q_ARG(Hardel::Battery::ChargeState, state)));
        if (!invoked) {
            *error = QStringLiteral("cannot replay ") + line;
            return false;
        }
    } else {
        *error = QStringLiteral("cannot replay ") + line;
        return false;
    }
    return true;
}

// Every line of the session at @p path, with the event loop run after each.
inline bool run(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    while (!file.atEnd()) {
        if (!replayLine(QString::fromUtf8(file.readLine()), error)) {
            return false;
        }
        QCoreApplication::processEvents();
    }
    return true;
}
}

#endif
