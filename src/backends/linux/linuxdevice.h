#ifndef HARDEL_BACKENDS_LINUX_LINUXDEVICE_H
#define HARDEL_BACKENDS_LINUX_LINUXDEVICE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/device.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QSharedPointer>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class LinuxDeviceRecord;

/// A device of the running machine; it and its interface objects read the shared record.
class HARDEL_EXPORT LinuxDevice : public Ifaces::Device
{
    Q_OBJECT

public:
    explicit LinuxDevice(const QSharedPointer<LinuxDeviceRecord> &record);
    ~LinuxDevice() override;

    QString udi() const override;
    QString parentUdi() const override;
    QString vendor() const override;
    QString product() const override;
    QString icon() const override;
    QStringList emblems() const override;
    QString description() const override;
    bool offersInterface(const Hardel::DeviceInterface::Type &type) const override;
    QObject *makeInterfaceObject(const Hardel::DeviceInterface::Type &type) override;

    LinuxDeviceRecord *record() const;

private:
    QSharedPointer<LinuxDeviceRecord> m_record;
};
}
}
}

#endif
