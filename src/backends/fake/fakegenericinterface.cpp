/*
 * Answers property queries by asking the simulated device on every call and keeps no copy here,
 * while the device's signals are passed on to this object's listeners.
 */
#include <Hardel/private/fakegenericinterface.h>

#include <Hardel/private/fakedevice.h>

using namespace Hardel::Backends::Fake;

FakeGenericInterface::FakeGenericInterface(FakeDevice *device)
    : FakeDeviceInterface(device)
{
    // Signal connected straight to signal, so the arguments pass through unchanged; Qt drops the
    // connection when either object is destroyed.
    connect(device, &FakeDevice::propertyChanged, this, &FakeGenericInterface::propertyChanged);
    connect(device, &FakeDevice::conditionRaised, this, &FakeGenericInterface::conditionRaised);
}

FakeGenericInterface::~FakeGenericInterface() = default;

QVariant FakeGenericInterface::property(const QString &key) const
{
    return simulatedDevice()->property(key);
}

QMap<QString, QVariant> FakeGenericInterface::allProperties() const
{
    return simulatedDevice()->allProperties();
}

bool FakeGenericInterface::propertyExists(const QString &key) const
{
    return simulatedDevice()->propertyExists(key);
}
