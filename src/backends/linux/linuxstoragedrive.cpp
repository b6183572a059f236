/*
 * Answers the drive interface from the device's data(), one field per getter, and takes its
 * block-device part from LinuxBlock. Nothing is probed here, so the values are as current as the
 * data behind them.
 */
#include <Hardel/private/linuxstoragedrive.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxStorageDrive::LinuxStorageDrive(LinuxDevice *device)
    : LinuxBlock(device)
{
}

LinuxStorageDrive::~LinuxStorageDrive() = default;

Hardel::StorageDrive::Bus LinuxStorageDrive::bus() const
{
    return data().bus;
}

Hardel::StorageDrive::DriveType LinuxStorageDrive::driveType() const
{
    return data().driveType;
}

bool LinuxStorageDrive::isRemovable() const
{
    return data().removable;
}

bool LinuxStorageDrive::isHotpluggable() const
{
    return data().hotpluggable;
}

qulonglong LinuxStorageDrive::size() const
{
    return data().size;
}
