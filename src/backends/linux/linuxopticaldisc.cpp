/*
 * Answers questions about the disc from the device's record through data(), adding no state to the
 * storage volume it extends.
 */
#include <Hardel/private/linuxopticaldisc.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxOpticalDisc::LinuxOpticalDisc(LinuxDevice *device)
    : LinuxStorageVolume(device)
{
}

LinuxOpticalDisc::~LinuxOpticalDisc() = default;

Hardel::OpticalDisc::ContentTypes LinuxOpticalDisc::availableContent() const
{
    return data().content;
}

Hardel::OpticalDisc::DiscType LinuxOpticalDisc::discType() const
{
    return data().discType;
}

bool LinuxOpticalDisc::isAppendable() const
{
    return data().appendable;
}

bool LinuxOpticalDisc::isBlank() const
{
    return data().blank;
}

bool LinuxOpticalDisc::isRewritable() const
{
    return data().rewritable;
}

// This is the record's size field as it stands, not the space left on an appendable or blank disc.
qulonglong LinuxOpticalDisc::capacity() const
{
    return data().size;
}
