#ifndef HARDEL_TOOLS_INTERFACECLASSES_H
#define HARDEL_TOOLS_INTERFACECLASSES_H

#include <Hardel/deviceinterface.h>

#include <QtCore/QStringList>
#include <QtCore/QVector>

namespace Hardel
{
namespace Tools
{
/**
 * The typed interface classes by their type, for what the tool tells about them without a
 * device at hand: the interface names, and the properties a query or a completion may name.
 */
class InterfaceClasses
{
public:
    /// The class of @p type; null for Unknown and Last.
    static const QMetaObject *metaObject(DeviceInterface::Type type);
    /// The keys of DeviceInterface::Type that name an interface, in declared order.
    static const QStringList &names();
    /// The types names() names, in the same order.
    static const QVector<DeviceInterface::Type> &types();
    /// The properties the class of @p type declares beyond DeviceInterface's, in declared order.
    static QStringList propertyNames(DeviceInterface::Type type);
};
}
}

#endif
