#ifndef HARDEL_DEVICEINTERFACE_H
#define HARDEL_DEVICEINTERFACE_H

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>

namespace Hardel
{
class Device;
class DevicePrivate;
class DeviceInterfacePrivate;

/**
 * Base class of the typed device interfaces (Battery, StorageAccess, ...).
 *
 * A typed interface is a thin proxy around a backend capability object. It is created and
 * owned by the device it belongs to: obtain one with Device::asDeviceInterface() or
 * Device::as<T>() and never delete it. It stays valid until the device is removed.
 */
class HARDEL_EXPORT DeviceInterface : public QObject
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(DeviceInterface)

public:
    /// The capability types. The keys are the interface names of predicates, machine files and QML.
    enum Type : int {
        Unknown = 0,
        GenericInterface = 1,
        Processor = 2,
        Block = 3,
        StorageAccess = 4,
        StorageDrive = 5,
        OpticalDrive = 6,
        StorageVolume = 7,
        OpticalDisc = 8,
        Camera = 9,
        PortableMediaPlayer = 10,
        Battery = 12,
        NetworkShare = 14,
        Last = 0xffff
    };
    Q_ENUM(Type)

    ~DeviceInterface() override;

    /// True while the backend capability object is alive.
    bool isValid() const;

    /// The key of @p type ("Battery"), or an empty string for a value without a key.
    static QString typeToString(Type type);
    /// The type named by the exact key @p type, or Type(-1) when no key matches.
    static Type stringToType(const QString &type);
    /// The translated, human-readable name of @p type ("Storage Drive").
    static QString typeDescription(Type type);

protected:
    DeviceInterface(DeviceInterfacePrivate &dd, QObject *backendObject);

    DeviceInterfacePrivate *d_ptr;

private:
    friend class Device;
    friend class DevicePrivate;
};
}

#endif
