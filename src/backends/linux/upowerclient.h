#ifndef HARDEL_BACKENDS_LINUX_UPOWERCLIENT_H
#define HARDEL_BACKENDS_LINUX_UPOWERCLIENT_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers and may change from
// version to version.
//

#include <Hardel/hardel_export.h>
#include <Hardel/private/upowerbattery.h>

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>

class QDBusMessage;

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class DBusService;

/**
 * UPower's batteries, kept current by the service's own pushes: the device list from
 * EnumerateDevices, each device's properties from GetAll, then DeviceAdded, DeviceRemoved and
 * PropertiesChanged; nothing is polled. Batteries are keyed by their kernel power-supply name
 * (UPowerBattery::supplyName()), so that the live backend finds the UPower object of a
 * /sys/class/power_supply entry. Line-power devices and UPower's composite display device are
 * left out. When UPower leaves the bus every battery is removed; when it comes back they are
 * read again.
 */
class HARDEL_EXPORT UPowerClient : public QObject
{
    Q_OBJECT

public:
    explicit UPowerClient(const QDBusConnection &bus, QObject *parent = nullptr);
    ~UPowerClient() override;

    /// UPower is on the bus and its batteries have been read once.
    bool isReady() const;
    /// The supply names of the known batteries, sorted.
    QStringList supplyNames() const;
    /// The battery of a supply name; invalid when UPower does not know it.
    UPowerBattery battery(const QString &supplyName) const;

Q_SIGNALS:
    /// The first reading after UPower appeared is complete.
    void ready();
    /// A battery appeared or some of its properties changed; the new values are readable.
    void batteryChanged(const QString &supplyName, const QStringList &changedProperties);
    /// A battery is gone (removed by UPower, or UPower left the bus).
    void batteryRemoved(const QString &supplyName);

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage &message);
    void onDeviceAdded(const QDBusMessage &message);
    void onDeviceRemoved(const QDBusMessage &message);

private:
    void enumerate();
    void readDevice(const QString &objectPath, bool firstReading);
    void forget(const QString &objectPath);
    void clear();

    DBusService *m_service;
    quint64 m_generation = 0; // answers of an earlier UPower instance are dropped
    int m_unread = 0;
    bool m_ready = false;
    QHash<QString, QVariantMap> m_byPath;      // object path -> properties
    QHash<QString, QString> m_pathBySupply;    // supply name -> object path
};
}
}
}

#endif
