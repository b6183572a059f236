#ifndef HARDEL_IFACES_DEVICEMANAGER_H
#define HARDEL_IFACES_DEVICEMANAGER_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of a backend manager: one object per backend and thread.
 * \headerfile devicemanager.h <Hardel/Ifaces/devicemanager.h>
 *
 * It knows which UDIs exist, answers listing queries, makes backend device objects and
 * announces hot-plug. Every thread that uses the library makes its own managers when it first
 * does, and deletes them when it ends; a manager and everything it makes are used only in that
 * thread, so a manager needs no locks. The frontend recognises managers by inheritance from
 * this class and device objects by inheritance from Ifaces::Device.
 *
 * Announce a device with deviceAdded() once makeDeviceObject() succeeds for it, and its removal
 * with deviceRemoved(); the frontend updates its records before it re-announces both through
 * Hardel::DeviceNotifier.
 */
class HARDEL_EXPORT DeviceManager : public QObject
{
    Q_OBJECT

public:
    /// A manager with the QObject parent \p parent (usually none: the frontend owns it).
    explicit DeviceManager(QObject *parent = nullptr);
    /// The frontend deletes its managers last, after every device record of the thread.
    ~DeviceManager() override;

    /**
     * The leading part shared by every UDI of this backend. The frontend hands a UDI to the first
     * manager whose prefix it starts with (case-sensitive); an empty prefix claims every UDI.
     */
    virtual QString managedPrefix() const = 0;
    /// The capability types that devices of this backend can offer; listings skip the others.
    virtual QSet<Hardel::DeviceInterface::Type> offeredTypes() const = 0;
    /// The UDIs of all devices the backend currently knows; Device::allDevices() keeps this order.
    virtual QStringList allUdis() const = 0;
    /**
     * The UDIs of the devices whose parent is @p parentUdi (all devices when it is empty),
     * restricted to those offering @p type unless it is DeviceInterface::Unknown.
     */
    virtual QStringList selectUdis(const QString &parentUdi, Hardel::DeviceInterface::Type type) const = 0;
    /**
     * A new backend device object for \p udi, deriving from Ifaces::Device and owned by the
     * caller, or null when the backend does not know the UDI. Each call makes a new object;
     * an object of another class is deleted and the device counts as absent.
     */
    virtual QObject *makeDeviceObject(const QString &udi) = 0;

Q_SIGNALS:
    /// Emitted once makeDeviceObject(udi) succeeds.
    void deviceAdded(const QString &udi);
    /// Emitted when the device is gone.
    void deviceRemoved(const QString &udi);
};
}
}

#endif
