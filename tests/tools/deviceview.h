#ifndef HARDEL_TESTS_DEVICEVIEW_H
#define HARDEL_TESTS_DEVICEVIEW_H

#include "devicetree.h"
#include "valueformat.h"

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>

#include <QtCore/QMap>
#include <QtCore/QMetaProperty>
#include <QtCore/QStringList>

#include <functional>

// Everything the frontend shows of the calling thread's machine, one entry per device (under
// the UDI @p udiOf gives it) and per fact: the identity, the interfaces and every property of
// every typed interface, as text. Two machines that show the same compare equal.
inline QMap<QString, QString> machineView(const std::function<QString(const QString &)> &udiOf)
{
    using namespace Hardel;
    QMap<QString, QString> view;
    const QList<Device> all = Device::allDevices();
    for (const Device &device : all) {
        const QString udi = udiOf(device.udi());
        view.insert(udi + QStringLiteral(" product"), device.product());
        view.insert(udi + QStringLiteral(" vendor"), device.vendor());
        view.insert(udi + QStringLiteral(" icon"), device.icon());
        view.insert(udi + QStringLiteral(" emblems"), device.emblems().join(QLatin1Char(',')));
        view.insert(udi + QStringLiteral(" parent"), device.parentUdi().isEmpty() ? QString() : udiOf(device.parentUdi()));
        const QStringList names = Tools::DeviceTree::interfaceNames(device);
        view.insert(udi + QStringLiteral(" interfaces"), names.join(QLatin1Char(',')));
        for (const QString &name : names) {
            const DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::stringToType(name));
            const QMetaObject *mo = iface->metaObject();
            for (int i = DeviceInterface::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
                const QMetaProperty property = mo->property(i);
                view.insert(udi + QLatin1Char(' ') + name + QLatin1Char('.') + QLatin1String(property.name()),
                            Tools::ValueFormat::toText(property.read(iface), property.enumerator()));
            }
        }
    }
    return view;
}

#endif
