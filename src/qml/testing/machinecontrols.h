#ifndef HARDEL_QML_MACHINECONTROLS_H
#define HARDEL_QML_MACHINECONTROLS_H

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace Hardel
{
/**
 * The QML singleton SimulatedMachine: the controls of Hardel::SimulatedMachine for the devices
 * of the engine's thread. Each control answers an object with the fields `done`, `refused` and
 * `reason`, as SimulatedMachine::Result does.
 */
class MachineControls : public QObject
{
    Q_OBJECT
    /// True when the engine's thread serves a machine description file.
    Q_PROPERTY(bool valid READ isValid CONSTANT)

public:
    explicit MachineControls(QObject *parent = nullptr);

    bool isValid() const;

    Q_INVOKABLE bool isPresent(const QString &udi) const;
    Q_INVOKABLE QStringList descendants(const QString &udi) const;

    Q_INVOKABLE QVariantMap plug(const QString &udi);
    Q_INVOKABLE QVariantMap unplug(const QString &udi);
    /// Plugs a device back in with what went with it, parents first.
    Q_INVOKABLE QVariantMap plugTree(const QString &udi);
    /// Unplugs a device and its descendants, deepest first.
    Q_INVOKABLE QVariantMap unplugTree(const QString &udi);
    Q_INVOKABLE QVariantMap setProperty(const QString &udi, const QString &key, const QVariant &value);
    Q_INVOKABLE QVariantMap removeProperty(const QString &udi, const QString &key);
    Q_INVOKABLE QVariantMap lock(const QString &udi, const QString &reason);
    Q_INVOKABLE QVariantMap unlock(const QString &udi);
    Q_INVOKABLE QVariantMap setBroken(const QString &udi, bool broken);
    Q_INVOKABLE QVariantMap raiseCondition(const QString &udi, const QString &condition, const QString &reason);
    Q_INVOKABLE QVariantMap setChargeLevel(const QString &udi, int level);
    /// @p state is a value or a key of Battery::ChargeState ("Charging").
    Q_INVOKABLE QVariantMap setChargeState(const QString &udi, const QVariant &state);
    Q_INVOKABLE QVariantMap mount(const QString &udi);
    Q_INVOKABLE QVariantMap unmount(const QString &udi);
};
}

#endif
