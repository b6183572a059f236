/*
 * Adds supported media and ejecting to a storage drive: media come from the record, while ejecting
 * is handed to a UDisks2Actions object whose signals the drive passes on as its own.
 */
#include <Hardel/private/linuxopticaldrive.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>
#include <Hardel/private/udisks2actions.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxOpticalDrive::LinuxOpticalDrive(LinuxDevice *device)
    : LinuxStorageDrive(device)
    , m_actions(new UDisks2Actions(device->record(), this))
{
    connect(m_actions, &UDisks2Actions::ejectRequested, this, &LinuxOpticalDrive::ejectRequested);
    connect(m_actions, &UDisks2Actions::ejectDone, this, &LinuxOpticalDrive::ejectDone);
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

// True is not yet success: the outcome comes later through ejectDone.
bool LinuxOpticalDrive::eject()
{
    return m_actions->eject();
}
