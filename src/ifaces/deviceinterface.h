#ifndef HARDEL_IFACES_DEVICEINTERFACE_H
#define HARDEL_IFACES_DEVICEINTERFACE_H

#include <Hardel/hardel_export.h>

#include <QtCore/QObject>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Common base of the backend capability contracts.
 * \headerfile deviceinterface.h <Hardel/Ifaces/deviceinterface.h>
 *
 * A backend capability class derives from QObject and, virtually, from one or more typed
 * contracts, and lists every contract it implements in Q_INTERFACES: the frontend casts the
 * object by each contract's versioned identifier ("org.brunto.Hardel.Ifaces.Battery/0.3") and
 * wraps it only when the cast succeeds. Operations that a contract lists as protected are
 * signals: the class declares them as real signals, because the frontend interface connects to
 * them by signature.
 *
 * \code
 * class MyBattery : public QObject, public virtual Hardel::Ifaces::Battery
 * {
 *     Q_OBJECT
 *     Q_INTERFACES(Hardel::Ifaces::DeviceInterface Hardel::Ifaces::Battery)
 * public:
 *     int chargePercent() const override;
 *     // ... every other operation of the contract
 * Q_SIGNALS:
 *     void chargePercentChanged(int value, const QString &udi) override;
 *     // ... every other signal of the contract
 * };
 * \endcode
 *
 * The frontend interface deletes the capability object when it is deleted itself, unless the
 * object is destroyed first; a backend may give it a parent, such as its device object. Every
 * getter of the frontend calls the backend at the moment it is asked, so answers may be computed
 * on the spot; objects are used only in the thread that made them.
 */
class HARDEL_EXPORT DeviceInterface
{
public:
    /// Backend capability objects are deleted through their QObject side or through this base.
    virtual ~DeviceInterface();
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::DeviceInterface, "org.brunto.Hardel.Ifaces.DeviceInterface/0.1")

#endif
