#ifndef HARDEL_IFACES_NETWORKSHARE_H
#define HARDEL_IFACES_NETWORKSHARE_H

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>
#include <Hardel/networkshare.h>

#include <QtCore/QUrl>

namespace Hardel
{
namespace Ifaces
{
/// Contract of a backend network share.
class HARDEL_EXPORT NetworkShare : public virtual DeviceInterface
{
public:
    ~NetworkShare() override;

    virtual Hardel::NetworkShare::ShareType type() const = 0;
    virtual QUrl url() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::NetworkShare, "org.brunto.Hardel.Ifaces.NetworkShare/0.1")

#endif
