/*
 * Registers the QML singleton SimulatedMachine, version 1.0, with a callback that builds one
 * MachineControls for each engine asking.
 */
#include "hardeltestingplugin.h"

#include "machinecontrols.h"

#include <QtQml/qqml.h>

void HardelTestingPlugin::registerTypes(const char *uri)
{
    qmlRegisterSingletonType<Hardel::MachineControls>(uri, 1, 0, "SimulatedMachine",
                                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new Hardel::MachineControls; });
}
