#ifndef HARDEL_BACKENDS_LINUX_LINUXBLOCK_H
#define HARDEL_BACKENDS_LINUX_LINUXBLOCK_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/block.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A block device node: its device numbers and device file.
 */
class HARDEL_EXPORT LinuxBlock : public LinuxDeviceInterface, public virtual Hardel::Ifaces::Block
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Block)

public:
    explicit LinuxBlock(LinuxDevice *device);
    ~LinuxBlock() override;

    int deviceMajor() const override;
    int deviceMinor() const override;
    QString device() const override;
};
}
}
}

#endif
