#include "qmlinterface_p.h"

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>

#include <QtQml/QQmlEngine>

namespace Hardel
{
QObject *interfaceForQml(const QString &udi, const QString &type)
{
    // An unknown name comes back as -1, outside the enumeration's values: keep it an int.
    const int ifaceType = int(DeviceInterface::stringToType(type));
    if (ifaceType < 0)
        return nullptr;
    QObject *iface = Device(udi).asDeviceInterface(static_cast<DeviceInterface::Type>(ifaceType));
    // The device record owns the interface: without this, the engine would take an object
    // without parent into its own hands and delete it on garbage collection.
    if (iface)
        QQmlEngine::setObjectOwnership(iface, QQmlEngine::CppOwnership);
    return iface;
}
}
