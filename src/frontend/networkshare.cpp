/*
 * Asks the backend object for a share's protocol and address through call(), giving Unknown or an
 * empty URL when there is no backend.
 */
#include <Hardel/networkshare.h>
#include <Hardel/private/networkshare_p.h>

#include <Hardel/Ifaces/networkshare.h>

using namespace Hardel;

NetworkShare::NetworkShare(QObject *backendObject)
    : DeviceInterface(*new NetworkSharePrivate(), backendObject)
{
}

NetworkShare::~NetworkShare() = default;

NetworkShare::ShareType NetworkShare::type() const
{
    return d_func()->call(Unknown, &Ifaces::NetworkShare::type);
}

QUrl NetworkShare::url() const
{
    return d_func()->call(QUrl(), &Ifaces::NetworkShare::url);
}
