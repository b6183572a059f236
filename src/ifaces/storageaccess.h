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
 * \brief Contract of making a volume accessible (mounting and unmounting it).
 * \headerfile storageaccess.h <Hardel/Ifaces/storageaccess.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.StorageAccess/0.1". The implementing class declares the
 * protected operations below as real signals; the frontend connects to them by signature, so
 * the error argument is spelled Hardel::ErrorType. Change the state before announcing it:
 * when accessibilityChanged() or setupDone() arrives, isAccessible() must already answer the
 * new state.
 */
class HARDEL_EXPORT StorageAccess : virtual public DeviceInterface
{
public:
    /// Virtual, for deletion through the contract.
    ~StorageAccess() override;

    /// Answers Hardel::StorageAccess::isAccessible().
    virtual bool isAccessible() const = 0;
    /// The mount path; empty while not mounted.
    virtual QString filePath() const = 0;
    /// Answers Hardel::StorageAccess::isIgnored().
    virtual bool isIgnored() const = 0;
    /// Answers Hardel::StorageAccess::isEncrypted().
    virtual bool isEncrypted() const = 0;
    /// Starts mounting; Hardel::StorageAccess::setup() returns the answer unchanged.
    virtual bool setup() = 0;
    /// Starts unmounting; Hardel::StorageAccess::teardown() returns the answer unchanged.
    virtual bool teardown() = 0;

protected:
    // Signals.
    /// Signal forwarded as Hardel::StorageAccess::accessibilityChanged().
    virtual void accessibilityChanged(bool accessible, const QString &udi) = 0;
    /// Signal forwarded as Hardel::StorageAccess::setupDone().
    virtual void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) = 0;
    /// Signal forwarded as Hardel::StorageAccess::teardownDone().
    virtual void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) = 0;
    /// Signal forwarded as Hardel::StorageAccess::setupRequested().
    virtual void setupRequested(const QString &udi) = 0;
    /// Signal forwarded as Hardel::StorageAccess::teardownRequested().
    virtual void teardownRequested(const QString &udi) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::StorageAccess, "org.brunto.Hardel.Ifaces.StorageAccess/0.1")

#endif
