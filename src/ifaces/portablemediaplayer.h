#ifndef HARDEL_IFACES_PORTABLEMEDIAPLAYER_H
#define HARDEL_IFACES_PORTABLEMEDIAPLAYER_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
namespace Ifaces
{
/// Contract of a backend portable media player. Protocol and driver names are the backend's.
class HARDEL_EXPORT PortableMediaPlayer : public virtual DeviceInterface
{
public:
    ~PortableMediaPlayer() override;

    virtual QStringList supportedProtocols() const = 0;
    virtual QStringList supportedDrivers(QString protocol = QString()) const = 0;
    virtual QVariant driverHandle(const QString &driver) const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::PortableMediaPlayer, "org.brunto.Hardel.Ifaces.PortableMediaPlayer/0.1")

#endif
