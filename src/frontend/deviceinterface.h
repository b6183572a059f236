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
 * \brief Base class of the typed device interfaces (Battery, StorageAccess, ...).
 * \headerfile deviceinterface.h <Hardel/DeviceInterface>
 *
 * A typed interface is a thin proxy around a backend capability object: every getter asks the
 * backend at the moment of the call, nothing is cached, and the change signals are the
 * backend's own, forwarded unchanged with the device's UDI as their last argument. When the
 * backend object is gone, isValid() is false, every getter answers its documented default and
 * every action answers false.
 *
 * A typed interface is created and owned by the device it belongs to: obtain one with
 * Device::asDeviceInterface() or Device::as<T>(), and never delete it. It stays valid until the
 * device is removed or its backend object is replaced (DeviceNotifier::deviceRemoved() is sent
 * after it is gone).
 *
 * Properties, enumerations and signals are declared to the meta-object system, so predicates
 * (`Battery.chargePercent == 50`) and QML read them by name.
 */
class HARDEL_EXPORT DeviceInterface : public QObject
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(DeviceInterface)

public:
    /**
     * The capability types. The keys are the interface names that predicates, machine
     * description files and QML use ("IS StorageAccess", `interfaces` property, Devices.device()).
     * The values 11 and 13 name no type.
     */
    enum Type : int {
        Unknown = 0,              ///< no capability; never offered
        GenericInterface = 1,     ///< raw backend properties, see Hardel::GenericInterface
        Processor = 2,            ///< see Hardel::Processor
        Block = 3,                ///< a block device node, see Hardel::Block
        StorageAccess = 4,        ///< mounting, see Hardel::StorageAccess
        StorageDrive = 5,         ///< a physical drive, see Hardel::StorageDrive
        OpticalDrive = 6,         ///< see Hardel::OpticalDrive
        StorageVolume = 7,        ///< a partition or file system, see Hardel::StorageVolume
        OpticalDisc = 8,          ///< see Hardel::OpticalDisc
        Camera = 9,               ///< see Hardel::Camera
        PortableMediaPlayer = 10, ///< see Hardel::PortableMediaPlayer
        Battery = 12,             ///< see Hardel::Battery
        NetworkShare = 14,        ///< see Hardel::NetworkShare
        Last = 0xffff             ///< above every type; not a capability
    };
    Q_ENUM(Type)

    /// Deletes the backend capability object if it still exists. Only the owning device deletes interfaces.
    ~DeviceInterface() override;

    /// True while the backend capability object is alive.
    bool isValid() const;

    /// The key of \p type ("Battery"), or an empty string for a value without a key.
    static QString typeToString(Type type);
    /**
     * The type named by the exact key \p type ("Battery"), or `Type(-1)` when no key matches;
     * letter case and blanks count.
     */
    static Type stringToType(const QString &type);
    /**
     * The translated, human-readable name of \p type ("Storage Drive"); empty for Last and for
     * values without a key.
     */
    static QString typeDescription(Type type);

protected:
    /// For the typed interfaces: takes ownership of \p dd and wraps \p backendObject.
    DeviceInterface(DeviceInterfacePrivate &dd, QObject *backendObject);

    /// The private record, shared with the typed interfaces' own records.
    DeviceInterfacePrivate *d_ptr;

private:
    friend class Device;
    friend class DevicePrivate;
};
}

#endif
