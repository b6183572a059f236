/*
 * Plays a battery's discharge and recharge on the simulated machine, one timer tick at a time.
 * start() checks the device and reads its full level and percentage; step() then changes either
 * the charge or the charge state, until the battery is full or the device is gone, and emits
 * finished().
 */
#include "simulateddrain.h"

#include <Hardel/Battery>
#include <Hardel/GenericInterface>

SimulatedDrain::SimulatedDrain(const Hardel::Device &battery, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_device(battery)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SimulatedDrain::step);
}

bool SimulatedDrain::start()
{
    const Hardel::Battery *battery = m_device.as<Hardel::Battery>();
    // The simulated charge is "currentLevel" out of "lastFullLevel", both from the machine file.
    const Hardel::GenericInterface *properties = m_device.as<Hardel::GenericInterface>();
    m_fullLevel = properties ? properties->property(QStringLiteral("lastFullLevel")).toInt() : 0;
    if (!battery || !m_machine.isPresent(m_device.udi()) || m_fullLevel < 1) {
        return false;
    }
    m_percent = battery->chargePercent();
    m_timer.start();
    return true;
}

void SimulatedDrain::step()
{
    if (!m_machine.isPresent(m_device.udi())) {
        // The device was unplugged: its simulated battery is gone.
        m_timer.stop();
        Q_EMIT finished();
        return;
    }
    if (!m_charging) {
        // From 50 the ticks give 40, 30, 20 and 15; the next one only switches to charging, and
        // then come 35, 55, 75, 95 and 100.
        if (m_percent > 15) {
            setPercent(qMax(15, m_percent - 10));
            return;
        }
        m_charging = true;
        m_machine.setChargeState(m_device.udi(), Hardel::Battery::Charging);
        return;
    }
    if (m_percent < 100) {
        setPercent(qMin(100, m_percent + 20));
        return;
    }
    m_machine.setChargeState(m_device.udi(), Hardel::Battery::FullyCharged);
    m_timer.stop();
    Q_EMIT finished();
}

void SimulatedDrain::setPercent(int percent)
{
    m_percent = percent;
    // Integer division drops the fraction: 15 percent of a full level of 50 is set as 7. The next
    // step counts on from m_percent, so the rounding does not add up.
    m_machine.setChargeLevel(m_device.udi(), percent * m_fullLevel / 100);
}
