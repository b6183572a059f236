/*
 * Relays protocol, driver and handle queries to the backend object; without one, the answers are
 * empty lists or an invalid QVariant.
 */
#include <Hardel/camera.h>
#include <Hardel/private/camera_p.h>

#include <Hardel/Ifaces/camera.h>

using namespace Hardel;

Camera::Camera(QObject *backendObject)
    : DeviceInterface(*new CameraPrivate(), backendObject)
{
}

Camera::~Camera() = default;

QStringList Camera::supportedProtocols() const
{
    return d_func()->call(QStringList(), &Ifaces::Camera::supportedProtocols);
}

// An empty protocol, as passed when the supportedDrivers property is read, reaches the backend
// unchanged.
QStringList Camera::supportedDrivers(QString protocol) const
{
    return d_func()->call(QStringList(), &Ifaces::Camera::supportedDrivers, protocol);
}

QVariant Camera::driverHandle(const QString &driver) const
{
    return d_func()->call(QVariant(), &Ifaces::Camera::driverHandle, driver);
}
