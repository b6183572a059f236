#include "simulateddrain.h"

#include <Hardel/Battery>
#include <Hardel/GenericInterface>
#include <Hardel/private/deviceinterface_p.h>
#include <Hardel/private/fakebattery.h>

namespace
{
// A battery announces a change only through the capability object that the frontend Battery
// wraps, so the simulated battery's slots must be invoked on that object. The frontend keeps it
// in its protected record; a member pointer formed through a derived class reads it.
struct WrappedObject : Hardel::DeviceInterface {
    static QObject *of(const Hardel::DeviceInterface *iface)
    {
        Hardel::DeviceInterfacePrivate *Hardel::DeviceInterface::*record = &WrappedObject::d_ptr;
        const Hardel::DeviceInterfacePrivate *d = iface->*record;
        return d ? d->backend() : nullptr;
    }
};
}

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
    m_simulated = battery ? qobject_cast<Hardel::Backends::Fake::FakeBattery *>(WrappedObject::of(battery)) : nullptr;
    // The simulated charge is "currentLevel" out of "lastFullLevel", both from the machine file.
    const Hardel::GenericInterface *properties = m_device.as<Hardel::GenericInterface>();
    m_fullLevel = properties ? properties->property(QStringLiteral("lastFullLevel")).toInt() : 0;
    if (!m_simulated || m_fullLevel < 1) {
        return false;
    }
    m_percent = battery->chargePercent();
    m_timer.start();
    return true;
}

void SimulatedDrain::step()
{
    if (!m_simulated) {
        // The device was unplugged: its simulated battery is gone.
        m_timer.stop();
        Q_EMIT finished();
        return;
    }
    if (!m_charging) {
        if (m_percent > 15) {
            setPercent(qMax(15, m_percent - 10));
            return;
        }
        m_charging = true;
        QMetaObject::invokeMethod(m_simulated, "setChargeState", Q_ARG(Hardel::Battery::ChargeState, Hardel::Battery::Charging));
        return;
    }
    if (m_percent < 100) {
        setPercent(qMin(100, m_percent + 20));
        return;
    }
    QMetaObject::invokeMethod(m_simulated, "setChargeState", Q_ARG(Hardel::Battery::ChargeState, Hardel::Battery::FullyCharged));
    m_timer.stop();
    Q_EMIT finished();
}

void SimulatedDrain::setPercent(int percent)
{
    m_percent = percent;
    QMetaObject::invokeMethod(m_simulated, "setChargeLevel", Q_ARG(int, percent * m_fullLevel / 100));
}
