#ifndef HARDEL_BACKENDS_LINUX_LINUXCAMERA_H
#define HARDEL_BACKENDS_LINUX_LINUXCAMERA_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/camera.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A camera that udev's rules mark for gphoto (PTP).
 */
class HARDEL_EXPORT LinuxCamera : public LinuxDeviceInterface, public virtual Hardel::Ifaces::Camera
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Camera)

public:
    explicit LinuxCamera(LinuxDevice *device);
    ~LinuxCamera() override;

    QStringList supportedProtocols() const override;
    QStringList supportedDrivers(QString protocol = QString()) const override;
    QVariant driverHandle(const QString &driver) const override;
};
}
}
}

#endif
