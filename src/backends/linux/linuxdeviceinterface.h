#ifndef HARDEL_BACKENDS_LINUX_LINUXDEVICEINTERFACE_H
#define HARDEL_BACKENDS_LINUX_LINUXDEVICEINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/deviceinterface.h>
#include <Hardel/hardel_export.h>
#include <QtCore/QObject>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class LinuxDevice;
class LinuxDeviceRecord;
struct LinuxDeviceData;

/**
 * Base of the live capability objects: each is a child of the device it was made for and reads
 * its record. Contracts are named fully qualified, so the meta-object cast answers
 * "Hardel::Ifaces::..." as well as the identifier.
 */
class HARDEL_EXPORT LinuxDeviceInterface : public QObject, public virtual Hardel::Ifaces::DeviceInterface
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::DeviceInterface)

public:
    explicit LinuxDeviceInterface(LinuxDevice *device);
    ~LinuxDeviceInterface() override;

protected:
    LinuxDevice *linuxDevice() const;
    LinuxDeviceRecord *record() const;
    const LinuxDeviceData &data() const;
    QString deviceUdi() const;

private:
    LinuxDevice *m_device;
};
}
}
}

#endif
