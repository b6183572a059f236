#include "devicedetails.h"

#include "devicetree.h"
#include "valueformat.h"

#include <Hardel/genericinterface.h>

#include <QtCore/QJsonArray>
#include <QtCore/QMetaProperty>
#include <QtCore/QTextStream>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
struct PropertyValue {
    QString name;
    QVariant value;
    QMetaEnum enumerator;
};

// The properties an interface class declares, its storage base classes' included, without
// those of QObject and DeviceInterface.
QList<PropertyValue> interfaceProperties(const DeviceInterface *iface)
{
    QList<PropertyValue> values;
    const QMetaObject *mo = iface->metaObject();
    for (int i = DeviceInterface::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        values.append({QString::fromLatin1(p.name()), p.read(iface),
                       p.isEnumType() ? p.enumerator() : QMetaEnum()});
    }
    return values;
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}
}

DeviceDetails::DeviceDetails(const Device &device)
    : m_device(device)
{
}

void DeviceDetails::printText(QTextStream &out) const
{
    const QStringList interfaces = DeviceTree::interfaceNames(m_device);
    out << "UDI:          " << m_device.udi() << '\n'
        << "Parent:       " << orDash(m_device.parentUdi()) << '\n'
        << "Vendor:       " << orDash(m_device.vendor()) << '\n'
        << "Product:      " << orDash(m_device.product()) << '\n'
        << "Description:  " << orDash(m_device.description()) << '\n'
        << "Icon:         " << orDash(m_device.icon()) << '\n'
        << "Emblems:      " << orDash(m_device.emblems().join(QLatin1String(", "))) << '\n'
        << "Interfaces:   " << orDash(interfaces.join(QLatin1String(", "))) << '\n';

    Device device = m_device;
    for (const QString &name : interfaces) {
        out << '\n' << name << '\n';
        const DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::stringToType(name));
        if (!iface) {
            out << "  (the backend offers no object for this interface)\n";
            continue;
        }
        for (const PropertyValue &p : interfaceProperties(iface)) {
            out << "  " << p.name << ": " << ValueFormat::toText(p.value, p.enumerator) << '\n';
        }
        if (const auto *generic = qobject_cast<const GenericInterface *>(iface)) {
            const QVariantMap all = generic->allProperties();
            out << "  properties:" << (all.isEmpty() ? " (none)" : "") << '\n';
            for (auto it = all.cbegin(); it != all.cend(); ++it) {
                out << "    " << ValueFormat::quoted(it.key()) << ": " << ValueFormat::toText(it.value()) << '\n';
            }
        }
    }
}

QJsonObject DeviceDetails::toJson() const
{
    const QStringList names = DeviceTree::interfaceNames(m_device);
    QJsonObject interfaces;
    Device device = m_device;
    for (const QString &name : names) {
        const DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::stringToType(name));
        if (!iface) {
            interfaces.insert(name, QJsonValue(QJsonValue::Null));
            continue;
        }
        QJsonObject properties;
        for (const PropertyValue &p : interfaceProperties(iface)) {
            properties.insert(p.name, ValueFormat::toJson(p.value, p.enumerator));
        }
        if (const auto *generic = qobject_cast<const GenericInterface *>(iface)) {
            properties.insert(QStringLiteral("properties"), ValueFormat::toJson(generic->allProperties()));
        }
        interfaces.insert(name, properties);
    }
    return QJsonObject{
        {QStringLiteral("udi"), m_device.udi()},
        {QStringLiteral("parentUdi"), m_device.parentUdi()},
        {QStringLiteral("vendor"), m_device.vendor()},
        {QStringLiteral("product"), m_device.product()},
        {QStringLiteral("description"), m_device.description()},
        {QStringLiteral("icon"), m_device.icon()},
        {QStringLiteral("emblems"), QJsonArray::fromStringList(m_device.emblems())},
        {QStringLiteral("interfaceNames"), QJsonArray::fromStringList(names)},
        {QStringLiteral("interfaces"), interfaces},
    };
}
