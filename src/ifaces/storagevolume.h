#ifndef HARDEL_IFACES_STORAGEVOLUME_H
#define HARDEL_IFACES_STORAGEVOLUME_H

#include <Hardel/Ifaces/block.h>
#include <Hardel/hardel_export.h>
#include <Hardel/storagevolume.h>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of a partition or file system.
 * \headerfile storagevolume.h <Hardel/Ifaces/storagevolume.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.StorageVolume/0.1". A volume object is also a block device.
 */
class HARDEL_EXPORT StorageVolume : virtual public Block
{
public:
    /// Virtual, for deletion through the contract.
    ~StorageVolume() override;

    /// Answers Hardel::StorageVolume::isIgnored().
    virtual bool isIgnored() const = 0;
    /// Answers Hardel::StorageVolume::usage().
    virtual Hardel::StorageVolume::UsageType usage() const = 0;
    /// Answers Hardel::StorageVolume::fsType().
    virtual QString fsType() const = 0;
    /// Answers Hardel::StorageVolume::label().
    virtual QString label() const = 0;
    /// The UUID as the backend knows it; the frontend lower-cases it.
    virtual QString uuid() const = 0;
    /// The size in bytes.
    virtual qulonglong size() const = 0;
    /// The UDI of the encrypted container holding this volume, or an empty string.
    virtual QString encryptedContainerUdi() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::StorageVolume, "org.brunto.Hardel.Ifaces.StorageVolume/0.1")

#endif
