#ifndef HARDEL_BACKENDS_FAKE_FAKESTORAGEACCESS_H
#define HARDEL_BACKENDS_FAKE_FAKESTORAGEACCESS_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

#include <QtCore/QMap>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * A simulated storage access. The mount state is the device property "isMounted" and nothing
 * else: setup() and teardown() switch it, and every change of it, by whatever means, is
 * announced with accessibilityChanged() before the change returns.
 */
class HARDEL_EXPORT FakeStorageAccess : public FakeDeviceInterface, public virtual Hardel::Ifaces::StorageAccess
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::StorageAccess)

public:
    explicit FakeStorageAccess(FakeDevice *device);
    ~FakeStorageAccess() override;

    bool isAccessible() const override;
    QString filePath() const override;
    /// What isAccessible() and filePath() of an interface on @p device give, without making one.
    static bool isAccessibleOn(const FakeDevice *device);
    static QString filePathOn(const FakeDevice *device);
    bool isIgnored() const override;
    bool isEncrypted() const override;

public Q_SLOTS:
    /// Mounts by setting "isMounted"; false on a broken or already mounted device.
    bool setup() override;
    /// Unmounts by clearing "isMounted"; false on a broken or unmounted device.
    bool teardown() override;

Q_SIGNALS:
    void accessibilityChanged(bool accessible, const QString &udi) override;
    void setupDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
    void teardownDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
    void setupRequested(const QString &udi) override;
    void teardownRequested(const QString &udi) override;

private Q_SLOTS:
    void onPropertyChanged(const QMap<QString, int> &changes);
};
}
}
}

#endif
