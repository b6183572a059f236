#include <Hardel/private/linuxstorageaccess.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxStorageAccess::LinuxStorageAccess(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
    connect(record(), &LinuxDeviceRecord::accessibilityChanged, this, [this](bool accessible) { Q_EMIT accessibilityChanged(accessible, deviceUdi()); });
}

LinuxStorageAccess::~LinuxStorageAccess() = default;

bool LinuxStorageAccess::isAccessible() const
{
    return data().accessible;
}

QString LinuxStorageAccess::filePath() const
{
    return data().mountPath;
}

bool LinuxStorageAccess::isIgnored() const
{
    return data().ignored;
}

bool LinuxStorageAccess::isEncrypted() const
{
    return data().encrypted;
}

bool LinuxStorageAccess::setup()
{
    return false;
}

bool LinuxStorageAccess::teardown()
{
    return false;
}
