#ifndef HARDEL_IFACES_STORAGEDRIVE_H
#define HARDEL_IFACES_STORAGEDRIVE_H

#include <Hardel/Ifaces/block.h>
#include <Hardel/hardel_export.h>
#include <Hardel/storagedrive.h>

namespace Hardel
{
namespace Ifaces
{
/// Contract of a physical storage drive. A drive object is also a block device.
class HARDEL_EXPORT StorageDrive : virtual public Block
{
public:
    ~StorageDrive() override;

    virtual Hardel::StorageDrive::Bus bus() const = 0;
    virtual Hardel::StorageDrive::DriveType driveType() const = 0;
    virtual bool isRemovable() const = 0;
    virtual bool isHotpluggable() const = 0;
    /// The size in bytes.
    virtual qulonglong size() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::StorageDrive, "org.brunto.Hardel.Ifaces.StorageDrive/0.1")

#endif
