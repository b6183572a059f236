#ifndef HARDEL_BACKENDS_LINUX_LINUXSTORAGEACCESS_H
#define HARDEL_BACKENDS_LINUX_LINUXSTORAGEACCESS_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class UDisks2Actions;

/**
 * Whether a volume is accessible, and where, from the kept mount table: the first mount of
 * the whole file system. setup() and teardown() ask UDisks2 to mount and unmount it; the order
 * of the signals is UDisks2Actions'.
 */
class HARDEL_EXPORT LinuxStorageAccess : public LinuxDeviceInterface, public virtual Hardel::Ifaces::StorageAccess
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::StorageAccess)

public:
    explicit LinuxStorageAccess(LinuxDevice *device);
    ~LinuxStorageAccess() override;

    bool isAccessible() const override;
    QString filePath() const override;
    bool isIgnored() const override;
    bool isEncrypted() const override;
    /// Asks UDisks2 to mount; false at once, without a signal, when it cannot be asked.
    bool setup() override;
    /// Asks UDisks2 to unmount; false at once, without a signal, when it cannot be asked.
    bool teardown() override;

Q_SIGNALS:
    void accessibilityChanged(bool accessible, const QString &udi) override;
    void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
    void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
    void setupRequested(const QString &udi) override;
    void teardownRequested(const QString &udi) override;

private:
    UDisks2Actions *m_actions;
};
}
}
}

#endif
