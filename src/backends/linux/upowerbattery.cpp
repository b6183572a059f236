#include "upowerbattery.h"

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
    switch (kind) {
    case 2:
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
    return !m_properties.isEmpty();
}

QString UPowerBattery::supplyNameOf(const QString &nativePath)
{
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
    switch (chargeState()) {
    case Hardel::Battery::Discharging:
        return timeToEmpty();
    case Hardel::Battery::Charging:
        return timeToFull();
    default:
        return 0;
    }
}

QVariantMap UPowerBattery::properties() const
{
    return m_properties;
}
}
}
}
