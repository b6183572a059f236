#ifndef HARDEL_IFACES_BATTERY_H
#define HARDEL_IFACES_BATTERY_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/battery.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of a backend battery.
 * \headerfile battery.h <Hardel/Ifaces/battery.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.Battery/0.3" (the only contract at version 0.3).
 * Hardel::Battery forwards the change signals below by signature, so an implementing class must
 * declare them as real signals; emit a signal after the new value can be read. The recall
 * getters of the frontend have no backend operation.
 */
class HARDEL_EXPORT Battery : public virtual DeviceInterface
{
public:
    /// Virtual, for deletion through the contract.
    ~Battery() override;

    /// Answers Hardel::Battery::isPresent().
    virtual bool isPresent() const = 0;
    /// Answers Hardel::Battery::type().
    virtual Hardel::Battery::BatteryType type() const = 0;
    /// Answers Hardel::Battery::chargePercent().
    virtual int chargePercent() const = 0;
    /// Answers Hardel::Battery::capacity().
    virtual int capacity() const = 0;
    /// Answers Hardel::Battery::isRechargeable().
    virtual bool isRechargeable() const = 0;
    /// Answers Hardel::Battery::isPowerSupply().
    virtual bool isPowerSupply() const = 0;
    /// Answers Hardel::Battery::chargeState().
    virtual Hardel::Battery::ChargeState chargeState() const = 0;
    /// Answers Hardel::Battery::timeToEmpty().
    virtual qlonglong timeToEmpty() const = 0;
    /// Answers Hardel::Battery::timeToFull().
    virtual qlonglong timeToFull() const = 0;
    /// Answers Hardel::Battery::technology().
    virtual Hardel::Battery::Technology technology() const = 0;
    /// Answers Hardel::Battery::energy().
    virtual double energy() const = 0;
    /// Answers Hardel::Battery::energyFull().
    virtual double energyFull() const = 0;
    /// Answers Hardel::Battery::energyFullDesign().
    virtual double energyFullDesign() const = 0;
    /// Answers Hardel::Battery::energyRate().
    virtual double energyRate() const = 0;
    /// Answers Hardel::Battery::voltage().
    virtual double voltage() const = 0;
    /// Answers Hardel::Battery::temperature().
    virtual double temperature() const = 0;
    /// Answers Hardel::Battery::serial().
    virtual QString serial() const = 0;
    /// Answers Hardel::Battery::remainingTime().
    virtual qlonglong remainingTime() const = 0;

protected:
    // Signals, declared as real signals by the implementing class.
    /// Signal forwarded as Hardel::Battery::presentStateChanged().
    virtual void presentStateChanged(bool newState, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::chargePercentChanged().
    virtual void chargePercentChanged(int value, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::capacityChanged().
    virtual void capacityChanged(int value, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::powerSupplyStateChanged().
    virtual void powerSupplyStateChanged(bool newState, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::chargeStateChanged().
    virtual void chargeStateChanged(int newState, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::timeToEmptyChanged().
    virtual void timeToEmptyChanged(qlonglong time, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::timeToFullChanged().
    virtual void timeToFullChanged(qlonglong time, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::energyChanged().
    virtual void energyChanged(double energy, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::energyFullChanged().
    virtual void energyFullChanged(double energyFull, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::energyFullDesignChanged().
    virtual void energyFullDesignChanged(double energyFullDesign, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::energyRateChanged().
    virtual void energyRateChanged(double energyRate, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::voltageChanged().
    virtual void voltageChanged(double voltage, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::temperatureChanged().
    virtual void temperatureChanged(double temperature, const QString &udi) = 0;
    /// Signal forwarded as Hardel::Battery::remainingTimeChanged().
    virtual void remainingTimeChanged(qlonglong time, const QString &udi) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Battery, "org.brunto.Hardel.Ifaces.Battery/0.3")

#endif
