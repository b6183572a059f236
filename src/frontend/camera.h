#ifndef HARDEL_CAMERA_H
#define HARDEL_CAMERA_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
class CameraPrivate;
class Device;

/**
 * \brief A digital camera: the protocols it speaks and the drivers that can talk to it.
 * \headerfile camera.h <Hardel/Camera>
 *
 * Protocol and driver names ("ptp", "gphoto") and driver handles mean what the backend says.
 */
class HARDEL_EXPORT Camera : public DeviceInterface
{
    Q_OBJECT
    /// The protocols the camera speaks. \sa supportedProtocols()
    Q_PROPERTY(QStringList supportedProtocols READ supportedProtocols)
    /// The drivers for any protocol: supportedDrivers() with an empty protocol.
    Q_PROPERTY(QStringList supportedDrivers READ supportedDrivers)
    Q_DECLARE_PRIVATE(Camera)

public:
    /// Deleted by the device that owns it, never by the caller.
    ~Camera() override;

    /// The DeviceInterface::Type of this class, for Device::as<Camera>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Camera; }

    /// The protocols the camera speaks ("ptp"); empty without a backend.
    QStringList supportedProtocols() const;
    /// The drivers for \p protocol; what an empty protocol means is the backend's decision. Empty without a backend.
    QStringList supportedDrivers(QString protocol = QString()) const;
    /// An opaque handle for \p driver, meaningful to that driver; invalid without a backend.
    QVariant driverHandle(const QString &driver) const;

private:
    explicit Camera(QObject *backendObject);
    friend class Device;
};
}

#endif
