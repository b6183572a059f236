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
 * Contract of a backend battery. The frontend Battery forwards the change signals below by
 * signature, so an implementing class must declare them as real signals.
 */
class HARDEL_EXPORT Battery : public virtual DeviceInterface
{
public:
    ~Battery() override;

    virtual bool isPresent() const = 0;
    virtual Hardel::Battery::BatteryType type() const = 0;
    virtual int chargePercent() const = 0;
    virtual int capacity() const = 0;
    virtual bool isRechargeable() const = 0;
    virtual bool isPowerSupply() const = 0;
    virtual Hardel::Battery::ChargeState chargeState() const = 0;
    virtual qlonglong timeToEmpty() const = 0;
    virtual qlonglong timeToFull() const = 0;
    virtual Hardel::Battery::Technology technology() const = 0;
    virtual double energy() const = 0;
    virtual double energyFull() const = 0;
    virtual double energyFullDesign() const = 0;
    virtual double energyRate() const = 0;
    virtual double voltage() const = 0;
    virtual double temperature() const = 0;
    virtual QString serial() const = 0;
    virtual qlonglong remainingTime() const = 0;

protected:
    // Signals, declared as real signals by the implementing class.
    virtual void presentStateChanged(bool newState, const QString &udi) = 0;
    virtual void chargePercentChanged(int value, const QString &udi) = 0;
    virtual void capacityChanged(int value, const QString &udi) = 0;
    virtual void powerSupplyStateChanged(bool newState, const QString &udi) = 0;
    virtual void chargeStateChanged(int newState, const QString &udi) = 0;
    virtual void timeToEmptyChanged(qlonglong time, const QString &udi) = 0;
    virtual void timeToFullChanged(qlonglong time, const QString &udi) = 0;
    virtual void energyChanged(double energy, const QString &udi) = 0;
    virtual void energyFullChanged(double energyFull, const QString &udi) = 0;
    virtual void energyFullDesignChanged(double energyFullDesign, const QString &udi) = 0;
    virtual void energyRateChanged(double energyRate, const QString &udi) = 0;
    virtual void voltageChanged(double voltage, const QString &udi) = 0;
    virtual void temperatureChanged(double temperature, const QString &udi) = 0;
    virtual void remainingTimeChanged(qlonglong time, const QString &udi) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Battery, "org.brunto.Hardel.Ifaces.Battery/0.3")

#endif
