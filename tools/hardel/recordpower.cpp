/*
 * Walks the power supply directory and turns each entry with a type into a device whose parent is
 * the computer. record() chooses by type: batteries and UPSes go through battery(), the others
 * become plain devices on the spot. battery() reads the kernel's integers, works out missing
 * energies, rates and times from related ones, and has millionths() write most of the results as
 * decimal text. Its steps depend on each other: the design voltage must be known before the
 * energies, and the energies and the rate before the times.
 */
#include "recordpower.h"

#include "recordfiles.h"

#include <Hardel/battery.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/private/fakewords.h>

#include <QtCore/QHash>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Fake::FakeWords;

namespace
{
// @p value millionths as a decimal number, without trailing zeros: 12600000 gives "12.6".
QString millionths(qint64 value, int decimals = 6)
{
    // The number of decimals sets the unit: with 1 the value counts tenths, so 253 gives "25.3".
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    const bool negative = value < 0;
    // The lowest qint64 has no positive counterpart, so one is added before the sign is turned and
    // added again as unsigned.
    const quint64 magnitude = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    QString text = QString::number(magnitude / quint64(scale));
    // Padding keeps the place of the digits: for 12050000 the remainder 50000 becomes "050000" and
    // the result "12.05", not "12.5".
    QString fraction = QString::number(magnitude % quint64(scale)).rightJustified(decimals, QLatin1Char('0'));
    // A fraction of zeros only is emptied here, and the point is then left out too: 12000000 gives
    // "12".
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    if (!fraction.isEmpty()) {
        text += QLatin1Char('.') + fraction;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// A missing attribute and a name outside the table both give UnknownTechnology, on which battery()
// leaves out the technology and the rechargeable flag.
Battery::Technology technologyOf(const QString &text)
{
    static const QHash<QString, Battery::Technology> technologies{
        {QStringLiteral("Li-ion"), Battery::LithiumIon},
        {QStringLiteral("Li-poly"), Battery::LithiumPolymer},
        {QStringLiteral("LiFe"), Battery::LithiumIronPhosphate},
        {QStringLiteral("NiCd"), Battery::NickelCadmium},
        {QStringLiteral("NiMH"), Battery::NickelMetalHydride},
    };
    return technologies.value(text, Battery::UnknownTechnology);
}

QString chargeStateWord(const QString &status)
{
    static const QHash<QString, Battery::ChargeState> states{
        {QStringLiteral("Charging"), Battery::Charging},
        {QStringLiteral("Discharging"), Battery::Discharging},
        {QStringLiteral("Full"), Battery::FullyCharged},
        {QStringLiteral("Not charging"), Battery::NoCharge},
    };
    const auto state = states.constFind(status);
    if (state == states.constEnd()) {
        return QString(); // "Unknown" and anything new: leave it to the default
    }
    return FakeWords::word(DeviceInterface::Battery, QStringLiteral("chargeState"), state.value());
}
}

RecordPower::RecordPower(const RecordFiles &files)
    : m_files(files)
{
}

QList<RecordedDevice> RecordPower::record(const QString &computerUdi) const
{
    const QString classDir = QStringLiteral("/sys/class/power_supply");
    if (!m_files.exists(classDir)) {
        m_files.note(QStringLiteral("cannot read %1: no batteries or power supplies recorded").arg(m_files.path(classDir)));
        return {};
    }
    QList<RecordedDevice> devices;
    for (const QString &name : m_files.entries(classDir)) {
        const QString dir = classDir + QLatin1Char('/') + name;
        const QString type = m_files.attribute(dir + QStringLiteral("/type"));
        // Without a type there is no telling whether the entry is a battery, so it is skipped with
        // a note and the others are still recorded.
        if (type.isEmpty()) {
            m_files.note(QStringLiteral("skipping %1: no type in %2").arg(name, m_files.path(dir + QStringLiteral("/type"))));
            continue;
        }
        if (type == QLatin1String("Battery") || type == QLatin1String("UPS")) {
            devices.append(battery(name, dir, type, computerUdi));
            continue;
        }
        RecordedDevice device(QStringLiteral("/org/brunto/hardel/fakehw/power_supply/") + name);
        device.setText(QStringLiteral("parent"), computerUdi);
        device.setText(QStringLiteral("name"), name);
        device.setText(QStringLiteral("powerSupplyType"), type);
        qint64 online = 0;
        // Any value but 0 counts as online. Without the attribute the flag is left out instead of
        // being set to false.
        if (m_files.number(dir + QStringLiteral("/online"), &online)) {
            device.setFlag(QStringLiteral("online"), online != 0);
        }
        devices.append(device);
    }
    return devices;
}

RecordedDevice RecordPower::battery(const QString &name, const QString &dir, const QString &type, const QString &computerUdi) const
{
    // Returns false and leaves the value alone when the attribute is missing or no number. The
    // starting values of -1 below rely on this to mean "unknown".
    auto read = [this, &dir](const char *attribute, qint64 *value) {
        return m_files.number(dir + QLatin1Char('/') + QLatin1String(attribute), value);
    };
    auto text = [this, &dir](const char *attribute) { return m_files.attribute(dir + QLatin1Char('/') + QLatin1String(attribute)); };

    RecordedDevice device(QStringLiteral("/org/brunto/hardel/fakehw/power_supply/") + name);
    device.setText(QStringLiteral("parent"), computerUdi);
    const QString model = text("model_name");
    // The model is for display only. The device's path ends in the directory name, because two
    // batteries can be of the same model.
    device.setText(QStringLiteral("name"), model.isEmpty() ? name : model);
    const QString manufacturer = text("manufacturer");
    if (!manufacturer.isEmpty()) {
        device.setText(QStringLiteral("vendor"), manufacturer);
    }
    device.setText(QStringLiteral("interfaces"), QStringLiteral("Battery"));

    qint64 present = 0;
    if (read("present", &present)) {
        device.setFlag(QStringLiteral("isPresent"), present != 0);
    }
    // A battery whose scope is "Device" powers a peripheral (a mouse, a headset), not the machine.
    const bool peripheral = text("scope") == QLatin1String("Device");
    const QString batteryType = QStringLiteral("batteryType");
    // The type is tested before the scope, so a UPS is always recorded as one. A peripheral's
    // battery gets no battery type at all, only the flag below that it does not supply the
    // machine.
    if (type == QLatin1String("UPS")) {
        device.setText(batteryType, FakeWords::word(DeviceInterface::Battery, batteryType, Battery::UpsBattery));
    } else if (!peripheral) {
        device.setText(batteryType, FakeWords::word(DeviceInterface::Battery, batteryType, Battery::PrimaryBattery));
    }
    device.setFlag(QStringLiteral("isPowerSupply"), !peripheral);

    const QString status = text("status");
    device.setText(QStringLiteral("chargeState"), chargeStateWord(status));

    // Energy figures in µWh, from charges (µAh) at the design voltage where only those exist.
    qint64 voltage = -1;
    const bool hasVoltage = read("voltage_now", &voltage);
    qint64 designVoltage = -1;
    // The present voltage stands in for a missing design voltage. If neither can be read this
    // stays -1, and energy() then converts no charges.
    if (!read("voltage_min_design", &designVoltage)) {
        designVoltage = voltage;
    }
    // Prefers the kernel's own energy figure and otherwise converts the charge: 5000000 µAh at
    // 11100000 µV gives 55500000 µWh, written later as "55.5". On false the value must not be
    // used. Each figure is looked up on its own, so one may be read and another converted.
    auto energy = [&](const char *energyName, const char *chargeName, qint64 *value) {
        if (read(energyName, value)) {
            return true;
        }
        qint64 charge = 0;
        if (designVoltage > 0 && read(chargeName, &charge)) {
            *value = charge * designVoltage / 1000000;
            return true;
        }
        return false;
    };
    qint64 now = 0;
    qint64 full = 0;
    qint64 design = 0;
    const bool hasNow = energy("energy_now", "charge_now", &now);
    const bool hasFull = energy("energy_full", "charge_full", &full);
    const bool hasDesign = energy("energy_full_design", "charge_full_design", &design);

    qint64 percent = 0;
    qint64 levelNow = 0;
    qint64 levelFull = 0;
    // The kernel's percentage comes first. The fallback needs now and full from the same pair, so
    // an energy is never set against a charge: 30000000 of 50000000 µWh gives the levels 30000 and
    // 50000.
    if (read("capacity", &percent)) {
        device.setNumber(QStringLiteral("lastFullLevel"), 100);
        device.setNumber(QStringLiteral("currentLevel"), percent);
    } else if ((read("energy_now", &levelNow) && read("energy_full", &levelFull))
               || (read("charge_now", &levelNow) && read("charge_full", &levelFull))) {
        // In thousandths, so that the percentage's 32-bit arithmetic does not overflow.
        device.setNumber(QStringLiteral("lastFullLevel"), levelFull / 1000);
        device.setNumber(QStringLiteral("currentLevel"), levelNow / 1000);
    }
    // This "capacity" is the full energy as a percentage of the design energy, not the kernel
    // attribute of that name read above, which is the charge level. 45000000 of 50000000 µWh gives
    // 90; a design energy of 0 would divide by zero.
    if (hasFull && hasDesign && design > 0) {
        device.setNumber(QStringLiteral("capacity"), full * 100 / design); // what the battery has kept
    }
    const Battery::Technology technology = technologyOf(text("technology"));
    if (technology != Battery::UnknownTechnology) {
        device.setFlag(QStringLiteral("isRechargeable"), true); // every chemistry the kernel names is
    }
    if (hasNow) {
        device.setText(QStringLiteral("energy"), millionths(now));
    }
    if (hasFull) {
        device.setText(QStringLiteral("energyFull"), millionths(full));
    }
    if (hasDesign) {
        device.setText(QStringLiteral("energyFullDesign"), millionths(design));
    }
    // Drivers disagree on the sign of the rate; its direction is the charge state's.
    qint64 rate = -1;
    qint64 current = 0;
    if (read("power_now", &rate)) {
        rate = qAbs(rate);
    } else if (hasVoltage && read("current_now", &current)) {
        // Uses the voltage of the moment, as the current is one too, and not the design voltage of
        // the energies: -1500000 µA at 12000000 µV gives 18000000 µW, written as "18".
        rate = qAbs(current) * voltage / 1000000;
    }
    // A rate of 0 is a real reading and is written; only the starting -1 means that none was
    // found.
    if (rate >= 0) {
        device.setText(QStringLiteral("energyRate"), millionths(rate));
    }
    if (hasVoltage) {
        device.setText(QStringLiteral("voltage"), millionths(voltage));
    }
    qint64 temperature = 0;
    if (read("temp", &temperature)) {
        device.setText(QStringLiteral("temperature"), millionths(temperature, 1)); // tenths of a degree
    }

    qint64 toEmpty = -1;
    qint64 toFull = -1;
    // The kernel's own time wins, whatever the status. The estimate is energy over rate in
    // seconds: 30000000 µWh at 15000000 µW gives 7200. The rate must be above 0 because it is the
    // divisor.
    if (!read("time_to_empty_now", &toEmpty) && status == QLatin1String("Discharging") && hasNow && rate > 0) {
        toEmpty = now * 3600 / rate;
    }
    // Works on the energy still to be filled: from 30000000 to 50000000 µWh at 20000000 µW takes
    // 3600 seconds. If the present energy exceeds the full one, no time is estimated, as it would
    // be negative.
    if (!read("time_to_full_now", &toFull) && status == QLatin1String("Charging") && hasNow && hasFull && rate > 0 && full >= now) {
        toFull = (full - now) * 3600 / rate;
    }
    if (toEmpty >= 0) {
        device.setNumber(QStringLiteral("timeToEmpty"), toEmpty);
    }
    if (toFull >= 0) {
        device.setNumber(QStringLiteral("timeToFull"), toFull);
    }
    // Written in every case, unlike the two times above. A time to empty that the kernel reports
    // while the battery is not discharging appears in timeToEmpty only, and here the value is -1.
    device.setNumber(QStringLiteral("remainingTime"), status == QLatin1String("Discharging") && toEmpty >= 0 ? toEmpty : -1);
    if (technology != Battery::UnknownTechnology) {
        // Written as the number of the enumerator, whereas the battery type and the charge state
        // are written as words.
        device.setNumber(QStringLiteral("technology"), technology);
    }
    const QString serial = text("serial_number");
    if (!serial.isEmpty()) {
        device.setText(QStringLiteral("serial"), serial);
    }
    return device;
}
