#ifndef HARDEL_PORTABLEMEDIAPLAYER_H
#define HARDEL_PORTABLEMEDIAPLAYER_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
class PortableMediaPlayerPrivate;
class Device;

/**
 * \brief A portable media player: the protocols it speaks and the drivers that can talk to it.
 * \headerfile portablemediaplayer.h <Hardel/PortableMediaPlayer>
 *
 * Protocol and driver names ("mtp", "ums") and driver handles mean what the backend says.
 */
class HARDEL_EXPORT PortableMediaPlayer : public DeviceInterface
{
    Q_OBJECT
    /// The protocols the player speaks. \sa supportedProtocols()
    Q_PROPERTY(QStringList supportedProtocols READ supportedProtocols)
    /// The drivers for any protocol: supportedDrivers() with an empty protocol.
    Q_PROPERTY(QStringList supportedDrivers READ supportedDrivers)
    Q_DECLARE_PRIVATE(PortableMediaPlayer)

public:
    /// Deleted by the device that owns it, never by the caller.
    ~PortableMediaPlayer() override;

    /// The DeviceInterface::Type of this class, for Device::as<PortableMediaPlayer>().
    static constexpr DeviceInterface::Type deviceInterfaceType()
    {
        return DeviceInterface::PortableMediaPlayer;
    }

    /// The protocols the player speaks ("mtp"); empty without a backend.
    QStringList supportedProtocols() const;
    /// The drivers for \p protocol; what an empty protocol means is the backend's decision. Empty without a backend.
    QStringList supportedDrivers(QString protocol = QString()) const;
    /// An opaque handle for \p driver, meaningful to that driver; invalid without a backend.
    QVariant driverHandle(const QString &driver) const;

private:
    explicit PortableMediaPlayer(QObject *backendObject);
    friend class Device;
};
}

#endif
