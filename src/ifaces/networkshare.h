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
/**
 * \brief Contract of a backend network share.
 * \headerfile networkshare.h <Hardel/Ifaces/networkshare.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.NetworkShare/0.1".
 */
class HARDEL_EXPORT NetworkShare : public virtual DeviceInterface
{
public:
    /// Virtual, for deletion through the contract.
    ~NetworkShare() override;

    /// Answers Hardel::NetworkShare::type().
    virtual Hardel::NetworkShare::ShareType type() const = 0;
    /// Answers Hardel::NetworkShare::url().
    virtual QUrl url() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::NetworkShare, "org.brunto.Hardel.Ifaces.NetworkShare/0.1")

#endif
