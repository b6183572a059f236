#ifndef HARDEL_IFACES_GENERICINTERFACE_H
#define HARDEL_IFACES_GENERICINTERFACE_H

#include <Hardel/hardel_export.h>

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of raw access to a device's backend property table.
 * \headerfile genericinterface.h <Hardel/Ifaces/genericinterface.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.GenericInterface/0.1". Unlike the other capability
 * contracts it has no base. The protected operations are signals of the implementing class,
 * forwarded by Hardel::GenericInterface.
 */
class HARDEL_EXPORT GenericInterface
{
public:
    /// Virtual, for deletion through the contract.
    virtual ~GenericInterface();

    /// The value of \p key, or whatever the backend answers for a key it lacks.
    virtual QVariant property(const QString &key) const = 0;
    /// Every property of the device.
    virtual QMap<QString, QVariant> allProperties() const = 0;
    /// Whether the device has \p key.
    virtual bool propertyExists(const QString &key) const = 0;

protected:
    // Signals, declared as real signals by the implementing class.
    /**
     * Signal: the keys that changed, each with a Hardel::GenericInterface::PropertyChange code.
     * Emit it after storing the new values.
     */
    virtual void propertyChanged(const QMap<QString, int> &changes) = 0;
    /// Signal: the named \p condition of the device was raised, with a \p reason.
    virtual void conditionRaised(const QString &condition, const QString &reason) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::GenericInterface, "org.brunto.Hardel.Ifaces.GenericInterface/0.1")

#endif
