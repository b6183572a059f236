/*
 * Reads a map of UPower device properties as typed battery values and lays them over a device
 * record. The getters look their property up at call time; a missing key gives an invalid
 * QVariant, which converts to 0, false or an empty string. applyTo() therefore tests for the key
 * before it calls a getter, so that an absent property does not overwrite the record with such a
 * zero. The object keeps its own map and does not follow later changes; UPowerClient builds a new
 * one from its stored properties when asked.
 */
#include "upowerbattery.h"

#include <Hardel/private/linuxdevicerecord_p.h>

#include <QtCore/QtMath>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
namespace
{
// UPower's device kinds (org.freedesktop.UPower.Device "Type") that name what a battery powers.
Hardel::Battery::BatteryType batteryTypeOf(uint kind, bool powerSupply)
{
    // The numbers are UPower's and differ from the BatteryType values, so a plain cast would be
    // wrong: kind 5 is a mouse here, while BatteryType 5 is a keyboard. Kinds without a case, such
    // as 9, end as UnknownBattery.
    switch (kind) {
    case 2:
        // Kind 2 is UPower's general battery kind. Only PowerSupply tells the machine's own
        // battery from that of some attached device.
        return powerSupply ? Hardel::Battery::PrimaryBattery : Hardel::Battery::UnknownBattery;
    case 3:
        return Hardel::Battery::UpsBattery;
    case 4:
        return Hardel::Battery::MonitorBattery;
    case 5:
        return Hardel::Battery::MouseBattery;
    case 6:
        return Hardel::Battery::KeyboardBattery;
    case 7:
        return Hardel::Battery::PdaBattery;
    case 8:
        return Hardel::Battery::PhoneBattery;
    case 10:
        return Hardel::Battery::TabletBattery;
    case 12:
        return Hardel::Battery::GamingInputBattery;
    default:
        return Hardel::Battery::UnknownBattery;
    }
}
}

UPowerBattery::UPowerBattery() = default;

UPowerBattery::UPowerBattery(const QVariantMap &properties)
    : m_properties(properties)
{
}

bool UPowerBattery::isValid() const
{
    // An empty map stands for "no such battery"; UPowerClient::battery() relies on this for supply
    // names it does not know.
    return !m_properties.isEmpty();
}

QString UPowerBattery::supplyNameOf(const QString &nativePath)
{
    // Section -1 is the text after the last slash, or the whole text without one:
    // "/sys/class/power_supply/BAT0" and "BAT0" both give "BAT0". A path ending in a slash gives
    // an empty name.
    return nativePath.section(QLatin1Char('/'), -1);
}

QString UPowerBattery::supplyName() const
{
    return supplyNameOf(m_properties.value(QStringLiteral("NativePath")).toString());
}

bool UPowerBattery::isPresent() const
{
    return m_properties.value(QStringLiteral("IsPresent")).toBool();
}

Hardel::Battery::BatteryType UPowerBattery::type() const
{
    return batteryTypeOf(m_properties.value(QStringLiteral("Type")).toUInt(), isPowerSupply());
}

int UPowerBattery::chargePercent() const
{
    // UPower sends a double; it is rounded to the nearest integer, not cut off, so 79.6 reads as
    // 80. The result is not clamped.
    return qRound(m_properties.value(QStringLiteral("Percentage")).toDouble());
}

int UPowerBattery::capacity() const
{
    return qRound(m_properties.value(QStringLiteral("Capacity")).toDouble());
}

bool UPowerBattery::isRechargeable() const
{
    return m_properties.value(QStringLiteral("IsRechargeable")).toBool();
}

bool UPowerBattery::isPowerSupply() const
{
    return m_properties.value(QStringLiteral("PowerSupply")).toBool();
}

Hardel::Battery::ChargeState UPowerBattery::chargeState() const
{
    // UPower: 1 charging, 2 discharging, 3 empty, 4 fully charged, 5/6 pending charge/discharge.
    switch (m_properties.value(QStringLiteral("State")).toUInt()) {
    case 1:
        return Hardel::Battery::Charging;
    case 2:
        return Hardel::Battery::Discharging;
    case 4:
        return Hardel::Battery::FullyCharged;
    // Empty (3), both pending states (5 and 6), an unknown state and a missing property, which
    // reads as 0, all end here.
    default:
        return Hardel::Battery::NoCharge;
    }
}

qlonglong UPowerBattery::timeToEmpty() const
{
    return m_properties.value(QStringLiteral("TimeToEmpty")).toLongLong();
}

qlonglong UPowerBattery::timeToFull() const
{
    return m_properties.value(QStringLiteral("TimeToFull")).toLongLong();
}

Hardel::Battery::Technology UPowerBattery::technology() const
{
    // UPower numbers the chemistries as the library does: 1 Li-ion to 6 NiMH.
    const uint technology = m_properties.value(QStringLiteral("Technology")).toUInt();
    // The range is checked before the cast, so a number above 6 becomes UnknownTechnology instead
    // of an enum value without a name. The cast holds only while the enum keeps UPower's
    // numbering.
    if (technology > Hardel::Battery::NickelMetalHydride)
        return Hardel::Battery::UnknownTechnology;
    return Hardel::Battery::Technology(technology);
}

double UPowerBattery::energy() const
{
    return m_properties.value(QStringLiteral("Energy")).toDouble();
}

double UPowerBattery::energyFull() const
{
    return m_properties.value(QStringLiteral("EnergyFull")).toDouble();
}

double UPowerBattery::energyFullDesign() const
{
    return m_properties.value(QStringLiteral("EnergyFullDesign")).toDouble();
}

double UPowerBattery::energyRate() const
{
    return m_properties.value(QStringLiteral("EnergyRate")).toDouble();
}

double UPowerBattery::voltage() const
{
    return m_properties.value(QStringLiteral("Voltage")).toDouble();
}

double UPowerBattery::temperature() const
{
    return m_properties.value(QStringLiteral("Temperature")).toDouble();
}

QString UPowerBattery::serial() const
{
    return m_properties.value(QStringLiteral("Serial")).toString();
}

qlonglong UPowerBattery::remainingTime() const
{
    // UPower gives a TimeToEmpty of 0 when it has no estimate, so 0 becomes -1 (unknown) too.
    // Discharging with 5400 gives 5400; charging gives -1 whatever TimeToEmpty holds.
    return chargeState() == Hardel::Battery::Discharging && timeToEmpty() > 0 ? timeToEmpty() : -1;
}

QVariantMap UPowerBattery::properties() const
{
    return m_properties;
}

// The record must not be null, as it is written to without a check. Fields whose property is
// absent are left untouched.
void UPowerBattery::applyTo(LinuxDeviceData *data) const
{
    // Tests for the key, not the value, so a 0 or false that UPower really sent is still written.
    auto has = [this](const char *name) { return m_properties.contains(QLatin1String(name)); };
    if (has("IsPresent"))
        data->present = isPresent();
    // The key tested is Type, but type() also reads PowerSupply to decide about kind 2.
    if (has("Type"))
        data->batteryType = type();
    if (has("Percentage"))
        data->chargePercent = chargePercent();
    if (has("Capacity"))
        data->capacity = capacity();
    if (has("IsRechargeable"))
        data->rechargeable = isRechargeable();
    if (has("PowerSupply"))
        data->powerSupply = isPowerSupply();
    if (has("State"))
        data->chargeState = chargeState();
    if (has("TimeToEmpty"))
        data->timeToEmpty = timeToEmpty();
    if (has("TimeToFull"))
        data->timeToFull = timeToFull();
    // remainingTime() is derived rather than a property of its own, so it is written anew when one
    // of the time or state properties is there. This can put -1 over the record's earlier value,
    // for instance while charging.
    if (has("State") || has("TimeToEmpty") || has("TimeToFull"))
        data->remainingTime = remainingTime();
    if (has("Technology"))
        data->technology = technology();
    if (has("Energy"))
        data->energy = energy();
    if (has("EnergyFull"))
        data->energyFull = energyFull();
    if (has("EnergyFullDesign"))
        data->energyFullDesign = energyFullDesign();
    if (has("EnergyRate"))
        data->energyRate = energyRate();
    if (has("Voltage"))
        data->voltage = voltage();
    if (has("Temperature"))
        data->temperature = temperature();
    if (has("Serial"))
        data->serial = serial();
}
}
}
}
