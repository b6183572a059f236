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
 * \brief A handle on one device, named by its UDI.
 * \headerfile device.h <Hardel/Device>
 *
 * Handles are cheap to copy: every handle for one UDI in one thread shares one record, so two
 * handles made separately for the same UDI hand out the same typed interfaces. A handle for a
 * UDI that is not present is invalid; its getters answer empty strings and lists. It becomes
 * valid again by itself when a device with that UDI is added, and keeps its udi() throughout.
 *
 * \code
 * for (const Hardel::Device &device : Hardel::Device::listFromQuery(QStringLiteral("IS Battery"))) {
 *     if (const Hardel::Battery *battery = device.as<Hardel::Battery>())
 *         qDebug() << device.displayName() << battery->chargePercent() << "%";
 * }
 * \endcode
 *
 * **Threads.** Every thread that uses the library has its own registry of devices, its own
 * backends and, with the simulated backend, its own copy of the simulated machine. Handles may be
 * copied and destroyed in any thread, but every other call on a handle, and on the typed
 * interfaces it hands out, belongs in the thread that made it. Hot-plug seen by one thread is
 * not seen by another (see DeviceNotifier).
 *
 * **Backends.** Devices come from backends. This build has one, the simulated backend: the
 * environment variable `HARDEL_FAKEHW` names a machine description file, read when a thread
 * first uses the library. Without it there are no devices and every handle is invalid.
 */
class HARDEL_EXPORT Device
{
public:
    /**
     * A handle on the device named \p udi in the calling thread. An empty UDI gives an invalid
     * handle, and so does a UDI that no backend knows (until such a device is added).
     */
    explicit Device(const QString &udi = QString());
    /// Shares the record of \p device.
    Device(const Device &device);
    /// Releases the record. The last handle of a device without typed interfaces frees its backend object.
    ~Device();
    /// Shares the record of \p device.
    Device &operator=(const Device &device);

    /// True while a backend knows the device.
    bool isValid() const;
    /// The UDI the handle was made for, valid or not.
    QString udi() const;
    /// The parent device's UDI; empty for a root device or an invalid handle.
    QString parentUdi() const;
    /// A handle on the parent device; invalid when there is none.
    Device parent() const;
    /// The vendor's name; empty for an invalid handle.
    QString vendor() const;
    /// The product name; empty for an invalid handle.
    QString product() const;
    /// An icon name for the device, from the freedesktop icon naming scheme.
    QString icon() const;
    /// Icon names of emblems to draw over the icon ("emblem-mounted").
    QStringList emblems() const;
    /// A name to show to users; backends that have none of their own answer description().
    QString displayName() const;
    /// A description of the device, as the backend words it; empty for an invalid handle.
    QString description() const;

    /// Whether the device offers the capability \p type; false for an invalid handle.
    bool isDeviceInterface(const DeviceInterface::Type &type) const;
    /**
     * The device's typed interface for \p type, or null when the device is invalid or does not
     * offer it. Cast the result to the class of the type, or use as<T>().
     *
     * The object is made on first use and then shared by every handle of the device. The device
     * owns it: never delete it. It stays valid until the device is removed or its backend object
     * is replaced, also after the handle that asked for it is gone; ask again after a
     * DeviceNotifier::deviceAdded() for the same UDI.
     */
    DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type);
    /// \copydoc asDeviceInterface(const DeviceInterface::Type &)
    const DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type) const;

    /**
     * Typed shorthand for asDeviceInterface(): `device.as<Hardel::Battery>()`.
     * \tparam DevIface a typed interface class, such as Battery or StorageAccess
     * \return the interface, or null when the device does not offer it
     */
    template<class DevIface>
    DevIface *as()
    {
        return qobject_cast<DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }
    /// \copydoc as()
    template<class DevIface>
    const DevIface *as() const
    {
        return qobject_cast<const DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }
    /**
     * Typed shorthand for isDeviceInterface(): `device.is<Hardel::Battery>()`.
     * \tparam DevIface a typed interface class, such as Battery or StorageAccess
     */
    template<class DevIface>
    bool is() const
    {
        return isDeviceInterface(DevIface::deviceInterfaceType());
    }

    /// Every device of every backend of the calling thread, in each backend's order.
    static QList<Device> allDevices();
    /**
     * The devices offering \p type, restricted to the direct children of \p parentUdi when it is
     * not empty.
     */
    static QList<Device> listFromType(const DeviceInterface::Type &type, const QString &parentUdi = QString());
    /**
     * The devices matching \p predicate, restricted to the direct children of \p parentUdi when
     * it is not empty. Backends are asked only for devices of the types the predicate uses. An
     * invalid predicate lists every device.
     */
    static QList<Device> listFromQuery(const Predicate &predicate, const QString &parentUdi = QString());
    /**
     * The devices matching the predicate text \p predicate (see Predicate::fromString()), with
     * \p parentUdi as above. Nothing when the text does not parse; the parser warns.
     */
    static QList<Device> listFromQuery(const QString &predicate, const QString &parentUdi = QString());
    /**
     * The device holding the file or directory \p path: the one whose storage access is mounted
     * at the longest mount path that contains \p path. The path is used as given (neither made
     * absolute nor resolved). Volumes whose usage is not StorageVolume::FileSystem never match,
     * and neither do storage accesses that are not accessible (not mounted), whatever mount path
     * they remember; a mounted one without a mount path counts as mounted at "/".
     * An invalid device, with a warning, when nothing exists at \p path; an invalid device when
     * no mount path contains it.
     */
    static Device storageAccessFromPath(const QString &path);

private:
    /// A handle on @p record, taken from a registry already at hand.
    explicit Device(DevicePrivate *record);

    /// The typed frontend interface of @p type around @p backendObject, or null (one row per type).
    static DeviceInterface *createFrontendInterface(DeviceInterface::Type type, QObject *backendObject);

    QExplicitlySharedDataPointer<DevicePrivate> d;
    friend class DeviceManagerPrivate;
};
}

Q_DECLARE_TYPEINFO(Hardel::Device, Q_MOVABLE_TYPE);

#endif
