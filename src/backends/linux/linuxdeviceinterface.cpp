/*
 * Ties a capability object to its device, which is both its QObject parent and its way to the
 * shared record.
 */
#include <Hardel/private/linuxdeviceinterface.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxDeviceInterface::LinuxDeviceInterface(LinuxDevice *device)
    : QObject(device)
    , m_device(device)
{
}

LinuxDeviceInterface::~LinuxDeviceInterface() = default;

LinuxDevice *LinuxDeviceInterface::linuxDevice() const
{
    return m_device;
}

LinuxDeviceRecord *LinuxDeviceInterface::record() const
{
    return m_device->record();
}

// Returns a reference into the record, not a copy, so it is valid only while the device holds that
// record.
const LinuxDeviceData &LinuxDeviceInterface::data() const
{
    return m_device->record()->data;
}

QString LinuxDeviceInterface::deviceUdi() const
{
    return m_device->record()->data.udi;
}
