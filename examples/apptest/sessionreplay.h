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
#include <Hardel/SimulatedMachine>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QStringList>

namespace SessionReplay
{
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
    Hardel::SimulatedMachine machine;
    if (command == QLatin1String("plug") && machine.isValid()) {
        // Only a device the machine had, and that is out, can come back.
        if (!machine.plug(udi)) {
            *error = QStringLiteral("cannot plug ") + udi;
            return false;
        }
        return true;
    }
    if (!machine.isPresent(udi)) {
        *error = QStringLiteral("no simulated device ") + udi;
        return false;
    }
    // A refusal (a change to a broken device, unmounting what is not mounted) leaves the machine
    // as it was and the session goes on; a line the machine cannot follow at all ends it.
    Hardel::SimulatedMachine::Result result = Hardel::SimulatedMachine::Result::done();
    if (command == QLatin1String("unplug")) {
        result = machine.unplug(udi);
    } else if (command == QLatin1String("set") && w.size() == 3) {
        result = machine.setProperty(udi, w.at(1), w.at(2));
    } else if (command == QLatin1String("remove") && w.size() == 2) {
        result = machine.removeProperty(udi, w.at(1));
    } else if (command == QLatin1String("condition") && w.size() == 3) {
        result = machine.raiseCondition(udi, w.at(1), w.at(2));
    } else if (command == QLatin1String("mount") || command == QLatin1String("unmount")) {
        result = command == QLatin1String("mount") ? machine.mount(udi) : machine.unmount(udi);
        if (result.isFailed()) {
            *error = result.reason();
            return false;
        }
    } else if ((command == QLatin1String("charge-level") || command == QLatin1String("charge-state")) && w.size() == 2) {
        bool ok = false;
        int value = w.at(1).toInt(&ok);
        if (!ok) {
            value = QMetaEnum::fromType<Hardel::Battery::ChargeState>().keyToValue(w.at(1).toLatin1().constData(), &ok);
        }
        result = !ok ? Hardel::SimulatedMachine::Result::failed(QString())
            : command == QLatin1String("charge-level") ? machine.setChargeLevel(udi, value)
                                                       : machine.setChargeState(udi, Hardel::Battery::ChargeState(value));
    } else {
        result = Hardel::SimulatedMachine::Result::failed(QString());
    }
    if (result.isFailed()) {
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
