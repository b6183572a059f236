#ifndef HARDEL_BACKENDS_LINUX_LINUXOPTICALDISC_H
#define HARDEL_BACKENDS_LINUX_LINUXOPTICALDISC_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/opticaldisc.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxstoragevolume.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * The disc in an optical drive, from udev's CD-ROM media properties.
 */
class HARDEL_EXPORT LinuxOpticalDisc : public LinuxStorageVolume, public virtual Hardel::Ifaces::OpticalDisc
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::OpticalDisc)

public:
    explicit LinuxOpticalDisc(LinuxDevice *device);
    ~LinuxOpticalDisc() override;

    Hardel::OpticalDisc::ContentTypes availableContent() const override;
    Hardel::OpticalDisc::DiscType discType() const override;
    bool isAppendable() const override;
    bool isBlank() const override;
    bool isRewritable() const override;
    qulonglong capacity() const override;
};
}
}
}

#endif
