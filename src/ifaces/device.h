#ifndef HARDEL_IFACES_DEVICE_H
#define HARDEL_IFACES_DEVICE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace Hardel
{
namespace Ifaces
{
/**
 * Contract of a backend device object: one per device and frontend record. It answers the
 * device's identity and makes its capability objects.
 */
class HARDEL_EXPORT Device : public QObject
{
    Q_OBJECT

public:
    explicit Device(QObject *parent = nullptr);
    ~Device() override;

    virtual QString udi() const = 0;
    /// The parent device's UDI; empty (the default) for a device without parent.
    virtual QString parentUdi() const;
    virtual QString vendor() const = 0;
    virtual QString product() const = 0;
    virtual QString icon() const = 0;
    virtual QStringList emblems() const = 0;
    /// A user-visible name; the default is description().
    virtual QString displayName() const;
    virtual QString description() const = 0;
    virtual bool offersInterface(const Hardel::DeviceInterface::Type &type) const = 0;
    /**
     * A new capability object for @p type answering that type's contract identifier, or null.
     * The frontend wrapper deletes it unless it is destroyed first, so a backend may parent it.
     */
    virtual QObject *makeInterfaceObject(const Hardel::DeviceInterface::Type &type) = 0;

    /// "/org/brunto/hardel/Device_" followed by the UDI with every byte but [A-Za-z0-9] as _XX.
    QString objectPath() const;
};
}
}

#endif
