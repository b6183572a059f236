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
 * Raw access to a device's backend property table. Unlike the other capability contracts it
 * has no base. A backend class also declares the signals
 * `propertyChanged(const QMap<QString,int> &changes)` and
 * `conditionRaised(const QString &condition, const QString &reason)`.
 */
class HARDEL_EXPORT GenericInterface
{
public:
    virtual ~GenericInterface();

    virtual QVariant property(const QString &key) const = 0;
    virtual QMap<QString, QVariant> allProperties() const = 0;
    virtual bool propertyExists(const QString &key) const = 0;

protected:
    // Signals, declared as real signals by the implementing class.
    virtual void propertyChanged(const QMap<QString, int> &changes) = 0;
    virtual void conditionRaised(const QString &condition, const QString &reason) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::GenericInterface, "org.brunto.Hardel.Ifaces.GenericInterface/0.1")

#endif
