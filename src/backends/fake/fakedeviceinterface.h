#ifndef HARDEL_BACKENDS_FAKE_FAKEDEVICEINTERFACE_H
#define HARDEL_BACKENDS_FAKE_FAKEDEVICEINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QObject>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
class FakeDevice;

/**
 * Base of the simulated capability objects: each is a child of the device it was made for.
 * Contracts are named fully qualified in the base list, so that the meta-object cast answers
 * "Hardel::Ifaces::..." as well as the identifier.
 */
class HARDEL_EXPORT FakeDeviceInterface : public QObject, public virtual Hardel::Ifaces::DeviceInterface
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::DeviceInterface)

public:
    explicit FakeDeviceInterface(FakeDevice *device);
    ~FakeDeviceInterface() override;

protected:
    FakeDevice *simulatedDevice() const;

private:
    FakeDevice *m_device;
};
}
}
}

#endif
