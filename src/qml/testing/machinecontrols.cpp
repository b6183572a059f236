/*
 * Lets QML drive the simulated machine. Each call builds a temporary SimulatedMachine, forwards
 * its arguments and, for a control that changes something, passes the Result through toMap(). The
 * object keeps no state of its own between calls. Only setChargeState() works on its argument
 * before forwarding it; the other controls leave checking to the machine.
 */
#include "machinecontrols.h"

#include <Hardel/Battery>
#include <Hardel/SimulatedMachine>

#include <QtCore/QMetaEnum>

using namespace Hardel;

namespace
{
// QML sees the map as a plain object, so a failure arrives as a value to inspect, not as a script
// exception. The keys are what scripts read: renaming one breaks them silently, as a missing field
// is just undefined.
QVariantMap toMap(const SimulatedMachine::Result &result)
{
    return {
        {QStringLiteral("done"), result.isDone()},
        {QStringLiteral("refused"), result.isRefused()},
        {QStringLiteral("reason"), result.reason()},
    };
}
}

// Each call takes the machine of the calling thread afresh: a handle is cheap, and the engine
// may live in any thread.
MachineControls::MachineControls(QObject *parent)
    : QObject(parent)
{
}

// Behind the CONSTANT property `valid`: a binding gets no change signal for it.
bool MachineControls::isValid() const
{
    return SimulatedMachine().isValid();
}

bool MachineControls::isPresent(const QString &udi) const
{
    return SimulatedMachine().isPresent(udi);
}

QStringList MachineControls::descendants(const QString &udi) const
{
    return SimulatedMachine().descendants(udi);
}

QVariantMap MachineControls::plug(const QString &udi)
{
    return toMap(SimulatedMachine().plug(udi));
}

QVariantMap MachineControls::unplug(const QString &udi)
{
    return toMap(SimulatedMachine().unplug(udi));
}

QVariantMap MachineControls::plugTree(const QString &udi)
{
    // Differs from plug() only in the mode passed.
    return toMap(SimulatedMachine().plug(udi, SimulatedMachine::WithDescendants));
}

QVariantMap MachineControls::unplugTree(const QString &udi)
{
    return toMap(SimulatedMachine().unplug(udi, SimulatedMachine::WithDescendants));
}

QVariantMap MachineControls::setProperty(const QString &udi, const QString &key, const QVariant &value)
{
    return toMap(SimulatedMachine().setProperty(udi, key, value));
}

QVariantMap MachineControls::removeProperty(const QString &udi, const QString &key)
{
    return toMap(SimulatedMachine().removeProperty(udi, key));
}

QVariantMap MachineControls::lock(const QString &udi, const QString &reason)
{
    return toMap(SimulatedMachine().lock(udi, reason));
}

QVariantMap MachineControls::unlock(const QString &udi)
{
    return toMap(SimulatedMachine().unlock(udi));
}

QVariantMap MachineControls::setBroken(const QString &udi, bool broken)
{
    return toMap(SimulatedMachine().setBroken(udi, broken));
}

QVariantMap MachineControls::raiseCondition(const QString &udi, const QString &condition, const QString &reason)
{
    return toMap(SimulatedMachine().raiseCondition(udi, condition, reason));
}

QVariantMap MachineControls::setChargeLevel(const QString &udi, int level)
{
    return toMap(SimulatedMachine().setChargeLevel(udi, level));
}

QVariantMap MachineControls::setChargeState(const QString &udi, const QVariant &state)
{
    bool ok = false;
    // Numbers come first, also as text: "1" gives 1, while "Charging" fails here and is looked up
    // as a key.
    int value = state.toInt(&ok);
    if (!ok) {
        const QMetaEnum states = QMetaEnum::fromType<Battery::ChargeState>();
        // Overwrites ok, so the check below covers both attempts.
        value = states.keyToValue(state.toString().toLatin1().constData(), &ok);
    }
    if (!ok) {
        // Answered here without asking the machine: "Chargin" gives the reason "Chargin is no
        // charge state".
        return toMap(SimulatedMachine::Result::failed(QStringLiteral("%1 is no charge state").arg(state.toString())));
    }
    return toMap(SimulatedMachine().setChargeState(udi, Battery::ChargeState(value)));
}

QVariantMap MachineControls::mount(const QString &udi)
{
    return toMap(SimulatedMachine().mount(udi));
}

QVariantMap MachineControls::unmount(const QString &udi)
{
    return toMap(SimulatedMachine().unmount(udi));
}
