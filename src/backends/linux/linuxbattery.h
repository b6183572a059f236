#ifndef HARDEL_BACKENDS_LINUX_LINUXBATTERY_H
#define HARDEL_BACKENDS_LINUX_LINUXBATTERY_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/battery.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>
#include <Hardel/private/linuxdevicerecord_p.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A battery of the power-supply class, with the kernel's values (energies in Wh, rate in W,
 * voltage in V, temperature in degrees Celsius, times in seconds; times computed from energy
 * and rate when the kernel gives none). The kernel does not announce every change of charge, so
 * while a battery interface is alive the manager reads the values again every
 * LinuxManager::defaultPowerSupplyInterval ms; each value that changed is announced.
 */
class HARDEL_EXPORT LinuxBattery : public LinuxDeviceInterface, public virtual Hardel::Ifaces::Battery
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Battery)

public:
    explicit LinuxBattery(LinuxDevice *device);
    ~LinuxBattery() override;

    bool isPresent() const override;
    Hardel::Battery::BatteryType type() const override;
    int chargePercent() const override;
    int capacity() const override;
    bool isRechargeable() const override;
    bool isPowerSupply() const override;
    Hardel::Battery::ChargeState chargeState() const override;
    qlonglong timeToEmpty() const override;
    qlonglong timeToFull() const override;
    Hardel::Battery::Technology technology() const override;
    double energy() const override;
    double energyFull() const override;
    double energyFullDesign() const override;
    double energyRate() const override;
    double voltage() const override;
    double temperature() const override;
    QString serial() const override;
    qlonglong remainingTime() const override;

Q_SIGNALS:
    void presentStateChanged(bool newState, const QString &udi) override;
    void chargePercentChanged(int value, const QString &udi) override;
    void capacityChanged(int value, const QString &udi) override;
    void powerSupplyStateChanged(bool newState, const QString &udi) override;
    void chargeStateChanged(int newState, const QString &udi) override;
    void timeToEmptyChanged(qlonglong time, const QString &udi) override;
    void timeToFullChanged(qlonglong time, const QString &udi) override;
    void energyChanged(double energy, const QString &udi) override;
    void energyFullChanged(double energyFull, const QString &udi) override;
    void energyFullDesignChanged(double energyFullDesign, const QString &udi) override;
    void energyRateChanged(double energyRate, const QString &udi) override;
    void voltageChanged(double voltage, const QString &udi) override;
    void temperatureChanged(double temperature, const QString &udi) override;
    void remainingTimeChanged(qlonglong time, const QString &udi) override;

private:
    void announceChanges();

    LinuxDeviceData m_last; ///< the values last announced
};
}
}
}

#endif
