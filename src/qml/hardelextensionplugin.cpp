#include "hardelextensionplugin.h"

#include "devicemodel.h"
#include "devices.h"

#include <QtQml/qqml.h>

void HardelExtensionPlugin::registerTypes(const char *uri)
{
    // The engine passes the module's URI from its qmldir.
    qmlRegisterType<Hardel::Devices>(uri, 1, 0, "Devices");
    // 1.1: Devices gains `valid` (its revision 1); the list model is new.
    qmlRegisterType<Hardel::Devices, 1>(uri, 1, 1, "Devices");
    qmlRegisterType<Hardel::DeviceModel>(uri, 1, 1, "DeviceModel");
}
