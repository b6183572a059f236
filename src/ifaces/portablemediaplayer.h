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
/**
 * \brief Contract of a backend portable media player.
 * \headerfile portablemediaplayer.h <Hardel/Ifaces/portablemediaplayer.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.PortableMediaPlayer/0.1". Protocol and driver names and
 * driver handles mean what the backend says; the frontend passes them through.
 */
class HARDEL_EXPORT PortableMediaPlayer : public virtual DeviceInterface
{
public:
    /// Virtual, for deletion through the contract.
    ~PortableMediaPlayer() override;

    /// Answers Hardel::PortableMediaPlayer::supportedProtocols().
    virtual QStringList supportedProtocols() const = 0;
    /// Answers Hardel::PortableMediaPlayer::supportedDrivers().
    virtual QStringList supportedDrivers(QString protocol = QString()) const = 0;
    /// Answers Hardel::PortableMediaPlayer::driverHandle().
    virtual QVariant driverHandle(const QString &driver) const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::PortableMediaPlayer, "org.brunto.Hardel.Ifaces.PortableMediaPlayer/0.1")

#endif
