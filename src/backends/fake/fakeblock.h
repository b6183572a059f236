#ifndef HARDEL_BACKENDS_FAKE_FAKEBLOCK_H
#define HARDEL_BACKENDS_FAKE_FAKEBLOCK_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/block.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// A simulated block device: reads "major", "minor" and "device".
class HARDEL_EXPORT FakeBlock : public FakeDeviceInterface, public virtual Hardel::Ifaces::Block
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Block)

public:
    explicit FakeBlock(FakeDevice *device);
    ~FakeBlock() override;

public Q_SLOTS:
    int deviceMajor() const override;
    int deviceMinor() const override;
    QString device() const override;
};
}
}
}

#endif
