#ifndef HARDEL_BACKENDS_FAKE_FAKESTORAGE_H
#define HARDEL_BACKENDS_FAKE_FAKESTORAGE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/storagedrive.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakeblock.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// A simulated storage drive: reads "bus", "driveType", "isRemovable", "isHotpluggable" and "size".
class HARDEL_EXPORT FakeStorage : public FakeBlock, public virtual Hardel::Ifaces::StorageDrive
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::StorageDrive)

public:
    explicit FakeStorage(FakeDevice *device);
    ~FakeStorage() override;

public Q_SLOTS:
    Hardel::StorageDrive::Bus bus() const override;
    Hardel::StorageDrive::DriveType driveType() const override;
    bool isRemovable() const override;
    bool isHotpluggable() const override;
    qulonglong size() const override;
};
}
}
}

#endif
