#ifndef HARDEL_BACKENDS_FAKE_FAKEBATTERY_H
#define HARDEL_BACKENDS_FAKE_FAKEBATTERY_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/battery.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * A simulated battery: every answer is read from its device's properties when asked. The slots
 * setChargeState() and setChargeLevel() change the device and announce the change; only
 * chargeStateChanged and chargePercentChanged are ever emitted.
 */
class HARDEL_EXPORT FakeBattery : public FakeDeviceInterface, public virtual Hardel::Ifaces::Battery
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Battery)

public:
    explicit FakeBattery(FakeDevice *device);
    ~FakeBattery() override;

public Q_SLOTS:
    bool isPresent() const override;
    Hardel::Battery::BatteryType type() const override;
    /// "currentLevel" * 100 / "lastFullLevel", truncated; 0 when the full level is below 1.
    int chargePercent() const override;
    int capacity() const override;
    bool isRechargeable() const override;
    bool isPowerSupply() const override;
    Hardel::Battery::ChargeState chargeState() const override;
    qlonglong timeToEmpty() const override;
    qlonglong timeToFull() const override;
    /// Stores the state's word under "chargeState", then emits chargeStateChanged.
    void setChargeState(Hardel::Battery::ChargeState newState);
    /// Stores @p newLevel under "currentLevel", then emits chargePercentChanged with the percentage.
    void setChargeLevel(int newLevel);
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
};
}
}
}

#endif
