/*
 * Answers block-device queries straight from the device's shared record, so each answer is as
 * current as the record and nothing is cached here.
 */
#include <Hardel/private/linuxblock.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxBlock::LinuxBlock(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
}

LinuxBlock::~LinuxBlock() = default;

int LinuxBlock::deviceMajor() const
{
    return data().major;
}

int LinuxBlock::deviceMinor() const
{
    return data().minor;
}

QString LinuxBlock::device() const
{
    return data().devNode;
}
