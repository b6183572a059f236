#ifndef HARDEL_IFACES_CAMERA_H
#define HARDEL_IFACES_CAMERA_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
namespace Ifaces
{
/// Contract of a backend camera. Protocol and driver names mean what the backend says.
class HARDEL_EXPORT Camera : public virtual DeviceInterface
{
public:
    ~Camera() override;

    virtual QStringList supportedProtocols() const = 0;
    virtual QStringList supportedDrivers(QString protocol = QString()) const = 0;
    virtual QVariant driverHandle(const QString &driver) const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Camera, "org.brunto.Hardel.Ifaces.Camera/0.1")

#endif
