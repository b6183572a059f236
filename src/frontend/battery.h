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
 * \brief A battery or other power source: presence, kind, charge, energy figures and identity.
 * \headerfile battery.h <Hardel/Battery>
 *
 * Units and ranges of the figures are the backend's; they are passed through unchanged, and
 * chargePercent() is not clamped. The simulated backend, machine files written by
 * `hardel record` and the `hardel` tool use these units:
 *
 * | Figures | Unit |
 * |---|---|
 * | energy(), energyFull(), energyFullDesign() | watt-hours (Wh) |
 * | energyRate() | watts (W) |
 * | voltage() | volts (V) |
 * | temperature() | degrees Celsius (°C) |
 * | timeToEmpty(), timeToFull(), remainingTime() | seconds; `hardel details` adds hours and minutes |
 * | chargePercent(), capacity() | percent |
 *
 * A value the backend cannot give reads as the getter's documented default: note capacity()
 * 100, isPowerSupply() true and remainingTime() -1.
 *
 * Each changing property has a change signal carrying the new value and the device's UDI;
 * connect to them to follow the charge:
 *
 * \snippet watchbattery/main.cpp follow
 *
 * A machine may have several batteries (a laptop's two, a mouse's own); each is its own device.
 * The simulated backend announces only chargePercentChanged() and chargeStateChanged(), when a
 * test driver calls its battery's slots `setChargeLevel(int)` and `setChargeState(ChargeState)`.
 */
class HARDEL_EXPORT Battery : public DeviceInterface
{
    Q_OBJECT
    /// Whether the battery is in its bay. \sa isPresent()
    Q_PROPERTY(bool present READ isPresent NOTIFY presentStateChanged)
    /// What the battery powers. \sa type()
    Q_PROPERTY(BatteryType type READ type CONSTANT)
    /// The charge in percent of the last full charge. \sa chargePercent()
    Q_PROPERTY(int chargePercent READ chargePercent NOTIFY chargePercentChanged)
    /// The capacity the battery has kept, in percent. \sa capacity()
    Q_PROPERTY(int capacity READ capacity NOTIFY capacityChanged)
    /// Whether the battery can be recharged. \sa isRechargeable()
    Q_PROPERTY(bool rechargeable READ isRechargeable CONSTANT)
    /// Whether the battery powers the machine. \sa isPowerSupply()
    Q_PROPERTY(bool powerSupply READ isPowerSupply NOTIFY powerSupplyStateChanged)
    /// Charging, discharging, full or idle. \sa chargeState()
    Q_PROPERTY(ChargeState chargeState READ chargeState NOTIFY chargeStateChanged)
    /// The time until empty (seconds). \sa timeToEmpty()
    Q_PROPERTY(qlonglong timeToEmpty READ timeToEmpty NOTIFY timeToEmptyChanged)
    /// The time until full (seconds). \sa timeToFull()
    Q_PROPERTY(qlonglong timeToFull READ timeToFull NOTIFY timeToFullChanged)
    /// The energy stored now (Wh in the simulated backend). \sa energy()
    Q_PROPERTY(double energy READ energy NOTIFY energyChanged)
    /// The energy stored when last full (Wh). \sa energyFull()
    Q_PROPERTY(double energyFull READ energyFull NOTIFY energyFullChanged)
    /// The energy the battery was designed to store (Wh). \sa energyFullDesign()
    Q_PROPERTY(double energyFullDesign READ energyFullDesign NOTIFY energyFullDesignChanged)
    /// The rate of charge or discharge (W). \sa energyRate()
    Q_PROPERTY(double energyRate READ energyRate NOTIFY energyRateChanged)
    /// The voltage (V). \sa voltage()
    Q_PROPERTY(double voltage READ voltage NOTIFY voltageChanged)
    /// The temperature (°C). \sa temperature()
    Q_PROPERTY(double temperature READ temperature NOTIFY temperatureChanged)
    /// The cell chemistry. \sa technology()
    Q_PROPERTY(Technology technology READ technology CONSTANT)
    /// Always false. \sa isRecalled()
    Q_PROPERTY(bool recalled READ isRecalled)
    /// Always empty. \sa recallVendor()
    Q_PROPERTY(QString recallVendor READ recallVendor)
    /// Always empty. \sa recallUrl()
    Q_PROPERTY(QString recallUrl READ recallUrl)
    /// The serial number. \sa serial()
    Q_PROPERTY(QString serial READ serial CONSTANT)
    /// The time the battery lasts at the current rate (seconds). \sa remainingTime()
    Q_PROPERTY(qlonglong remainingTime READ remainingTime NOTIFY remainingTimeChanged)
    Q_DECLARE_PRIVATE(Battery)

public:
    /// What a battery powers.
    enum BatteryType : int {
        UnknownBattery = 0,       ///< not known; also without a backend
        PdaBattery = 1,           ///< a handheld computer's
        UpsBattery = 2,           ///< an uninterruptible power supply's
        PrimaryBattery = 3,       ///< the machine's own (a laptop battery)
        MouseBattery = 4,         ///< a wireless mouse's
        KeyboardBattery = 5,      ///< a wireless keyboard's
        KeyboardMouseBattery = 6, ///< a combined keyboard and mouse's
        CameraBattery = 7,        ///< a camera's
        PhoneBattery = 8,         ///< a phone's
        MonitorBattery = 9,       ///< a monitor's
        GamingInputBattery = 10,  ///< a game controller's
        BluetoothBattery = 11,    ///< another Bluetooth device's
        TabletBattery = 12        ///< a tablet's or a graphics tablet's
    };
    Q_ENUM(BatteryType)

    /// What the battery's charge is doing.
    enum ChargeState : int {
        NoCharge = 0,     ///< neither charging nor discharging; also without a backend
        Charging = 1,     ///< being charged
        Discharging = 2,  ///< powering something
        FullyCharged = 3  ///< full
    };
    Q_ENUM(ChargeState)

    /// The cell chemistry.
    enum Technology : int {
        UnknownTechnology = 0,    ///< not known; also without a backend
        LithiumIon = 1,           ///< lithium ion
        LithiumPolymer = 2,       ///< lithium polymer
        LithiumIronPhosphate = 3, ///< lithium iron phosphate
        LeadAcid = 4,             ///< lead acid
        NickelCadmium = 5,        ///< nickel cadmium
        NickelMetalHydride = 6    ///< nickel metal hydride
    };
    Q_ENUM(Technology)

    /// Deleted by the device that owns it, never by the caller.
    ~Battery() override;

    /// The DeviceInterface::Type of this class, for Device::as<Battery>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Battery; }

    /// Whether the battery is in its bay; false without a backend.
    bool isPresent() const;
    /// What the battery powers; UnknownBattery without a backend.
    BatteryType type() const;
    /// The charge in percent of the last full charge; 0 without a backend. Not clamped to 0..100.
    int chargePercent() const;
    /// The capacity the battery has kept, as the backend reports it; 100 without a backend.
    int capacity() const;
    /// Whether the battery can be recharged; false without a backend.
    bool isRechargeable() const;
    /// True without a backend: an unknown source is assumed to power the machine.
    bool isPowerSupply() const;
    /// What the charge is doing; NoCharge without a backend.
    ChargeState chargeState() const;
    /// The time until empty at the current rate, in the backend's unit; 0 without a backend.
    qlonglong timeToEmpty() const;
    /// The time until full at the current rate, in the backend's unit; 0 without a backend.
    qlonglong timeToFull() const;
    /// The cell chemistry; UnknownTechnology without a backend.
    Technology technology() const;
    /// The energy stored now; 0.0 without a backend.
    double energy() const;
    /// The energy stored when last full; 0.0 without a backend.
    double energyFull() const;
    /// The energy the battery was designed to store; 0.0 without a backend.
    double energyFullDesign() const;
    /// The rate of charge or discharge; 0.0 without a backend.
    double energyRate() const;
    /// The voltage; 0.0 without a backend.
    double voltage() const;
    /// The temperature; 0.0 without a backend.
    double temperature() const;
    /// No backend reports recalls: always false.
    bool isRecalled() const;
    /// No backend reports recalls: always empty.
    QString recallVendor() const;
    /// No backend reports recalls: always empty.
    QString recallUrl() const;
    /// The serial number; empty without a backend.
    QString serial() const;
    /// The time the battery lasts at the current rate; -1 (unknown) without a backend.
    qlonglong remainingTime() const;

Q_SIGNALS:
    /// The battery was inserted or removed (\p newState is the new isPresent()).
    void presentStateChanged(bool newState, const QString &udi);
    /// The charge changed to \p value percent.
    void chargePercentChanged(int value, const QString &udi);
    /// The capacity changed to \p value.
    void capacityChanged(int value, const QString &udi);
    /// The battery started or stopped powering the machine.
    void powerSupplyStateChanged(bool newState, const QString &udi);
    /**
     * The charge state changed to \p newState, a ChargeState value travelling as an int. Because
     * \p udi has a default, the meta-object also lists the form without it; a connection to that
     * form receives every emission without the UDI.
     */
    void chargeStateChanged(int newState, const QString &udi = QString());
    /// The time until empty changed to \p time.
    void timeToEmptyChanged(qlonglong time, const QString &udi);
    /// The time until full changed to \p time.
    void timeToFullChanged(qlonglong time, const QString &udi);
    /// The stored energy changed to \p energy.
    void energyChanged(double energy, const QString &udi);
    /// The energy when full changed to \p energy.
    void energyFullChanged(double energy, const QString &udi);
    /// The design energy changed to \p energy.
    void energyFullDesignChanged(double energy, const QString &udi);
    /// The rate changed to \p energyRate.
    void energyRateChanged(double energyRate, const QString &udi);
    /// The voltage changed to \p voltage.
    void voltageChanged(double voltage, const QString &udi);
    /// The temperature changed to \p temperature.
    void temperatureChanged(double temperature, const QString &udi);
    /// The remaining time changed to \p time.
    void remainingTimeChanged(qlonglong time, const QString &udi);

private:
    explicit Battery(QObject *backendObject);
    friend class Device;
};
}

#endif
