/*
 * Answers a mounted share's kind and URL from the device's record through data(), keeping no copy,
 * so each call reads what the record holds then.
 */
#include <Hardel/private/linuxnetworkshare.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxNetworkShare::LinuxNetworkShare(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
}

LinuxNetworkShare::~LinuxNetworkShare() = default;

Hardel::NetworkShare::ShareType LinuxNetworkShare::type() const
{
    return data().shareType;
}

QUrl LinuxNetworkShare::url() const
{
    return data().url;
}
