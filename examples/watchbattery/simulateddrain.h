#ifndef WATCHBATTERY_SIMULATEDDRAIN_H
#define WATCHBATTERY_SIMULATEDDRAIN_H

#include <Hardel/Device>
#include <Hardel/SimulatedMachine>

#include <QtCore/QObject>
#include <QtCore/QTimer>

// Plays the part of the hardware for a simulated battery: lowers its charge step by step to 15 %,
// plugs the charger in and charges it to full, through Hardel::SimulatedMachine. Only the
// simulated backend can be driven like this; it is what a test of a battery-aware application does.
class SimulatedDrain : public QObject
{
    Q_OBJECT

public:
    SimulatedDrain(const Hardel::Device &battery, int intervalMs, QObject *parent = nullptr);

    // False when the device is not a battery of the simulated backend.
    bool start();

Q_SIGNALS:
    void finished();

private:
    void step();
    void setPercent(int percent);

    Hardel::Device m_device;
    Hardel::SimulatedMachine m_machine;
    QTimer m_timer;
    int m_fullLevel = 0;
    int m_percent = 0;
    bool m_charging = false;
};

#endif
