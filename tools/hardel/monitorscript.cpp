/*
 * Translates events into shell commands and holds them in m_pending until the change they belong
 * to is over. begin() comes first: it writes the header, starts the clock for the gaps and stores
 * each present device's state as the baseline. add() turns arrivals, removals and raised
 * conditions directly into commands; for other signals changes() finds what differs,
 * convertPending() renames an earlier "set" that a battery signal explains, and for a Snapshot
 * source unexplained() covers signals without a difference. changeOver() and finish() both end in
 * flush(), which writes the commands in the order they were added.
 */
#include "monitorscript.h"

#include "machinesnapshot.h"
#include "monitorformat.h"
#include "shellwords.h"

#include <Hardel/battery.h>
#include <Hardel/genericinterface.h>
#include <Hardel/storageaccess.h>

#include <QtCore/QMetaEnum>
#include <QtCore/QTextStream>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
// Keys that keyCommand() may turn into a command of their own instead of "set"; changes() puts
// them after all others.
const QString mountedKey = QStringLiteral("isMounted");
const QString levelKey = QStringLiteral("currentLevel");
const QString stateKey = QStringLiteral("chargeState");

// The key of Battery::ChargeState: "charge-state" reads it, while it reads no machine-file word
// for NoCharge.
QString chargeStateKey(const MonitorEvent &event)
{
    const int state = event.argument("newState").toInt();
    const char *key = QMetaEnum::fromType<Battery::ChargeState>().valueToKey(state);
    // valueToKey() returns null for a value outside the enum, which is then written as its number.
    return key ? QString::fromLatin1(key) : QString::number(state);
}

// Decides whether a level can be given to "charge-level": "55" can, while "55.5" or an empty text
// cannot and stays a plain "set".
bool isLevel(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}
}

MonitorScript::MonitorScript(QTextStream &out, Source source)
    : m_out(out)
    , m_source(source)
{
}

void MonitorScript::setMachineFile(const QString &path)
{
    m_machineFile = path;
}

void MonitorScript::begin(const QDateTime &start, const QList<Device> &present)
{
    // The gap shown before the first command counts from here.
    m_last = start;
    // Without a machine file the header shows a placeholder name; a real path is quoted so that
    // the replay command can be copied as it is.
    m_out << "# hardel shell script written by hardel monitor, started " << MonitorFormat::timeText(start) << '\n'
          << "# Replay: hardel shell --machine "
          << (m_machineFile.isEmpty() ? QStringLiteral("MACHINE.xml") : ShellWords::quote(m_machineFile))
          << " SCRIPT, against the machine as it was at the start.\n";
    m_out.flush();
    for (const Device &device : present) {
        // A device known from the start is no newcomer when it is unplugged and plugged in again.
        m_known.insert(device.udi());
        m_state.insert(device.udi(), state(device.udi()));
    }
}

QStringList MonitorScript::newcomers() const
{
    return m_newcomers;
}

QList<RecordedDevice> MonitorScript::newcomerRecords() const
{
    return m_newcomerRecords;
}

// Flattens a device to key and text pairs so that two moments can be compared. A device without a
// GenericInterface gives an empty state when the generic properties are the source.
MonitorScript::State MonitorScript::state(const QString &udi) const
{
    const Device device(udi);
    State result;
    if (m_source == Snapshot) {
        QStringList notes; // said once, when the machine file was written
        const RecordedDevice recorded = MachineSnapshot::record(device, &notes);
        for (const QPair<QString, QString> &property : recorded.properties()) {
            result.insert(property.first, property.second);
        }
    } else if (const GenericInterface *generic = device.as<GenericInterface>()) {
        const QVariantMap all = generic->allProperties();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            result.insert(it.key(), it.value().toString());
        }
    }
    return result;
}

QString MonitorScript::scriptUdi(const QString &udi) const
{
    return m_source == Snapshot ? MachineSnapshot::simulatedUdi(udi) : udi;
}

void MonitorScript::add(const MonitorEvent &event)
{
    const QString &udi = event.udi;
    QList<Command> commands;
    if (event.is("DeviceNotifier", "deviceAdded")) {
        Command plug{event.time, QStringLiteral("plug"), {scriptUdi(udi)}, QString()};
        // Only the first arrival of an unknown device is noted and recorded; when it comes back
        // later it gets a bare "plug".
        if (!m_known.contains(udi)) {
            m_known.insert(udi);
            m_newcomers << udi;
            if (m_source == Snapshot) {
                QStringList notes;
                // Recorded at this moment because the changes that follow become commands of their
                // own, to be applied on top of this record.
                m_newcomerRecords << MachineSnapshot::record(Device(udi), &notes);
            }
            plug.note = QStringLiteral("new: the machine file must have this device, unplugged before this line");
        }
        commands << plug;
        // The baseline for the device's later changes. It is read anew on each arrival, as a
        // removal drops the old one.
        m_state.insert(udi, state(udi));
    } else if (event.is("DeviceNotifier", "deviceRemoved")) {
        commands << Command{event.time, QStringLiteral("unplug"), {scriptUdi(udi)}, QString()};
        m_state.remove(udi);
    } else if (event.is("GenericInterface", "conditionRaised")) {
        // A condition is passed on from the signal's arguments alone and leaves the stored state
        // untouched.
        commands << Command{event.time,
                            QStringLiteral("condition"),
                            {scriptUdi(udi), event.argument("condition").toString(), event.argument("reason").toString()},
                            QString()};
    } else {
        // The order matters: convertPending() works on commands of earlier signals, and
        // unexplained() must see its result, or a battery change already held as "set" would be
        // written a second time.
        commands = changes(event);
        convertPending(event);
        if (m_source == Snapshot) {
            commands += unexplained(event, commands);
        }
    }
    m_pending += commands;
}

void MonitorScript::changeOver()
{
    flush();
}

QList<MonitorScript::Command> MonitorScript::changes(const MonitorEvent &event)
{
    QList<Command> commands;
    // Creates an empty state when the device has none, so every key then found counts as new.
    State &before = m_state[event.udi];
    if (m_source == GenericProperties) {
        // A simulated device names each key it changed, even when the value stayed; its typed
        // signals follow from those changes.
        for (auto it = event.changes.cbegin(); it != event.changes.cend(); ++it) {
            const bool removed = it.value() == GenericInterface::PropertyRemoved;
            // An empty value is still a value: only a removal leaves the text null.
            const QString after = removed ? QString() : event.values.value(it.key()).toString() + QStringLiteral("");
            // A key reported with an unchanged value still gives a command: "isMounted" going from
            // "true" to "true" becomes a "set", not a "mount".
            commands << keyCommand(event, it.key(), before.value(it.key()), after);
            if (removed) {
                before.remove(it.key());
            } else {
                before.insert(it.key(), after);
            }
        }
        return commands;
    }
    // Any signal may stand for a change of the state: compare it whole. The mount and the
    // battery's own values go last, so that what they depend on (the mount path) is set first.
    const State after = state(event.udi);
    // Collects the keys of both sides, since a removed key is only in the old state and an added
    // one only in the new.
    QStringList keys;
    for (const State *side : {static_cast<const State *>(&before), &after}) {
        for (auto it = side->cbegin(); it != side->cend(); ++it) {
            if (!keys.contains(it.key())) {
                keys << it.key();
            }
        }
    }
    // indexOf() is -1 for ordinary keys and 0 to 2 for the three special ones, so those go last in
    // that order. The stable sort leaves the ordinary keys as they were: chargeState, filePath,
    // isMounted becomes filePath, isMounted, chargeState.
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        const QStringList last = {mountedKey, levelKey, stateKey};
        return last.indexOf(a) < last.indexOf(b);
    });
    for (const QString &key : qAsConst(keys)) {
        const QString was = before.value(key);
        const QString now = after.value(key);
        // A null and an empty QString compare equal, so a key that appears with an empty value is
        // noticed only through contains().
        if (was != now || before.contains(key) != after.contains(key)) {
            commands << keyCommand(event, key, was, after.contains(key) ? now : QString());
        }
    }
    // The next signal of the same change is compared with this state and does not produce the same
    // commands again.
    before = after;
    return commands;
}

MonitorScript::Command MonitorScript::keyCommand(const MonitorEvent &event, const QString &key, const QString &before,
                                                 const QString &after) const
{
    const QString udi = scriptUdi(event.udi);
    // Tests for null and not for empty, because setting a property to an empty text is not a
    // removal.
    if (after.isNull()) {
        return {event.time, QStringLiteral("remove"), {udi, key}, QString()};
    }
    // Only a real flip counts, and a missing value reads as false: missing to "true" is a "mount",
    // while missing to "false" stays a "set".
    if (key == mountedKey && Device(event.udi).is<StorageAccess>() && QVariant(after).toBool() != QVariant(before).toBool()) {
        return {event.time, QVariant(after).toBool() ? QStringLiteral("mount") : QStringLiteral("unmount"), {udi}, QString()};
    }
    // Applies when the battery's signal is the first to reveal the change. If a property change
    // came earlier, a "set" is already pending and convertPending() renames it.
    if (key == levelKey && event.is("Battery", "chargePercentChanged") && isLevel(after)) {
        return {event.time, QStringLiteral("charge-level"), {udi, after}, QString()};
    }
    if (key == stateKey && event.is("Battery", "chargeStateChanged")) {
        return {event.time, QStringLiteral("charge-state"), {udi, chargeStateKey(event)}, QString()};
    }
    return {event.time, QStringLiteral("set"), {udi, key, after}, QString()};
}

void MonitorScript::convertPending(const MonitorEvent &event)
{
    // A battery's setter stores the property first and names the change after it: a "set" of
    // the same change was the battery's own change.
    const bool level = event.is("Battery", "chargePercentChanged");
    if (!level && !event.is("Battery", "chargeStateChanged")) {
        return;
    }
    const QString udi = scriptUdi(event.udi);
    // m_pending holds only the change in progress, so a "set" from an earlier change is out of
    // reach.
    for (Command &command : m_pending) {
        if (command.name != QLatin1String("set") || command.words.value(0) != udi) {
            continue;
        }
        if (level && command.words.value(1) == levelKey && isLevel(command.words.value(2))) {
            // Replaced in place with its own time, so order and gaps stay the same: a pending "set
            // UDI currentLevel 55" becomes "charge-level UDI 55". One signal converts at most one
            // command, hence the return.
            command = {command.time, QStringLiteral("charge-level"), {udi, command.words.value(2)}, QString()};
            return;
        }
        if (!level && command.words.value(1) == stateKey) {
            command = {command.time, QStringLiteral("charge-state"), {udi, chargeStateKey(event)}, QString()};
            return;
        }
    }
}

QList<MonitorScript::Command> MonitorScript::unexplained(const MonitorEvent &event, const QList<Command> &commands) const
{
    // A backend may repeat a signal without a change (a volume mounted again at its path); the
    // simulated machine repeats it when the property is stored again.
    const QString udi = scriptUdi(event.udi);
    QStringList explaining;
    Command repeat{event.time, QStringLiteral("set"), {udi}, QString()};
    // For each of the three signals, lists the commands that would already send it and prepares
    // the one to write if none of them is found.
    if (event.is("StorageAccess", "accessibilityChanged")) {
        explaining = QStringList{QStringLiteral("mount"), QStringLiteral("unmount"), QStringLiteral("set ") + mountedKey};
        repeat.words << mountedKey << (event.argument("accessible").toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    } else if (event.is("Battery", "chargePercentChanged")) {
        explaining = QStringList{QStringLiteral("charge-level")};
        repeat = {event.time, QStringLiteral("charge-level"), {udi, QString::number(event.argument("value").toInt())}, QString()};
    } else if (event.is("Battery", "chargeStateChanged")) {
        explaining = QStringList{QStringLiteral("charge-state")};
        repeat = {event.time, QStringLiteral("charge-state"), {udi, chargeStateKey(event)}, QString()};
    } else {
        // Other signals that come without a difference in state leave nothing in the script.
        return {};
    }
    // The commands of this event are not in m_pending yet, so both lists are searched.
    for (const QList<Command> *list : {&commands, &m_pending}) {
        for (const Command &command : *list) {
            // A bare "set" could concern any property, so the key is added to the name: a command
            // setting isMounted is looked up as "set isMounted".
            const QString name = command.name == QLatin1String("set") ? command.name + QLatin1Char(' ') + command.words.value(1)
                                                                        : command.name;
            if (command.words.value(0) == udi && explaining.contains(name)) {
                return {};
            }
        }
    }
    return {repeat};
}

void MonitorScript::flush()
{
    for (const Command &command : qAsConst(m_pending)) {
        write(command);
    }
    m_pending.clear();
}

void MonitorScript::write(const Command &command)
{
    // A clock set back while monitoring shows no negative gap.
    const qint64 ms = qMax<qint64>(0, m_last.msecsTo(command.time));
    // Follows the clock even when it went back, so that the next gap is counted from the new time.
    m_last = command.time;
    // The milliseconds are padded to three digits: 1234 ms gives "1.234" and 5 ms gives "0.005".
    // Commands from one event share its time, so those after the first show "0.000".
    m_out << "# +" << QString::number(ms / 1000) << '.' << QString::number(ms % 1000).rightJustified(3, QLatin1Char('0'))
          << " s\n";
    if (!command.note.isEmpty()) {
        m_out << "# " << command.note << '\n';
    }
    QStringList words;
    bool lineBreak = false;
    bool optionLike = false;
    for (const QString &word : command.words) {
        lineBreak = lineBreak || word.contains(QLatin1Char('\n')) || word.contains(QLatin1Char('\r'));
        // "-x" would be read as an option; negative numbers are read as arguments already.
        optionLike = optionLike || (word.startsWith(QLatin1Char('-')) && !(word.size() > 1 && word.at(1).isDigit()));
        words << ShellWords::quote(word);
    }
    if (lineBreak) {
        // A shell line cannot hold one; the replay misses this change.
        m_out << "# not replayable, a value holds a line break: " << command.name << ' ' << command.words.value(0) << '\n';
    } else {
        // The "--" ends the options, so a value such as "-x" is taken as a plain word; "-5" does
        // not need it.
        m_out << command.name << (optionLike ? " -- " : " ") << words.join(QLatin1Char(' ')) << '\n';
    }
    // Flushed after each command, so the script is complete up to here if the process ends early.
    m_out.flush();
}

void MonitorScript::finish()
{
    // Writes the last change even when no changeOver() came for it, and adds nothing if none is
    // held back.
    flush();
    m_out.flush();
}
