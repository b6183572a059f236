#ifndef HARDEL_TESTS_INTERFACETYPES_H
#define HARDEL_TESTS_INTERFACETYPES_H

#include <Hardel/deviceinterface.h>

#include <QtCore/QList>

namespace TestCommon
{
/// Every named interface type, the values between them that have no name, and Last: what a
/// test asks a device about when every answer counts.
inline QList<Hardel::DeviceInterface::Type> allTypeValues()
{
    QList<Hardel::DeviceInterface::Type> types;
    for (int value = 0; value <= 15; ++value) {
        types.append(Hardel::DeviceInterface::Type(value));
    }
    types.append(Hardel::DeviceInterface::Last);
    return types;
}
}

#endif
