#ifndef HARDEL_BATTERY_H
#define HARDEL_BATTERY_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
class BatteryPrivate;
class Device;

/**
 * A battery or other power source: presence, kind, charge, energy figures and identity.
 *
 * Units and ranges of the figures are the backend's; they are passed through unchanged. A value
 * the backend cannot give reads as the getter's documented default.
 */
class HARDEL_EXPORT Battery : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(bool present READ isPresent NOTIFY presentStateChanged)
    Q_PROPERTY(BatteryType type READ type CONSTANT)
    Q_PROPERTY(int chargePercent READ chargePercent NOTIFY chargePercentChanged)
    Q_PROPERTY(int capacity READ capacity NOTIFY capacityChanged)
    Q_PROPERTY(bool rechargeable READ isRechargeable CONSTANT)
    Q_PROPERTY(bool powerSupply READ isPowerSupply NOTIFY powerSupplyStateChanged)
    Q_PROPERTY(ChargeState chargeState READ chargeState NOTIFY chargeStateChanged)
    Q_PROPERTY(qlonglong timeToEmpty READ timeToEmpty NOTIFY timeToEmptyChanged)
    Q_PROPERTY(qlonglong timeToFull READ timeToFull NOTIFY timeToFullChanged)
    Q_PROPERTY(double energy READ energy NOTIFY energyChanged)
    Q_PROPERTY(double energyFull READ energyFull NOTIFY energyFullChanged)
    Q_PROPERTY(double energyFullDesign READ energyFullDesign NOTIFY energyFullDesignChanged)
    Q_PROPERTY(double energyRate READ energyRate NOTIFY energyRateChanged)
    Q_PROPERTY(double voltage READ voltage NOTIFY voltageChanged)
    Q_PROPERTY(double temperature READ temperature NOTIFY temperatureChanged)
    Q_PROPERTY(Technology technology READ technology CONSTANT)
    Q_PROPERTY(bool recalled READ isRecalled)
    Q_PROPERTY(QString recallVendor READ recallVendor)
    Q_PROPERTY(QString recallUrl READ recallUrl)
    Q_PROPERTY(QString serial READ serial CONSTANT)
    Q_PROPERTY(qlonglong remainingTime READ remainingTime NOTIFY remainingTimeChanged)
    Q_DECLARE_PRIVATE(Battery)

public:
    enum BatteryType : int {
        UnknownBattery = 0,
        PdaBattery = 1,
        UpsBattery = 2,
        PrimaryBattery = 3,
        MouseBattery = 4,
        KeyboardBattery = 5,
        KeyboardMouseBattery = 6,
        CameraBattery = 7,
        PhoneBattery = 8,
        MonitorBattery = 9,
        GamingInputBattery = 10,
        BluetoothBattery = 11,
        TabletBattery = 12
    };
    Q_ENUM(BatteryType)

    enum ChargeState : int {
        NoCharge = 0,
        Charging = 1,
        Discharging = 2,
        FullyCharged = 3
    };
    Q_ENUM(ChargeState)

    enum Technology : int {
        UnknownTechnology = 0,
        LithiumIon = 1,
        LithiumPolymer = 2,
        LithiumIronPhosphate = 3,
        LeadAcid = 4,
        NickelCadmium = 5,
        NickelMetalHydride = 6
    };
    Q_ENUM(Technology)

    ~Battery() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Battery; }

    /// False without a backend.
    bool isPresent() const;
    BatteryType type() const;
    /// 0 without a backend; not clamped to 0..100.
    int chargePercent() const;
    /// The capacity the battery has kept, as the backend reports it; 100 without a backend.
    int capacity() const;
    bool isRechargeable() const;
    /// True without a backend: an unknown source is assumed to power the machine.
    bool isPowerSupply() const;
    ChargeState chargeState() const;
    qlonglong timeToEmpty() const;
    qlonglong timeToFull() const;
    Technology technology() const;
    double energy() const;
    double energyFull() const;
    double energyFullDesign() const;
    double energyRate() const;
    double voltage() const;
    double temperature() const;
    /// No backend reports recalls: always false.
    bool isRecalled() const;
    /// Always empty.
    QString recallVendor() const;
    /// Always empty.
    QString recallUrl() const;
    QString serial() const;
    /// -1 (unknown) without a backend.
    qlonglong remainingTime() const;

Q_SIGNALS:
    void presentStateChanged(bool newState, const QString &udi);
    void chargePercentChanged(int value, const QString &udi);
    void capacityChanged(int value, const QString &udi);
    void powerSupplyStateChanged(bool newState, const QString &udi);
    /// The new state travels as an int (a ChargeState value).
    void chargeStateChanged(int newState, const QString &udi = QString());
    void timeToEmptyChanged(qlonglong time, const QString &udi);
    void timeToFullChanged(qlonglong time, const QString &udi);
    void energyChanged(double energy, const QString &udi);
    void energyFullChanged(double energy, const QString &udi);
    void energyFullDesignChanged(double energy, const QString &udi);
    void energyRateChanged(double energyRate, const QString &udi);
    void voltageChanged(double voltage, const QString &udi);
    void temperatureChanged(double temperature, const QString &udi);
    void remainingTimeChanged(qlonglong time, const QString &udi);

private:
    explicit Battery(QObject *backendObject);
    friend class Device;
};
}

#endif
