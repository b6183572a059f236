/*
 * Passes protocol, driver and handle queries to the backend object through call(), with empty
 * lists or an invalid QVariant as the answer when there is none.
 */
#include <Hardel/portablemediaplayer.h>
#include <Hardel/private/portablemediaplayer_p.h>

#include <Hardel/Ifaces/portablemediaplayer.h>

using namespace Hardel;

PortableMediaPlayer::PortableMediaPlayer(QObject *backendObject)
    : DeviceInterface(*new PortableMediaPlayerPrivate(), backendObject)
{
}

PortableMediaPlayer::~PortableMediaPlayer() = default;

QStringList PortableMediaPlayer::supportedProtocols() const
{
    return d_func()->call(QStringList(), &Ifaces::PortableMediaPlayer::supportedProtocols);
}

QStringList PortableMediaPlayer::supportedDrivers(QString protocol) const
{
    // An empty protocol is passed on as it is; reading the supportedDrivers property arrives here
    // that way, through the default argument.
    return d_func()->call(QStringList(), &Ifaces::PortableMediaPlayer::supportedDrivers, protocol);
}

QVariant PortableMediaPlayer::driverHandle(const QString &driver) const
{
    return d_func()->call(QVariant(), &Ifaces::PortableMediaPlayer::driverHandle, driver);
}
