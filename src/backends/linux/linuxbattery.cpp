#include <Hardel/private/linuxbattery.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxmanager.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxBattery::LinuxBattery(LinuxDevice *device)
    : LinuxDeviceInterface(device)
    , m_last(device->record()->data)
{
    connect(record(), &LinuxDeviceRecord::updated, this, &LinuxBattery::announceChanges);
    if (record()->manager) {
        record()->manager->watchBatteries(1);
    }
}

LinuxBattery::~LinuxBattery()
{
    if (record()->manager) {
        record()->manager->watchBatteries(-1);
    }
}

void LinuxBattery::announceChanges()
{
    const LinuxDeviceData now = data();
    const LinuxDeviceData was = m_last;
    m_last = now;
    const QString udi = now.udi;
    // The record is already updated: a receiver reads the new values.
    if (now.present != was.present) {
        Q_EMIT presentStateChanged(now.present, udi);
    }
    if (now.chargePercent != was.chargePercent) {
        Q_EMIT chargePercentChanged(now.chargePercent, udi);
    }
    if (now.capacity != was.capacity) {
        Q_EMIT capacityChanged(now.capacity, udi);
    }
    if (now.powerSupply != was.powerSupply) {
        Q_EMIT powerSupplyStateChanged(now.powerSupply, udi);
    }
    if (now.chargeState != was.chargeState) {
        Q_EMIT chargeStateChanged(now.chargeState, udi);
    }
    if (now.timeToEmpty != was.timeToEmpty) {
        Q_EMIT timeToEmptyChanged(now.timeToEmpty, udi);
    }
    if (now.timeToFull != was.timeToFull) {
        Q_EMIT timeToFullChanged(now.timeToFull, udi);
    }
    if (!qFuzzyCompare(1 + now.energy, 1 + was.energy)) {
        Q_EMIT energyChanged(now.energy, udi);
    }
    if (!qFuzzyCompare(1 + now.energyFull, 1 + was.energyFull)) {
        Q_EMIT energyFullChanged(now.energyFull, udi);
    }
    if (!qFuzzyCompare(1 + now.energyFullDesign, 1 + was.energyFullDesign)) {
        Q_EMIT energyFullDesignChanged(now.energyFullDesign, udi);
    }
    if (!qFuzzyCompare(1 + now.energyRate, 1 + was.energyRate)) {
        Q_EMIT energyRateChanged(now.energyRate, udi);
    }
    if (!qFuzzyCompare(1 + now.voltage, 1 + was.voltage)) {
        Q_EMIT voltageChanged(now.voltage, udi);
    }
    if (!qFuzzyCompare(1 + now.temperature, 1 + was.temperature)) {
        Q_EMIT temperatureChanged(now.temperature, udi);
    }
    if (now.remainingTime != was.remainingTime) {
        Q_EMIT remainingTimeChanged(now.remainingTime, udi);
    }
}

bool LinuxBattery::isPresent() const
{
    return data().present;
}

Hardel::Battery::BatteryType LinuxBattery::type() const
{
    return data().batteryType;
}

int LinuxBattery::chargePercent() const
{
    return data().chargePercent;
}

int LinuxBattery::capacity() const
{
    return data().capacity;
}

bool LinuxBattery::isRechargeable() const
{
    return data().rechargeable;
}

bool LinuxBattery::isPowerSupply() const
{
    return data().powerSupply;
}

Hardel::Battery::ChargeState LinuxBattery::chargeState() const
{
    return data().chargeState;
}

qlonglong LinuxBattery::timeToEmpty() const
{
    return data().timeToEmpty;
}

qlonglong LinuxBattery::timeToFull() const
{
    return data().timeToFull;
}

Hardel::Battery::Technology LinuxBattery::technology() const
{
    return data().technology;
}

double LinuxBattery::energy() const
{
    return data().energy;
}

double LinuxBattery::energyFull() const
{
    return data().energyFull;
}

double LinuxBattery::energyFullDesign() const
{
    return data().energyFullDesign;
}

double LinuxBattery::energyRate() const
{
    return data().energyRate;
}

double LinuxBattery::voltage() const
{
    return data().voltage;
}

double LinuxBattery::temperature() const
{
    return data().temperature;
}

QString LinuxBattery::serial() const
{
    return data().serial;
}

qlonglong LinuxBattery::remainingTime() const
{
    return data().remainingTime;
}
