#ifndef HARDEL_IFACES_DEVICE_H
#define HARDEL_IFACES_DEVICE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of a backend device object: one per device and frontend record.
 * \headerfile device.h <Hardel/Ifaces/device.h>
 *
 * It answers the device's identity, which Hardel::Device forwards unchanged, and makes the
 * device's capability objects. The frontend makes one through DeviceManager::makeDeviceObject()
 * for each device it holds a record for, owns it, and deletes it when the device is removed or
 * no handle needs it any more; a backend may also destroy it first.
 */
class HARDEL_EXPORT Device : public QObject
{
    Q_OBJECT

public:
    /// A device object with the QObject parent \p parent (usually none: the frontend owns it).
    explicit Device(QObject *parent = nullptr);
    /// Deletes the object and, through QObject, its children.
    ~Device() override;

    /// The UDI the object was made for; it begins with the manager's DeviceManager::managedPrefix().
    virtual QString udi() const = 0;
    /// The parent device's UDI; empty (the default) for a device without parent.
    virtual QString parentUdi() const;
    /// The vendor's name, shown to users as it is.
    virtual QString vendor() const = 0;
    /// The product name, shown to users as it is.
    virtual QString product() const = 0;
    /// An icon name from the freedesktop icon naming scheme.
    virtual QString icon() const = 0;
    /// Icon names of emblems to draw over the icon.
    virtual QStringList emblems() const = 0;
    /// A user-visible name; the default is description().
    virtual QString displayName() const;
    /// A description of the device, shown to users as it is.
    virtual QString description() const = 0;
    /**
     * Whether the device offers the capability \p type. Device::isDeviceInterface() and interface
     * tests of predicates ask this, without making a capability object.
     */
    virtual bool offersInterface(const Hardel::DeviceInterface::Type &type) const = 0;
    /**
     * A new capability object for \p type answering that type's contract identifier, or null.
     * The frontend wrapper deletes it unless it is destroyed first, so a backend may parent it.
     * The frontend asks again only when its wrapper for the type is gone.
     */
    virtual QObject *makeInterfaceObject(const Hardel::DeviceInterface::Type &type) = 0;

    /// "/org/brunto/hardel/Device_" followed by the UDI with every byte but [A-Za-z0-9] as _XX.
    QString objectPath() const;
};
}
}

#endif
