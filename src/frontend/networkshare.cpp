#include <Hardel/networkshare.h>
#include <Hardel/private/networkshare_p.h>

#include <Hardel/Ifaces/networkshare.h>

using namespace Hardel;

namespace
{
// Known by name, so that reading type gives a ShareType value. Registered when the library is
// loaded, before any thread can race on Qt's type table.
void registerEnumerations()
{
    qRegisterMetaType<NetworkShare::ShareType>();
}
}
Q_CONSTRUCTOR_FUNCTION(registerEnumerations)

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
