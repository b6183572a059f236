/*
 * Renders one device in two forms that follow the same path: take the interface names from
 * DeviceTree, turn each name back into a type, ask the device for that interface object, then read
 * its properties through Qt's meta-object system. Values pass through ValueFormat, to text in one
 * form and to JSON in the other. Only the text form adds units, and only for the Battery
 * interface. Nothing is cached between calls, so each call reads the properties again.
 */
#include "devicedetails.h"

#include "devicetree.h"
#include "jsonwriter.h"
#include "valueformat.h"

#include <Hardel/genericinterface.h>

#include <QtCore/QHash>
#include <QtCore/QMetaProperty>
#include <QtCore/QTextStream>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
struct PropertyValue {
    QString name;
    QVariant value;
    // Invalid (default-constructed) for a property that is neither an enumeration nor a flag type.
    QMetaEnum enumerator;
};

// The properties an interface class declares, its storage base classes' included, without
// those of QObject and DeviceInterface.
QList<PropertyValue> interfaceProperties(const DeviceInterface *iface)
{
    QList<PropertyValue> values;
    const QMetaObject *mo = iface->metaObject();
    // Qt numbers inherited properties before a class's own, so starting at the base class's count
    // skips exactly those of QObject and DeviceInterface.
    for (int i = DeviceInterface::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        values.append({QString::fromLatin1(p.name()), p.read(iface),
                       p.isEnumType() ? p.enumerator() : QMetaEnum()});
    }
    return values;
}

// Keeps an empty field visible in the text form; the dash is for display only and never reaches
// the JSON.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : ValueFormat::printable(text);
}
}

DeviceDetails::DeviceDetails(const Device &device)
    : m_device(device)
{
}

QString DeviceDetails::withUnit(const QString &name, const QVariant &value, const QString &text, bool ascii)
{
    // Keyed by property name alone, so the caller must first make sure that the property belongs
    // to a Battery.
    static const QHash<QString, QString> units = {
        {QStringLiteral("energy"), QStringLiteral("Wh")},          {QStringLiteral("energyFull"), QStringLiteral("Wh")},
        {QStringLiteral("energyFullDesign"), QStringLiteral("Wh")}, {QStringLiteral("energyRate"), QStringLiteral("W")},
        {QStringLiteral("voltage"), QStringLiteral("V")},          {QStringLiteral("chargePercent"), QStringLiteral("%")},
        {QStringLiteral("capacity"), QStringLiteral("%")},
    };
    if (name == QLatin1String("temperature")) {
        return text + (ascii ? QStringLiteral(" degrees C") : QStringLiteral(" °C"));
    }
    if (name == QLatin1String("timeToEmpty") || name == QLatin1String("timeToFull") || name == QLatin1String("remainingTime")) {
        bool ok = false;
        const qlonglong seconds = value.toLongLong(&ok);
        // Negative: unknown (remainingTime's default), zero: nothing to wait for.
        if (!ok || seconds <= 0) {
            return text;
        }
        // Rounds to the nearest minute: 13642 s gives 13672 / 60 = 227 minutes, hence 3 h 47 min.
        // Anything from 1 to 29 s shows as 0 h 0 min.
        const qlonglong minutes = (seconds + 30) / 60;
        return QStringLiteral("%1 s (%2 h %3 min)").arg(text).arg(minutes / 60).arg(minutes % 60);
    }
    const auto unit = units.constFind(name);
    return unit == units.constEnd() ? text : text + QLatin1Char(' ') + unit.value();
}

void DeviceDetails::printText(QTextStream &out, const Terminal &terminal) const
{
    const QStringList interfaces = DeviceTree::interfaceNames(m_device);
    out << "UDI:          " << ValueFormat::printable(m_device.udi()) << '\n'
        << "Parent:       " << orDash(m_device.parentUdi()) << '\n'
        << "Vendor:       " << orDash(m_device.vendor()) << '\n'
        << "Product:      " << orDash(m_device.product()) << '\n'
        << "Description:  " << orDash(m_device.description()) << '\n'
        << "Icon:         " << orDash(m_device.icon()) << '\n'
        << "Emblems:      " << orDash(m_device.emblems().join(QLatin1String(", "))) << '\n'
        << "Interfaces:   " << orDash(interfaces.join(QLatin1String(", "))) << '\n';

    // A copy, because m_device is const in this method and asDeviceInterface is called here on a
    // non-const Device.
    Device device = m_device;
    for (const QString &name : interfaces) {
        out << '\n' << name << '\n';
        const DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::stringToType(name));
        if (!iface) {
            out << "  (the backend offers no object for this interface)\n";
            continue;
        }
        for (const PropertyValue &p : interfaceProperties(iface)) {
            const QString text = ValueFormat::toText(p.value, p.enumerator);
            out << "  " << p.name << ": "
                << (name == QLatin1String("Battery") ? withUnit(p.name, p.value, text, terminal.ascii) : text) << '\n';
        }
        // A generic interface also carries a map of properties that its meta-object does not list
        // one by one. QVariantMap iterates in key order, so the output order is stable.
        if (const auto *generic = qobject_cast<const GenericInterface *>(iface)) {
            const QVariantMap all = generic->allProperties();
            out << "  properties:" << (all.isEmpty() ? " (none)" : "") << '\n';
            for (auto it = all.cbegin(); it != all.cend(); ++it) {
                out << "    " << ValueFormat::quoted(it.key()) << ": " << ValueFormat::toText(it.value()) << '\n';
            }
        }
    }
}

void DeviceDetails::writeProperties(JsonWriter &json) const
{
    json.key(QStringLiteral("properties"));
    json.beginObject();
    Device device = m_device;
    for (const QString &name : DeviceTree::interfaceNames(m_device)) {
        // Written before the object is looked up, so an interface without one still appears, with
        // null as its value.
        json.key(name);
        const DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::stringToType(name));
        if (!iface) {
            json.value(QJsonValue(QJsonValue::Null));
            continue;
        }
        json.beginObject();
        for (const PropertyValue &p : interfaceProperties(iface)) {
            json.key(p.name);
            // No unit is added here: readers of the JSON get the bare value.
            json.value(ValueFormat::toJson(p.value, p.enumerator));
        }
        if (const auto *generic = qobject_cast<const GenericInterface *>(iface)) {
            json.key(QStringLiteral("properties"));
            json.value(ValueFormat::toJson(generic->allProperties()));
        }
        json.endObject();
    }
    // Closes "properties" only; the device object around it stays open for the caller to finish.
    json.endObject();
}
