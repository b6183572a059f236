#ifndef HARDEL_BACKENDS_LINUX_LINUXSTORAGEDRIVE_H
#define HARDEL_BACKENDS_LINUX_LINUXSTORAGEDRIVE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/storagedrive.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxblock.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A physical drive: bus and drive type from udev, size from sysfs.
 */
class HARDEL_EXPORT LinuxStorageDrive : public LinuxBlock, public virtual Hardel::Ifaces::StorageDrive
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::StorageDrive)

public:
    explicit LinuxStorageDrive(LinuxDevice *device);
    ~LinuxStorageDrive() override;

    Hardel::StorageDrive::Bus bus() const override;
    Hardel::StorageDrive::DriveType driveType() const override;
    bool isRemovable() const override;
    bool isHotpluggable() const override;
    qulonglong size() const override;
};
}
}
}

#endif
