/*
 * Answers each query from the simulated device's properties at call time and caches nothing, so a
 * changed property shows at the next call.
 */
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakenetworkshare.h>
#include <Hardel/private/fakewords.h>

using namespace Hardel::Backends::Fake;

FakeNetworkShare::FakeNetworkShare(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeNetworkShare::~FakeNetworkShare() = default;

Hardel::NetworkShare::ShareType FakeNetworkShare::type() const
{
    const QString key = QStringLiteral("type");
    // Words are compared exactly: "cifs" gives 2, while "CIFS" or an empty text gives the fallback
    // 0.
    const int value = FakeWords::value(Hardel::DeviceInterface::NetworkShare, key,
                                       simulatedDevice()->property(key).toString());
    return Hardel::NetworkShare::ShareType(value);
}

QUrl FakeNetworkShare::url() const
{
    return QUrl(simulatedDevice()->property(QStringLiteral("url")).toString(), QUrl::TolerantMode);
}
