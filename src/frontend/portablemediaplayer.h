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
 * A portable media player: the protocols it speaks and the drivers that can talk to it. Protocol and
 * driver names and driver handles mean what the backend says.
 */
class HARDEL_EXPORT PortableMediaPlayer : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(QStringList supportedProtocols READ supportedProtocols)
    Q_PROPERTY(QStringList supportedDrivers READ supportedDrivers)
    Q_DECLARE_PRIVATE(PortableMediaPlayer)

public:
    ~PortableMediaPlayer() override;

    static constexpr DeviceInterface::Type deviceInterfaceType()
    {
        return DeviceInterface::PortableMediaPlayer;
    }

    QStringList supportedProtocols() const;
    /// The drivers for @p protocol; what an empty protocol means is the backend's decision.
    QStringList supportedDrivers(QString protocol = QString()) const;
    /// An opaque handle for @p driver; invalid without a backend.
    QVariant driverHandle(const QString &driver) const;

private:
    explicit PortableMediaPlayer(QObject *backendObject);
    friend class Device;
};
}

#endif
