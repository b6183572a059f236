#ifndef HARDEL_DEVICE_H
#define HARDEL_DEVICE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QExplicitlySharedDataPointer>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Hardel
{
class DevicePrivate;
class Predicate;

/**
 * A handle on one device, named by its UDI.
 *
 * Handles are cheap to copy: every handle for one UDI in one thread shares one record. A handle
 * for a UDI that is not present is invalid, and becomes valid again by itself when a device
 * with that UDI is added. Handles belong to the thread that made them.
 */
class HARDEL_EXPORT Device
{
public:
    /// A handle on the device named @p udi in the calling thread; an empty UDI gives an invalid handle.
    explicit Device(const QString &udi = QString());
    Device(const Device &device);
    ~Device();
    Device &operator=(const Device &device);

    /// True while a backend knows the device.
    bool isValid() const;
    /// The UDI the handle was made for, valid or not.
    QString udi() const;
    /// The parent device's UDI; empty for a root device or an invalid handle.
    QString parentUdi() const;
    /// A handle on the parent device; invalid when there is none.
    Device parent() const;
    QString vendor() const;
    QString product() const;
    /// An icon name for the device, from the freedesktop icon naming scheme.
    QString icon() const;
    /// Icon names of emblems to draw over the icon ("emblem-mounted").
    QStringList emblems() const;
    QString displayName() const;
    QString description() const;

    /// Whether the device offers the capability @p type.
    bool isDeviceInterface(const DeviceInterface::Type &type) const;
    /**
     * The device's typed interface for @p type, or null. The device owns the object; it stays
     * valid until the device is removed or its backend object is replaced.
     */
    DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type);
    const DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type) const;

    /// Typed shorthand: `device.as<Hardel::Battery>()`.
    template<class DevIface>
    DevIface *as()
    {
        return qobject_cast<DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }
    template<class DevIface>
    const DevIface *as() const
    {
        return qobject_cast<const DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }
    /// Typed shorthand: `device.is<Hardel::Battery>()`.
    template<class DevIface>
    bool is() const
    {
        return isDeviceInterface(DevIface::deviceInterfaceType());
    }

    /// Every device of every backend of the calling thread.
    static QList<Device> allDevices();
    /// The devices offering @p type, restricted to children of @p parentUdi when it is not empty.
    static QList<Device> listFromType(const DeviceInterface::Type &type, const QString &parentUdi = QString());
    /// The devices matching @p predicate; an invalid predicate lists every device.
    static QList<Device> listFromQuery(const Predicate &predicate, const QString &parentUdi = QString());
    /// The devices matching the predicate text @p predicate; nothing when the text does not parse.
    static QList<Device> listFromQuery(const QString &predicate, const QString &parentUdi = QString());
    /// The device whose storage access is mounted at the longest mount path holding @p path.
    static Device storageAccessFromPath(const QString &path);

private:
    /// The typed frontend interface of @p type around @p backendObject, or null (one row per type).
    static DeviceInterface *createFrontendInterface(DeviceInterface::Type type, QObject *backendObject);

    QExplicitlySharedDataPointer<DevicePrivate> d;
    friend class DeviceManagerPrivate;
};
}

Q_DECLARE_TYPEINFO(Hardel::Device, Q_MOVABLE_TYPE);

#endif
