#ifndef HARDEL_BACKENDS_LINUX_LINUXNETWORKSHARE_H
#define HARDEL_BACKENDS_LINUX_LINUXNETWORKSHARE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/networkshare.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A network share mounted on this machine: its kind and URL from the mount table.
 */
class HARDEL_EXPORT LinuxNetworkShare : public LinuxDeviceInterface, public Hardel::Ifaces::NetworkShare
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::NetworkShare)

public:
    explicit LinuxNetworkShare(LinuxDevice *device);
    ~LinuxNetworkShare() override;

    Hardel::NetworkShare::ShareType type() const override;
    QUrl url() const override;
};
}
}
}

#endif
