#ifndef HARDEL_BACKENDS_FAKE_FAKEVOLUME_H
#define HARDEL_BACKENDS_FAKE_FAKEVOLUME_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/storagevolume.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakeblock.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// A simulated volume: reads "isIgnored", "usage", "fsType", "label", "uuid" and "size".
class HARDEL_EXPORT FakeVolume : public FakeBlock, public virtual Hardel::Ifaces::StorageVolume
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::StorageVolume)

public:
    explicit FakeVolume(FakeDevice *device);
    ~FakeVolume() override;

public Q_SLOTS:
    bool isIgnored() const override;
    Hardel::StorageVolume::UsageType usage() const override;
    QString fsType() const override;
    QString label() const override;
    QString uuid() const override;
    qulonglong size() const override;
    /// Simulated volumes are never inside an encrypted container: always empty.
    QString encryptedContainerUdi() const override;

public:
    /// What usage() of an interface on @p device gives, without making one.
    static Hardel::StorageVolume::UsageType usageOn(const FakeDevice *device);
};
}
}
}

#endif
