#ifndef HARDEL_BACKENDS_LINUX_LINUXGENERICINTERFACE_H
#define HARDEL_BACKENDS_LINUX_LINUXGENERICINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/genericinterface.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxdeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * Every udev property of the device and, by their names, its sysfs attributes (read when asked).
 * propertyChanged() reports the udev properties that an event changed.
 */
class HARDEL_EXPORT LinuxGenericInterface : public LinuxDeviceInterface, public Hardel::Ifaces::GenericInterface
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::GenericInterface)

public:
    explicit LinuxGenericInterface(LinuxDevice *device);
    ~LinuxGenericInterface() override;

    QVariant property(const QString &key) const override;
    QMap<QString, QVariant> allProperties() const override;
    bool propertyExists(const QString &key) const override;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes) override;
    void conditionRaised(const QString &condition, const QString &reason) override;
};
}
}
}

#endif
