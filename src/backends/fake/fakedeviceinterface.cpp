/*
 * Keeps an unowned, typed pointer to the device, which as QObject parent also deletes this object.
 */
#include <Hardel/private/fakedeviceinterface.h>

#include <Hardel/private/fakedevice.h>

using namespace Hardel::Backends::Fake;

FakeDeviceInterface::FakeDeviceInterface(FakeDevice *device)
    : QObject(device)
    , m_device(device)
{
}

FakeDeviceInterface::~FakeDeviceInterface() = default;

FakeDevice *FakeDeviceInterface::simulatedDevice() const
{
    return m_device;
}
