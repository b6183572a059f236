#ifndef HARDEL_IFACES_BLOCK_H
#define HARDEL_IFACES_BLOCK_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of a block device node: its device numbers and device file.
 * \headerfile block.h <Hardel/Ifaces/block.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.Block/0.1". Storage drives and volumes derive from it,
 * but the frontend asks a device for its Block interface as a separate object.
 */
class HARDEL_EXPORT Block : virtual public DeviceInterface
{
public:
    /// Virtual, for deletion through the contract.
    ~Block() override;

    /// Answers Hardel::Block::deviceMajor().
    virtual int deviceMajor() const = 0;
    /// Answers Hardel::Block::deviceMinor().
    virtual int deviceMinor() const = 0;
    /// The device file, e.g. "/dev/sda1".
    virtual QString device() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Block, "org.brunto.Hardel.Ifaces.Block/0.1")

#endif
