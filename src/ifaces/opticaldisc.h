#ifndef HARDEL_IFACES_OPTICALDISC_H
#define HARDEL_IFACES_OPTICALDISC_H

#include <Hardel/Ifaces/storagevolume.h>
#include <Hardel/hardel_export.h>
#include <Hardel/opticaldisc.h>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Contract of the medium in an optical drive.
 * \headerfile opticaldisc.h <Hardel/Ifaces/opticaldisc.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.OpticalDisc/0.1". A disc object is also a storage volume
 * and a block device, and must answer the StorageVolume identifier too: the getters that
 * Hardel::OpticalDisc inherits from Hardel::StorageVolume cast by it.
 */
class HARDEL_EXPORT OpticalDisc : virtual public StorageVolume
{
public:
    /// Virtual, for deletion through the contract.
    ~OpticalDisc() override;

    /// Answers Hardel::OpticalDisc::availableContent().
    virtual Hardel::OpticalDisc::ContentTypes availableContent() const = 0;
    /// Answers Hardel::OpticalDisc::discType().
    virtual Hardel::OpticalDisc::DiscType discType() const = 0;
    /// Answers Hardel::OpticalDisc::isAppendable().
    virtual bool isAppendable() const = 0;
    /// Answers Hardel::OpticalDisc::isBlank().
    virtual bool isBlank() const = 0;
    /// Answers Hardel::OpticalDisc::isRewritable().
    virtual bool isRewritable() const = 0;
    /// The capacity in bytes.
    virtual qulonglong capacity() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::OpticalDisc, "org.brunto.Hardel.Ifaces.OpticalDisc/0.1")

#endif
