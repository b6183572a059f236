#ifndef HARDEL_BACKENDS_FAKE_FAKEPORTABLEMEDIAPLAYER_H
#define HARDEL_BACKENDS_FAKE_FAKEPORTABLEMEDIAPLAYER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/portablemediaplayer.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * A simulated portable media player: protocols and drivers are the device properties
 * "supportedProtocols" and "supportedDrivers", comma lists with simplified white space.
 */
class HARDEL_EXPORT FakePortableMediaPlayer : public FakeDeviceInterface,
                                              public virtual Hardel::Ifaces::PortableMediaPlayer
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::PortableMediaPlayer)

public:
    explicit FakePortableMediaPlayer(FakeDevice *device);
    ~FakePortableMediaPlayer() override;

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
