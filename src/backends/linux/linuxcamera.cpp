/*
 * Describes a camera as speaking PTP through gphoto and builds the USB address for that driver
 * from the udev properties in the device's record.
 */
#include <Hardel/private/linuxcamera.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxCamera::LinuxCamera(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
}

LinuxCamera::~LinuxCamera() = default;

QStringList LinuxCamera::supportedProtocols() const
{
    return {QStringLiteral("ptp")};
}

QStringList LinuxCamera::supportedDrivers(QString protocol) const
{
    Q_UNUSED(protocol)
    return {QStringLiteral("gphoto")};
}

QVariant LinuxCamera::driverHandle(const QString &driver) const
{
    // The USB bus and device numbers, which gphoto's port "usb:BBB,DDD" names.
    if (driver != QLatin1String("gphoto")) {
        return QVariant();
    }
    const QString bus = data().properties.value(QStringLiteral("BUSNUM")).toString();
    const QString dev = data().properties.value(QStringLiteral("DEVNUM")).toString();
    // Without both numbers no port can be named, so the result is an invalid variant.
    if (bus.isEmpty() || dev.isEmpty()) {
        return QVariant();
    }
    // BUSNUM "001" and DEVNUM "004" give ("usb", 1, 4), because toInt() reads decimal and drops
    // leading zeros.
    return QVariantList{QStringLiteral("usb"), bus.toInt(), dev.toInt()};
}
