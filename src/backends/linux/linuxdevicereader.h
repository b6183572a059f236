#ifndef HARDEL_BACKENDS_LINUX_LINUXDEVICEREADER_H
#define HARDEL_BACKENDS_LINUX_LINUXDEVICEREADER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdevicerecord_p.h>
#include <Hardel/private/linuxmounttable.h>

#include <QtCore/QHash>

struct udev_device;

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * Turns what udev knows of a device into the live backend's record of it. Reads udev's
 * database and small sysfs attributes only: never a device node, never a mounted file system.
 */
class HARDEL_EXPORT LinuxDeviceReader
{
public:
    explicit LinuxDeviceReader(const QString &prefix);

    /// Reads /proc/cpuinfo again (processor names and flags).
    void readCpuInfo();

    /// Fills @p data from @p device; false for a device the backend does not show.
    bool read(udev_device *device, LinuxDeviceData *data) const;
    /// The disc in the optical drive @p drive (which has media).
    LinuxDeviceData disc(const LinuxDeviceData &drive) const;
    /// The synthetic top-level device.
    LinuxDeviceData computer() const;
    /// A network share from its mount.
    LinuxDeviceData networkShare(const LinuxMountTable::Mount &mount) const;
    /// Sets the mount state of a block record from @p mount (null: not mounted).
    static void applyMount(LinuxDeviceData *data, const LinuxMountTable::Mount *mount);

    QString computerUdi() const;

private:
    bool readBlock(udev_device *device, LinuxDeviceData *data) const;
    bool readPowerSupply(udev_device *device, LinuxDeviceData *data) const;
    bool readProcessor(udev_device *device, LinuxDeviceData *data) const;
    bool readUsb(udev_device *device, LinuxDeviceData *data) const;

    QString m_prefix;
    QString m_computerUdi;
    QHash<int, QHash<QString, QString>> m_cpuInfo; ///< processor number to its cpuinfo block
};
}
}
}

#endif
