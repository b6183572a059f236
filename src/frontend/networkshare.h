#ifndef HARDEL_NETWORKSHARE_H
#define HARDEL_NETWORKSHARE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QUrl>

namespace Hardel
{
class NetworkSharePrivate;
class Device;

/**
 * \brief A share on the network that the machine can reach: its protocol and its address.
 * \headerfile networkshare.h <Hardel/NetworkShare>
 */
class HARDEL_EXPORT NetworkShare : public DeviceInterface
{
    Q_OBJECT
    /// The protocol. \sa type()
    Q_PROPERTY(ShareType type READ type)
    /// The address. \sa url()
    Q_PROPERTY(QUrl url READ url)
    Q_DECLARE_PRIVATE(NetworkShare)

public:
    /// The protocol of a share.
    enum ShareType : int {
        Unknown = 0, ///< not known; also without a backend
        Nfs = 1,     ///< NFS
        Cifs = 2,    ///< CIFS (SMB 1)
        Smb3 = 3     ///< SMB 3
    };
    Q_ENUM(ShareType)

    /// Deleted by the device that owns it, never by the caller.
    ~NetworkShare() override;

    /// The DeviceInterface::Type of this class, for Device::as<NetworkShare>().
    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::NetworkShare; }

    /// The protocol; Unknown without a backend.
    ShareType type() const;
    /// The address ("nfs://server/export"); an empty, invalid URL without a backend.
    QUrl url() const;

private:
    explicit NetworkShare(QObject *backendObject);
    friend class Device;
};
}

#endif
