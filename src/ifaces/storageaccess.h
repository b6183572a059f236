#ifndef HARDEL_IFACES_STORAGEACCESS_H
#define HARDEL_IFACES_STORAGEACCESS_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/errortype.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Hardel
{
namespace Ifaces
{
/**
 * Contract of making a volume accessible (mounting and unmounting it). The implementing class
 * declares the protected operations below as real signals; the frontend connects to them by
 * signature, so the error argument is spelled Hardel::ErrorType.
 */
class HARDEL_EXPORT StorageAccess : virtual public DeviceInterface
{
public:
    ~StorageAccess() override;

    virtual bool isAccessible() const = 0;
    /// The mount path; empty while not mounted.
    virtual QString filePath() const = 0;
    virtual bool isIgnored() const = 0;
    virtual bool isEncrypted() const = 0;
    virtual bool setup() = 0;
    virtual bool teardown() = 0;

protected:
    // Signals.
    virtual void accessibilityChanged(bool accessible, const QString &udi) = 0;
    virtual void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) = 0;
    virtual void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) = 0;
    virtual void setupRequested(const QString &udi) = 0;
    virtual void teardownRequested(const QString &udi) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::StorageAccess, "org.brunto.Hardel.Ifaces.StorageAccess/0.1")

#endif
