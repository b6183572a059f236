/*
 * Answers property queries by passing them to the backend object through call(), whose first
 * argument is the result when there is no backend. Change notifications take the other direction,
 * relayed from the backend by the constructor.
 */
#include <Hardel/genericinterface.h>
#include <Hardel/private/genericinterface_p.h>

#include <Hardel/Ifaces/genericinterface.h>

#include <QtCore/QMetaType>

using namespace Hardel;

GenericInterface::GenericInterface(QObject *backendObject)
    : DeviceInterface(*new GenericInterfacePrivate(), backendObject)
{
    if (backendObject) {
        // Signatures are in Qt's normalized form, without const, references or spaces, and must
        // stay in step with the signals the header declares.
        d_func()->forwardSignals(this, {"propertyChanged(QMap<QString,int>)", "conditionRaised(QString,QString)"});
    }
}

GenericInterface::~GenericInterface() = default;

QVariant GenericInterface::property(const QString &key) const
{
    return d_func()->call(QVariant(), &Ifaces::GenericInterface::property, key);
}

QMap<QString, QVariant> GenericInterface::allProperties() const
{
    return d_func()->call(QMap<QString, QVariant>(), &Ifaces::GenericInterface::allProperties);
}

bool GenericInterface::propertyExists(const QString &key) const
{
    return d_func()->call(false, &Ifaces::GenericInterface::propertyExists, key);
}
