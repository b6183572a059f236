#include <Hardel/private/deviceidentity.h>

using namespace Hardel;
using namespace Hardel::Backends::Shared;

QString DeviceIdentity::icon(bool hasParent, const Offers &offers)
{
    if (!hasParent) {
        return QStringLiteral("system");
    }
    // The first match wins: an optical drive is also a storage drive, a drive also a block device.
    // The names are made once: listings ask every device, and a copy of a shared text costs
    // no allocation.
    static const struct {
        DeviceInterface::Type type;
        QString icon;
    } rules[] = {
        {DeviceInterface::OpticalDrive, QStringLiteral("cdrom-unmount")},
        {DeviceInterface::PortableMediaPlayer, QStringLiteral("ipod-unmount")},
        {DeviceInterface::Camera, QStringLiteral("camera-unmount")},
        {DeviceInterface::Processor, QStringLiteral("cpu")},
        {DeviceInterface::StorageDrive, QStringLiteral("hdd-unmount")},
        {DeviceInterface::Block, QStringLiteral("blockdevice")},
    };
    for (const auto &rule : rules) {
        if (offers(rule.type)) {
            return rule.icon;
        }
    }
    return QStringLiteral("hwinfo");
}

QStringList DeviceIdentity::emblems(bool offersStorageAccess, bool accessible)
{
    if (!offersStorageAccess) {
        return QStringList();
    }
    static const QStringList mounted{QStringLiteral("emblem-mounted")};
    static const QStringList unmounted{QStringLiteral("emblem-unmounted")};
    return accessible ? mounted : unmounted;
}
