#include "monitorscript.h"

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
const QString mountedKey = QStringLiteral("isMounted");
}

MonitorScript::MonitorScript(QTextStream &out)
    : m_out(out)
{
}

void MonitorScript::setMachineFile(const QString &path)
{
    m_machineFile = path;
}

void MonitorScript::begin(const QDateTime &start, const QList<Device> &present)
{
    m_last = start;
    m_out << "# hardel shell script written by hardel monitor, started " << MonitorFormat::timeText(start) << '\n'
          << "# Replay: hardel shell --machine "
          << (m_machineFile.isEmpty() ? QStringLiteral("MACHINE.xml") : ShellWords::quote(m_machineFile))
          << " SCRIPT, against the machine as it was at the start.\n";
    m_out.flush();
    for (const Device &device : present) {
        m_known.insert(device.udi());
        m_state.insert(device.udi(), properties(device.udi()));
    }
}

QStringList MonitorScript::newcomers() const
{
    return m_newcomers;
}

QVariantMap MonitorScript::properties(const QString &udi) const
{
    const Device device(udi);
    const GenericInterface *generic = device.as<GenericInterface>();
    return generic ? generic->allProperties() : QVariantMap();
}

void MonitorScript::hold(const Command &command)
{
    flush();
    m_pending.append(command);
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
    const qint64 ms = m_last.msecsTo(command.time);
    m_last = command.time;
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
        m_out << command.name << (optionLike ? " -- " : " ") << words.join(QLatin1Char(' ')) << '\n';
    }
    m_out.flush();
}

void MonitorScript::add(const MonitorEvent &event)
{
    const QString &udi = event.udi;
    if (event.is("DeviceNotifier", "deviceAdded")) {
        Command plug{event.time, QStringLiteral("plug"), {udi}, QString()};
        if (!m_known.contains(udi)) {
            m_known.insert(udi);
            m_newcomers << udi;
            plug.note = QStringLiteral("new: the machine file must have this device, unplugged before this line");
        }
        hold(plug);
        m_state.insert(udi, properties(udi));
    } else if (event.is("DeviceNotifier", "deviceRemoved")) {
        hold({event.time, QStringLiteral("unplug"), {udi}, QString()});
        m_state.remove(udi);
    } else if (event.is("GenericInterface", "propertyChanged")) {
        propertiesChanged(event);
    } else if (event.is("GenericInterface", "conditionRaised")) {
        hold({event.time, QStringLiteral("condition"),
              {udi, event.argument("condition").toString(), event.argument("reason").toString()},
              QString()});
    } else if (event.is("Battery", "chargePercentChanged")) {
        batterySignal(event, "currentLevel", QStringLiteral("charge-level"), QString());
    } else if (event.is("Battery", "chargeStateChanged")) {
        // The enumeration's key: "charge-state" reads it, as it reads no machine-file word for 0.
        const QMetaEnum states = QMetaEnum::fromType<Battery::ChargeState>();
        const int state = event.argument("newState").toInt();
        const char *key = states.valueToKey(state);
        batterySignal(event, "chargeState", QStringLiteral("charge-state"),
                      key ? QString::fromLatin1(key) : QString::number(state));
    }
    // Accessibility and the other typed signals follow from a property change of the
    // simulated device, which the script has already written.
}

void MonitorScript::propertiesChanged(const MonitorEvent &event)
{
    const QString &udi = event.udi;
    QVariantMap &state = m_state[udi];
    const bool hasAccess = Device(udi).is<StorageAccess>();
    for (auto it = event.changes.cbegin(); it != event.changes.cend(); ++it) {
        const QString &key = it.key();
        if (it.value() == GenericInterface::PropertyRemoved) {
            hold({event.time, QStringLiteral("remove"), {udi, key}, QString()});
            state.remove(key);
            continue;
        }
        const QVariant value = event.values.value(key);
        const bool wasMounted = state.value(key).toBool();
        if (key == mountedKey && hasAccess && value.toBool() != wasMounted) {
            hold({event.time, value.toBool() ? QStringLiteral("mount") : QStringLiteral("unmount"), {udi}, QString()});
        } else {
            hold({event.time, QStringLiteral("set"), {udi, key, value.toString()}, QString()});
        }
        state.insert(key, value);
    }
}

void MonitorScript::batterySignal(const MonitorEvent &event, const char *key, const QString &name, const QString &value)
{
    // The battery's own setter stores the property first, then names the change.
    if (m_pending.size() != 1) {
        return;
    }
    Command &last = m_pending.last();
    if (last.name != QLatin1String("set") || last.words.value(0) != event.udi || last.words.value(1) != QLatin1String(key)) {
        return;
    }
    if (value.isEmpty()) {
        bool ok = false;
        last.words.value(2).toInt(&ok);
        if (!ok) {
            return;
        }
        last = {last.time, name, {event.udi, last.words.value(2)}, QString()};
    } else {
        last = {last.time, name, {event.udi, value}, QString()};
    }
}

void MonitorScript::finish()
{
    flush();
    m_out.flush();
}
