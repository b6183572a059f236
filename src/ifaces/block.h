#ifndef HARDEL_IFACES_BLOCK_H
#define HARDEL_IFACES_BLOCK_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
namespace Ifaces
{
/// Contract of a block device node: its device numbers and device file.
class HARDEL_EXPORT Block : virtual public DeviceInterface
{
public:
    ~Block() override;

    virtual int deviceMajor() const = 0;
    virtual int deviceMinor() const = 0;
    /// The device file, e.g. "/dev/sda1".
    virtual QString device() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Block, "org.brunto.Hardel.Ifaces.Block/0.1")

#endif
