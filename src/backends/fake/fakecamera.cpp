/*
 * Derives a camera's protocol and driver lists from two properties of the simulated device, read
 * at each call.
 */
#include <Hardel/private/fakecamera.h>
#include <Hardel/private/fakedevice.h>

using namespace Hardel::Backends::Fake;

FakeCamera::FakeCamera(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeCamera::~FakeCamera() = default;

QStringList FakeCamera::supportedProtocols() const
{
    // The list has exactly one entry even when the property is empty, so callers cannot take its
    // size as proof of a protocol.
    return {simulatedDevice()->property(QStringLiteral("accessMethod")).toString()};
}

QStringList FakeCamera::supportedDrivers(QString protocol) const
{
    Q_UNUSED(protocol)
    if (simulatedDevice()->property(QStringLiteral("gphotoSupport")).toBool()) {
        return {QStringLiteral("gphoto")};
    }
    return {};
}

QVariant FakeCamera::driverHandle(const QString &driver) const
{
    Q_UNUSED(driver)
    return QVariant();
}
