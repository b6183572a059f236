#include <Hardel/private/linuxopticaldrive.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxOpticalDrive::LinuxOpticalDrive(LinuxDevice *device)
    : LinuxStorageDrive(device)
{
}

LinuxOpticalDrive::~LinuxOpticalDrive() = default;

Hardel::OpticalDrive::MediumTypes LinuxOpticalDrive::supportedMedia() const
{
    return data().supportedMedia;
}

int LinuxOpticalDrive::readSpeed() const
{
    return 0;
}

int LinuxOpticalDrive::writeSpeed() const
{
    return 0;
}

QList<int> LinuxOpticalDrive::writeSpeeds() const
{
    return QList<int>();
}

bool LinuxOpticalDrive::eject()
{
    return false;
}
