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
/**
 * Whether a volume is accessible, and where, from the kept mount table: the first mount of
 * the whole file system. Mounting is not done here: setup() and teardown() refuse.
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
    /// Refuses (false) without a signal: this backend does not mount.
    bool setup() override;
    /// Refuses (false) without a signal: this backend does not unmount.
    bool teardown() override;

Q_SIGNALS:
    void accessibilityChanged(bool accessible, const QString &udi) override;
    void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
    void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
    void setupRequested(const QString &udi) override;
    void teardownRequested(const QString &udi) override;
};
}
}
}

#endif
