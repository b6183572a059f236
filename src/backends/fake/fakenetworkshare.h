#ifndef HARDEL_BACKENDS_FAKE_FAKENETWORKSHARE_H
#define HARDEL_BACKENDS_FAKE_FAKENETWORKSHARE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/networkshare.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// A simulated network share, read from the device properties "type" (a share word) and "url".
class HARDEL_EXPORT FakeNetworkShare : public FakeDeviceInterface, public Hardel::Ifaces::NetworkShare
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::NetworkShare)

public:
    explicit FakeNetworkShare(FakeDevice *device);
    ~FakeNetworkShare() override;

    Hardel::NetworkShare::ShareType type() const override;
    /// The property "url" parsed tolerantly; empty when absent.
    QUrl url() const override;
};
}
}
}

#endif
