#ifndef HARDEL_BACKENDS_LINUX_LINUXUDI_H
#define HARDEL_BACKENDS_LINUX_LINUXUDI_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// (the live backend, and tools that name devices as it does) and may change from version to version.
//

#include <Hardel/hardel_export.h>

#include <QtCore/QString>

struct udev_device;

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * How the devices of a Linux machine are named below a backend prefix, so that a recorded
 * machine and the live one name their devices alike:
 *
 * | Device | Name below the prefix |
 * |---|---|
 * | the computer | "computer" |
 * | block device (disk, partition, loop, dm, md, optical drive) | "block/" + kernel name, e.g. "block/sda1" |
 * | the disc in an optical drive | the drive's name + "/disc", e.g. "block/sr0/disc" |
 * | battery, AC adapter, UPS | "power_supply/" + kernel name, e.g. "power_supply/BAT0" |
 * | processor | "cpu/" + its number, e.g. "cpu/0" |
 * | camera, portable media player (USB) | "usb/" + kernel name, e.g. "usb/1-2" |
 * | network share | "networkshare" + the mount point, each byte but [A-Za-z0-9/._-] as %XX |
 */
class HARDEL_EXPORT LinuxUdi
{
public:
    /// "/org/brunto/hardel/linux"
    static QString prefix();
    /// @p prefix + "/computer"
    static QString computer(const QString &prefix);
    /// The UDI of a udev device below @p prefix, or an empty string for a device no backend shows.
    static QString udi(const QString &prefix, udev_device *device);
    /// The UDI of the block device with the kernel name @p kernelName (as in /sys/class/block).
    static QString block(const QString &prefix, const QString &kernelName);
    /// The UDI of the disc in the optical drive @p driveUdi.
    static QString disc(const QString &driveUdi);
    /// The UDI of the network share mounted at @p mountPoint.
    static QString networkShare(const QString &prefix, const QString &mountPoint);
};
}
}
}

#endif
