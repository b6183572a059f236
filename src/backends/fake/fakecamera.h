#ifndef HARDEL_BACKENDS_FAKE_FAKECAMERA_H
#define HARDEL_BACKENDS_FAKE_FAKECAMERA_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/camera.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * A simulated camera: its one protocol is the device property "accessMethod", and it offers the
 * driver "gphoto" when "gphotoSupport" is set, whatever the protocol.
 */
class HARDEL_EXPORT FakeCamera : public FakeDeviceInterface, public virtual Hardel::Ifaces::Camera
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::Camera)

public:
    explicit FakeCamera(FakeDevice *device);
    ~FakeCamera() override;

public Q_SLOTS:
    QStringList supportedProtocols() const override;
    QStringList supportedDrivers(QString protocol) const override;
    /// Always an invalid value: the simulation has no drivers to hand out.
    QVariant driverHandle(const QString &driver) const override;
};
}
}
}

#endif
