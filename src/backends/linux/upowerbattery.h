#ifndef HARDEL_BACKENDS_LINUX_UPOWERBATTERY_H
#define HARDEL_BACKENDS_LINUX_UPOWERBATTERY_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers and may change from
// version to version.
//

#include <Hardel/battery.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
struct LinuxDeviceData;

/**
 * One UPower battery object's properties (org.freedesktop.UPower.Device), read in the library's
 * vocabulary. A missing property reads as the Battery interface's default.
 */
class HARDEL_EXPORT UPowerBattery
{
public:
    UPowerBattery();
    explicit UPowerBattery(const QVariantMap &properties);

    bool isValid() const;
    /// The kernel's power-supply name, the last part of UPower's NativePath ("BAT0").
    QString supplyName() const;
    /// The kernel power-supply name that a UPower NativePath (a name or a sysfs path) stands for.
    static QString supplyNameOf(const QString &nativePath);

    bool isPresent() const;
    Hardel::Battery::BatteryType type() const;
    int chargePercent() const;
    int capacity() const;
    bool isRechargeable() const;
    bool isPowerSupply() const;
    Hardel::Battery::ChargeState chargeState() const;
    qlonglong timeToEmpty() const;
    qlonglong timeToFull() const;
    Hardel::Battery::Technology technology() const;
    double energy() const;
    double energyFull() const;
    double energyFullDesign() const;
    double energyRate() const;
    double voltage() const;
    double temperature() const;
    QString serial() const;
    /// The time to empty while discharging, as the kernel reading gives it; -1 otherwise.
    qlonglong remainingTime() const;

    QVariantMap properties() const;

    /// Writes the battery values that UPower gives over a live device's kernel reading; the
    /// values UPower lacks stay the kernel's.
    void applyTo(LinuxDeviceData *data) const;

private:
    QVariantMap m_properties;
};
}
}
}

#endif
