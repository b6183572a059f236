#ifndef HARDEL_NETWORKSHARE_H
#define HARDEL_NETWORKSHARE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QUrl>

namespace Hardel
{
class NetworkSharePrivate;
class Device;

/// A share on the network that the machine can reach: its protocol and its address.
class HARDEL_EXPORT NetworkShare : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(ShareType type READ type)
    Q_PROPERTY(QUrl url READ url)
    Q_DECLARE_PRIVATE(NetworkShare)

public:
    enum ShareType : int {
        Unknown = 0,
        Nfs = 1,
        Cifs = 2,
        Smb3 = 3
    };
    Q_ENUM(ShareType)

    ~NetworkShare() override;

    static constexpr DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::NetworkShare; }

    /// Unknown without a backend.
    ShareType type() const;
    /// An empty, invalid URL without a backend.
    QUrl url() const;

private:
    explicit NetworkShare(QObject *backendObject);
    friend class Device;
};
}

#endif
