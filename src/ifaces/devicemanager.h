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
 * Contract of a backend manager: one object per backend and thread. It knows which UDIs exist,
 * answers listing queries, makes backend device objects and announces hot-plug.
 */
class HARDEL_EXPORT DeviceManager : public QObject
{
    Q_OBJECT

public:
    explicit DeviceManager(QObject *parent = nullptr);
    ~DeviceManager() override;

    /// The leading part shared by every UDI of this backend; the frontend routes UDIs by it.
    virtual QString managedPrefix() const = 0;
    /// The capability types that devices of this backend can offer.
    virtual QSet<Hardel::DeviceInterface::Type> offeredTypes() const = 0;
    /// The UDIs of all devices the backend currently knows.
    virtual QStringList allUdis() const = 0;
    /**
     * The UDIs of the devices whose parent is @p parentUdi (all devices when it is empty),
     * restricted to those offering @p type unless it is DeviceInterface::Unknown.
     */
    virtual QStringList selectUdis(const QString &parentUdi, Hardel::DeviceInterface::Type type) const = 0;
    /// A new backend device object (deriving from Ifaces::Device) owned by the caller, or null.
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
