#ifndef HARDEL_TESTS_INTERFACETESTHELPERS_H
#define HARDEL_TESTS_INTERFACETESTHELPERS_H

#include <Hardel/SimulatedMachine>
#include <Hardel/private/device_p.h>
#include <Hardel/private/devicemanager_p.h>

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

// The simulated capability object behind a typed interface that the calling thread's device
// record for @p udi has made, reached the way a test driver does. Null when there is none.
template<class FakeClass>
FakeClass *capabilityObject(const QString &udi)
{
    Hardel::DevicePrivate *record = Hardel::DeviceManagerPrivate::instance()->recordForUdi(udi);
    for (int type = Hardel::DeviceInterface::Unknown; record && type <= Hardel::DeviceInterface::NetworkShare; ++type) {
        const Hardel::DeviceInterface *iface = record->cachedInterface(Hardel::DeviceInterface::Type(type));
        if (FakeClass *object = Hardel::SimulatedMachine::backendObject<FakeClass>(iface)) {
            return object;
        }
    }
    return nullptr;
}

// Enumeration and flag properties read as their own types; compare them by value.
inline QVariant plainValue(const QVariant &value)
{
    if (QMetaType::typeFlags(value.userType()) & QMetaType::IsEnumeration) {
        return value.toInt();
    }
    return value;
}

#endif
