#ifndef HARDEL_IFACES_SHAREDDEVICES_H
#define HARDEL_IFACES_SHAREDDEVICES_H

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Hardel
{
namespace Ifaces
{
class Device;

/**
 * \brief Optional contract of a backend manager: a device object of its own that answers for
 * every device object it would make.
 * \headerfile shareddevices.h <Hardel/Ifaces/shareddevices.h>
 *
 * A listing's records make their backend objects on the first question; reading a name or
 * asking for an interface type of every device would then make a device object per device. A
 * manager whose device objects for one UDI all give the same answers, because they share one
 * state (the simulated backend's copies of its table's devices), implements this besides
 * Ifaces::DeviceManager and names it in Q_INTERFACES; the frontend then asks the shared object
 * until a record needs one of its own (for its interfaces or signals).
 */
class HARDEL_EXPORT SharedDevices
{
public:
    virtual ~SharedDevices();

    /**
     * The manager's own object for @p udi, whose const Ifaces::Device operations answer as
     * those of any object makeDeviceObject(udi) would give now; null when it would give none.
     * The manager keeps it, as long as sharedDevicesVersion() stays the same.
     */
    virtual const Device *sharedDevice(const QString &udi) const = 0;
    /**
     * A number that changes whenever the manager adds, removes or replaces an object it
     * shares: what sharedDevice() gave before stays valid, and right, while it does not. The
     * frontend reads it before every answer it takes from a shared object, so it is a field
     * that the manager changes through sharedDevicesChanged().
     */
    quint64 sharedDevicesVersion() const { return m_sharedDevicesVersion; }

protected:
    /// To be called whenever an object sharedDevice() gave may no longer be given.
    void sharedDevicesChanged() { ++m_sharedDevicesVersion; }

private:
    quint64 m_sharedDevicesVersion = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::SharedDevices, "org.brunto.Hardel.Ifaces.SharedDevices/0.1")

#endif
