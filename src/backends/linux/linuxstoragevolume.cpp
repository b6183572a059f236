/*
 * Answers the volume interface from the device's data(), one field per getter, on top of
 * LinuxBlock. isIgnored() reads the same field as LinuxStorageAccess::isIgnored(), so the two
 * interfaces of one device agree; a change to that field affects both.
 */
#include <Hardel/private/linuxstoragevolume.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxStorageVolume::LinuxStorageVolume(LinuxDevice *device)
    : LinuxBlock(device)
{
}

LinuxStorageVolume::~LinuxStorageVolume() = default;

bool LinuxStorageVolume::isIgnored() const
{
    return data().ignored;
}

Hardel::StorageVolume::UsageType LinuxStorageVolume::usage() const
{
    return data().usage;
}

QString LinuxStorageVolume::fsType() const
{
    return data().fsType;
}

QString LinuxStorageVolume::label() const
{
    return data().label;
}

QString LinuxStorageVolume::uuid() const
{
    return data().uuid;
}

qulonglong LinuxStorageVolume::size() const
{
    return data().size;
}

QString LinuxStorageVolume::encryptedContainerUdi() const
{
    return data().encryptedContainerUdi;
}
