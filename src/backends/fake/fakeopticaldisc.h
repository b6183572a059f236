#ifndef HARDEL_BACKENDS_FAKE_FAKEOPTICALDISC_H
#define HARDEL_BACKENDS_FAKE_FAKEOPTICALDISC_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/opticaldisc.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakevolume.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * A simulated optical disc: reads "availableContent", "discType", "isAppendable", "isBlank",
 * "isRewritable" and "capacity".
 */
class HARDEL_EXPORT FakeOpticalDisc : public FakeVolume, public virtual Hardel::Ifaces::OpticalDisc
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::OpticalDisc)

public:
    explicit FakeOpticalDisc(FakeDevice *device);
    ~FakeOpticalDisc() override;

public Q_SLOTS:
    Hardel::OpticalDisc::ContentTypes availableContent() const override;
    Hardel::OpticalDisc::DiscType discType() const override;
    bool isAppendable() const override;
    bool isBlank() const override;
    bool isRewritable() const override;
    qulonglong capacity() const override;
};
}
}
}

#endif
