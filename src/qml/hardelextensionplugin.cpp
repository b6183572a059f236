#include "hardelextensionplugin.h"

#include "devices.h"

#include <QtQml/qqml.h>

void HardelExtensionPlugin::registerTypes(const char *uri)
{
    // The engine passes the module's URI from its qmldir.
    qmlRegisterType<Hardel::Devices>(uri, 1, 0, "Devices");
}
