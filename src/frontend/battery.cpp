/*
 * Presents a backend's battery object to applications through typed getters and change signals.
 * The constructor names the signals to pass on, and the getters hand a fallback value and a method
 * of Ifaces::Battery to call() in the private class. The values are not cached, converted or
 * clamped here. The recall getters are the exception: they answer with constants.
 */
#include <Hardel/battery.h>
#include <Hardel/private/battery_p.h>

#include <Hardel/Ifaces/battery.h>

using namespace Hardel;

Battery::Battery(QObject *backendObject)
    : DeviceInterface(*new BatteryPrivate(), backendObject)
{
    Q_D(Battery);
    // These are the signals battery.h declares. They are matched as text, so they follow Qt's
    // normalized form: no spaces, and "const QString &" written as QString. A new change signal
    // needs its line here as well. Properties marked CONSTANT, such as type and serial, have none.
    d->forwardSignals(this, {
        "presentStateChanged(bool,QString)",
        "chargePercentChanged(int,QString)",
        "capacityChanged(int,QString)",
        "powerSupplyStateChanged(bool,QString)",
        "chargeStateChanged(int,QString)",
        "timeToEmptyChanged(qlonglong,QString)",
        "timeToFullChanged(qlonglong,QString)",
        "energyChanged(double,QString)",
        "energyFullChanged(double,QString)",
        "energyFullDesignChanged(double,QString)",
        "energyRateChanged(double,QString)",
        "voltageChanged(double,QString)",
        "temperatureChanged(double,QString)",
        "remainingTimeChanged(qlonglong,QString)",
    });
}

Battery::~Battery() = default;

bool Battery::isPresent() const
{
    // The first argument is the value read without a backend, the second the method to ask.
    return d_func()->call(false, &Ifaces::Battery::isPresent);
}

Battery::BatteryType Battery::type() const
{
    return d_func()->call(UnknownBattery, &Ifaces::Battery::type);
}

int Battery::chargePercent() const
{
    return d_func()->call(0, &Ifaces::Battery::chargePercent);
}

int Battery::capacity() const
{
    // The fallback is 100, not 0, so a battery of unknown wear does not look worn out.
    return d_func()->call(100, &Ifaces::Battery::capacity);
}

bool Battery::isRechargeable() const
{
    return d_func()->call(false, &Ifaces::Battery::isRechargeable);
}

bool Battery::isPowerSupply() const
{
    return d_func()->call(true, &Ifaces::Battery::isPowerSupply);
}

Battery::ChargeState Battery::chargeState() const
{
    return d_func()->call(NoCharge, &Ifaces::Battery::chargeState);
}

qlonglong Battery::timeToEmpty() const
{
    // The fallback is spelled as qlonglong to have the getter's own type; a bare 0 would be an
    // int.
    return d_func()->call(qlonglong(0), &Ifaces::Battery::timeToEmpty);
}

qlonglong Battery::timeToFull() const
{
    return d_func()->call(qlonglong(0), &Ifaces::Battery::timeToFull);
}

Battery::Technology Battery::technology() const
{
    return d_func()->call(UnknownTechnology, &Ifaces::Battery::technology);
}

double Battery::energy() const
{
    return d_func()->call(0.0, &Ifaces::Battery::energy);
}

double Battery::energyFull() const
{
    return d_func()->call(0.0, &Ifaces::Battery::energyFull);
}

double Battery::energyFullDesign() const
{
    return d_func()->call(0.0, &Ifaces::Battery::energyFullDesign);
}

double Battery::energyRate() const
{
    return d_func()->call(0.0, &Ifaces::Battery::energyRate);
}

double Battery::voltage() const
{
    return d_func()->call(0.0, &Ifaces::Battery::voltage);
}

double Battery::temperature() const
{
    return d_func()->call(0.0, &Ifaces::Battery::temperature);
}

// No backend contract carries recall data, so these never reach the backend.
bool Battery::isRecalled() const
{
    return false;
}

QString Battery::recallVendor() const
{
    return QString();
}

QString Battery::recallUrl() const
{
    return QString();
}

QString Battery::serial() const
{
    return d_func()->call(QString(), &Ifaces::Battery::serial);
}

qlonglong Battery::remainingTime() const
{
    // Here 0 would mean that no time is left, so the fallback is -1 for unknown, the same value
    // UPowerBattery::remainingTime() uses.
    return d_func()->call(qlonglong(-1), &Ifaces::Battery::remainingTime);
}
