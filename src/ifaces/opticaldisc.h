#ifndef HARDEL_IFACES_OPTICALDISC_H
#define HARDEL_IFACES_OPTICALDISC_H

#include <Hardel/Ifaces/storagevolume.h>
#include <Hardel/hardel_export.h>
#include <Hardel/opticaldisc.h>

namespace Hardel
{
namespace Ifaces
{
/// Contract of the medium in an optical drive. A disc object is also a storage volume and a block device.
class HARDEL_EXPORT OpticalDisc : virtual public StorageVolume
{
public:
    ~OpticalDisc() override;

    virtual Hardel::OpticalDisc::ContentTypes availableContent() const = 0;
    virtual Hardel::OpticalDisc::DiscType discType() const = 0;
    virtual bool isAppendable() const = 0;
    virtual bool isBlank() const = 0;
    virtual bool isRewritable() const = 0;
    /// The capacity in bytes.
    virtual qulonglong capacity() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::OpticalDisc, "org.brunto.Hardel.Ifaces.OpticalDisc/0.1")

#endif
