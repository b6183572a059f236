/*
 * Answers generic property queries from two sources: the udev properties stored in the shared
 * record come first, and sysfs attributes, read at that moment, fill in the rest. Change signals
 * are passed on from the record.
 */
#include <Hardel/private/linuxgenericinterface.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicerecord_p.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxGenericInterface::LinuxGenericInterface(LinuxDevice *device)
    : LinuxDeviceInterface(device)
{
    connect(record(), &LinuxDeviceRecord::propertyChanged, this, &LinuxGenericInterface::propertyChanged);
}

LinuxGenericInterface::~LinuxGenericInterface() = default;

QVariant LinuxGenericInterface::property(const QString &key) const
{
    const auto it = data().properties.constFind(key);
    return it != data().properties.cend() ? it.value() : record()->attribute(key);
}

QMap<QString, QVariant> LinuxGenericInterface::allProperties() const
{
    QMap<QString, QVariant> all = data().properties;
    for (const QString &name : record()->attributeNames()) {
        // A udev property hides an attribute of the same name, the same precedence as in
        // property(), and the attribute is then not read.
        if (!all.contains(name)) {
            all.insert(name, record()->attribute(name));
        }
    }
    return all;
}

bool LinuxGenericInterface::propertyExists(const QString &key) const
{
    return data().properties.contains(key) || record()->attribute(key).isValid();
}
