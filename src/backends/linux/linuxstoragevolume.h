#ifndef HARDEL_BACKENDS_LINUX_LINUXSTORAGEVOLUME_H
#define HARDEL_BACKENDS_LINUX_LINUXSTORAGEVOLUME_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/storagevolume.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxblock.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A partition or file system, as udev's probe of its content found it.
 */
class HARDEL_EXPORT LinuxStorageVolume : public LinuxBlock, public virtual Hardel::Ifaces::StorageVolume
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::StorageVolume)

public:
    explicit LinuxStorageVolume(LinuxDevice *device);
    ~LinuxStorageVolume() override;

    bool isIgnored() const override;
    Hardel::StorageVolume::UsageType usage() const override;
    QString fsType() const override;
    QString label() const override;
    QString uuid() const override;
    qulonglong size() const override;
    QString encryptedContainerUdi() const override;
};
}
}
}

#endif
