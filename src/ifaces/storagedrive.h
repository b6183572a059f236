#ifndef HARDEL_IFACES_STORAGEDRIVE_H
#define HARDEL_IFACES_STORAGEDRIVE_H

#include <Hardel/Ifaces/block.h>
#include <Hardel/hardel_export.h>
#include <Hardel/storagedrive.h>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of a physical storage drive.
 * \headerfile storagedrive.h <Hardel/Ifaces/storagedrive.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.StorageDrive/0.1". A drive object is also a block device.
 * Hardel::StorageDrive::isInUse() has no backend operation: the frontend lists the drive's
 * children (DeviceManager::selectUdis()) and asks their storage accesses.
 */
class HARDEL_EXPORT StorageDrive : virtual public Block
{
public:
    /// Virtual, for deletion through the contract.
    ~StorageDrive() override;

    /// Answers Hardel::StorageDrive::bus().
    virtual Hardel::StorageDrive::Bus bus() const = 0;
    /// Answers Hardel::StorageDrive::driveType().
    virtual Hardel::StorageDrive::DriveType driveType() const = 0;
    /// Answers Hardel::StorageDrive::isRemovable().
    virtual bool isRemovable() const = 0;
    /// Answers Hardel::StorageDrive::isHotpluggable().
    virtual bool isHotpluggable() const = 0;
    /// The size in bytes.
    virtual qulonglong size() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::StorageDrive, "org.brunto.Hardel.Ifaces.StorageDrive/0.1")

#endif
