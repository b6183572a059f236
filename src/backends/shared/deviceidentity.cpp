#include <Hardel/private/deviceidentity.h>

using namespace Hardel;
using namespace Hardel::Backends::Shared;

QString DeviceIdentity::icon(bool hasParent, const Offers &offers)
{
    if (!hasParent) {
        return QStringLiteral("system");
    }
    // The first match wins: an optical drive is also a storage drive, a drive also a block device.
    static const struct {
        DeviceInterface::Type type;
        const char *icon;
    } rules[] = {
        {DeviceInterface::OpticalDrive, "cdrom-unmount"},
        {DeviceInterface::PortableMediaPlayer, "ipod-unmount"},
        {DeviceInterface::Camera, "camera-unmount"},
        {DeviceInterface::Processor, "cpu"},
        {DeviceInterface::StorageDrive, "hdd-unmount"},
        {DeviceInterface::Block, "blockdevice"},
    };
    for (const auto &rule : rules) {
        if (offers(rule.type)) {
            return QString::fromLatin1(rule.icon);
        }
    }
    return QStringLiteral("hwinfo");
}

QStringList DeviceIdentity::emblems(bool offersStorageAccess, bool accessible)
{
    if (!offersStorageAccess) {
        return QStringList();
    }
    return {accessible ? QStringLiteral("emblem-mounted") : QStringLiteral("emblem-unmounted")};
}
