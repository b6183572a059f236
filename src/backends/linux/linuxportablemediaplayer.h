#ifndef HARDEL_BACKENDS_LINUX_LINUXPORTABLEMEDIAPLAYER_H
#define HARDEL_BACKENDS_LINUX_LINUXPORTABLEMEDIAPLAYER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/portablemediaplayer.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * A media player that udev's rules mark (the media-player database, libmtp).
 */
class HARDEL_EXPORT LinuxPortableMediaPlayer : public LinuxDeviceInterface, public virtual Hardel::Ifaces::PortableMediaPlayer
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::PortableMediaPlayer)

public:
    explicit LinuxPortableMediaPlayer(LinuxDevice *device);
    ~LinuxPortableMediaPlayer() override;

    QStringList supportedProtocols() const override;
    QStringList supportedDrivers(QString protocol = QString()) const override;
    QVariant driverHandle(const QString &driver) const override;
};
}
}
}

#endif
