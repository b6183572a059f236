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
/**
 * \brief Contract of a backend camera.
 * \headerfile camera.h <Hardel/Ifaces/camera.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.Camera/0.1". Protocol and driver names and driver
 * handles mean what the backend says; the frontend passes them through.
 */
class HARDEL_EXPORT Camera : public virtual DeviceInterface
{
public:
    /// Virtual, for deletion through the contract.
    ~Camera() override;

    /// Answers Hardel::Camera::supportedProtocols().
    virtual QStringList supportedProtocols() const = 0;
    /// Answers Hardel::Camera::supportedDrivers().
    virtual QStringList supportedDrivers(QString protocol = QString()) const = 0;
    /// Answers Hardel::Camera::driverHandle().
    virtual QVariant driverHandle(const QString &driver) const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::Camera, "org.brunto.Hardel.Ifaces.Camera/0.1")

#endif
