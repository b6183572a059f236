/*
 * Answers battery questions from the properties of the simulated device and caches nothing, so a
 * property changed elsewhere shows up in the next call. Values go through QVariant's conversions:
 * one that does not convert reads as 0, false or an empty string. Battery type and charge state
 * are stored as words and translated through FakeWords, while the technology is stored as a
 * number. Both setters write the property before they emit, so a directly connected slot that
 * reads back sees what the device then holds.
 */
#include <Hardel/private/fakebattery.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakewords.h>

#include <limits>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// The battery's own word tables in FakeWords.
int wordValue(const char *key, const QString &text)
{
    // The key picks the enumeration inside the battery's tables. The result stays a plain int
    // because the callers cast it to different enums.
    return FakeWords::value(Hardel::DeviceInterface::Battery, QLatin1String(key), text);
}
}

FakeBattery::FakeBattery(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeBattery::~FakeBattery() = default;

bool FakeBattery::isPresent() const
{
    return simulatedDevice()->property(QStringLiteral("isPresent")).toBool();
}

Hardel::Battery::BatteryType FakeBattery::type() const
{
    const QString word = simulatedDevice()->property(QStringLiteral("batteryType")).toString();
    return Hardel::Battery::BatteryType(wordValue("batteryType", word));
}

int FakeBattery::chargePercent() const
{
    const int full = simulatedDevice()->property(QStringLiteral("lastFullLevel")).toInt();
    const int current = simulatedDevice()->property(QStringLiteral("currentLevel")).toInt();
    // Keeps the division below away from a zero or negative full level.
    if (full < 1) {
        return 0;
    }
    // Widened so that large levels give the true quotient instead of an overflowed product.
    const qint64 percent = qint64(current) * 100 / full;
    // The quotient is clamped to the range of int, not to 0..100: level 150 of 100 gives 150, and
    // level -5 of 100 gives -5. Level 2147483647 with a full level of 1 gives 214748364700, which
    // is cut to the int maximum.
    if (percent > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (percent < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return int(percent);
}

int FakeBattery::capacity() const
{
    return simulatedDevice()->property(QStringLiteral("capacity")).toInt();
}

bool FakeBattery::isRechargeable() const
{
    return simulatedDevice()->property(QStringLiteral("isRechargeable")).toBool();
}

bool FakeBattery::isPowerSupply() const
{
    return simulatedDevice()->property(QStringLiteral("isPowerSupply")).toBool();
}

Hardel::Battery::ChargeState FakeBattery::chargeState() const
{
    const QString word = simulatedDevice()->property(QStringLiteral("chargeState")).toString();
    return Hardel::Battery::ChargeState(wordValue("chargeState", word));
}

qlonglong FakeBattery::timeToEmpty() const
{
    return simulatedDevice()->property(QStringLiteral("timeToEmpty")).toLongLong();
}

qlonglong FakeBattery::timeToFull() const
{
    return simulatedDevice()->property(QStringLiteral("timeToFull")).toLongLong();
}

void FakeBattery::setChargeState(Hardel::Battery::ChargeState newState)
{
    // A value without a word stores a null string, which reads back as NoCharge.
    const QString word =
        FakeWords::word(Hardel::DeviceInterface::Battery, QStringLiteral("chargeState"), int(newState));
    simulatedDevice()->setProperty(QStringLiteral("chargeState"), QVariant(word));
    // Announced even when a broken device refused the store; readers then see the old state.
    Q_EMIT chargeStateChanged(int(newState), simulatedDevice()->udi());
}

// The signal carries a percentage worked out again from the stored properties, not the level
// passed in: with "lastFullLevel" at 5000, a new level of 2500 announces 50. It is emitted even
// when the percentage stays the same, and carries 0 when the full level is below 1.
void FakeBattery::setChargeLevel(int newLevel)
{
    simulatedDevice()->setProperty(QStringLiteral("currentLevel"), QVariant(newLevel));
    Q_EMIT chargePercentChanged(chargePercent(), simulatedDevice()->udi());
}

Hardel::Battery::Technology FakeBattery::technology() const
{
    // Cast straight from the stored number, without a word table, so text that is not a number
    // ends up as value 0.
    return Hardel::Battery::Technology(simulatedDevice()->property(QStringLiteral("technology")).toInt());
}

double FakeBattery::energy() const
{
    return simulatedDevice()->property(QStringLiteral("energy")).toDouble();
}

double FakeBattery::energyFull() const
{
    return simulatedDevice()->property(QStringLiteral("energyFull")).toDouble();
}

double FakeBattery::energyFullDesign() const
{
    return simulatedDevice()->property(QStringLiteral("energyFullDesign")).toDouble();
}

double FakeBattery::energyRate() const
{
    return simulatedDevice()->property(QStringLiteral("energyRate")).toDouble();
}

double FakeBattery::voltage() const
{
    return simulatedDevice()->property(QStringLiteral("voltage")).toDouble();
}

double FakeBattery::temperature() const
{
    return simulatedDevice()->property(QStringLiteral("temperature")).toDouble();
}

QString FakeBattery::serial() const
{
    return simulatedDevice()->property(QStringLiteral("serial")).toString();
}

qlonglong FakeBattery::remainingTime() const
{
    return simulatedDevice()->property(QStringLiteral("remainingTime")).toLongLong();
}
