/*
 * Describes a media player from its record's protocol list and udev properties; a driver name from
 * supportedDrivers() is what driverHandle() takes to find the device.
 */
#include <Hardel/private/linuxportablemediaplayer.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxPortableMediaPlayer::LinuxPortableMediaPlayer(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
}

LinuxPortableMediaPlayer::~LinuxPortableMediaPlayer() = default;

QStringList LinuxPortableMediaPlayer::supportedProtocols() const
{
    QStringList protocols = data().protocols;
    // Only the local copy loses "ptp"; the shared record keeps it.
    protocols.removeAll(QStringLiteral("ptp"));
    return protocols;
}

QStringList LinuxPortableMediaPlayer::supportedDrivers(QString protocol) const
{
    // An empty protocol asks for the drivers of any protocol, and libmtp is the only one offered,
    // so both cases share this answer.
    if (protocol.isEmpty() || protocol == QLatin1String("mtp")) {
        return data().properties.value(QStringLiteral("ID_MTP_DEVICE")).toString() == QLatin1String("1") ? QStringList{QStringLiteral("libmtp")} : QStringList();
    }
    return QStringList();
}

QVariant LinuxPortableMediaPlayer::driverHandle(const QString &driver) const
{
    // libmtp finds a device by its USB serial number.
    if (driver != QLatin1String("libmtp")) {
        return QVariant();
    }
    return data().properties.value(QStringLiteral("ID_SERIAL_SHORT"));
}
