/*
 * Presents one device record through the generic device contract. Names and UDIs come straight
 * from the record, while icon and emblems are worked out by a shared helper from the interfaces
 * and the access state. offersInterface() is the gate that makeInterfaceObject() passes before it
 * builds a capability object. Those objects are children of the device and read the same record
 * through it, so they must not outlive it.
 */
#include <Hardel/private/linuxdevice.h>

#include <Hardel/private/deviceidentity.h>
#include <Hardel/private/linuxbattery.h>
#include <Hardel/private/linuxblock.h>
#include <Hardel/private/linuxcamera.h>
#include <Hardel/private/linuxdevicerecord_p.h>
#include <Hardel/private/linuxgenericinterface.h>
#include <Hardel/private/linuxnetworkshare.h>
#include <Hardel/private/linuxopticaldisc.h>
#include <Hardel/private/linuxopticaldrive.h>
#include <Hardel/private/linuxportablemediaplayer.h>
#include <Hardel/private/linuxprocessor.h>
#include <Hardel/private/linuxstorageaccess.h>
#include <Hardel/private/linuxstoragedrive.h>
#include <Hardel/private/linuxstoragevolume.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxDevice::LinuxDevice(const QSharedPointer<LinuxDeviceRecord> &record)
    : Ifaces::Device(nullptr)
    , m_record(record)
{
}

LinuxDevice::~LinuxDevice()
{
    // The interface objects are children and must go while the record they read still exists.
    qDeleteAll(children());
}

LinuxDeviceRecord *LinuxDevice::record() const
{
    return m_record.data();
}

QString LinuxDevice::udi() const
{
    return m_record->data.udi;
}

QString LinuxDevice::parentUdi() const
{
    return m_record->data.parentUdi;
}

QString LinuxDevice::vendor() const
{
    return m_record->data.vendor;
}

QString LinuxDevice::product() const
{
    return m_record->data.product;
}

QString LinuxDevice::icon() const
{
    return Backends::Shared::DeviceIdentity::icon(!parentUdi().isEmpty(),
                                                  [this](DeviceInterface::Type type) { return offersInterface(type); });
}

QStringList LinuxDevice::emblems() const
{
    return Backends::Shared::DeviceIdentity::emblems(offersInterface(DeviceInterface::StorageAccess), m_record->data.accessible);
}

QString LinuxDevice::description() const
{
    return product();
}

bool LinuxDevice::offersInterface(const DeviceInterface::Type &type) const
{
    // The reader never puts the generic interface in the set, so it is granted here; a power
    // adapter, whose set is empty, still offers this one.
    return type == DeviceInterface::GenericInterface || m_record->data.interfaces.contains(type);
}

QObject *LinuxDevice::makeInterfaceObject(const DeviceInterface::Type &type)
{
    // The record decides, so a type the switch knows is still refused when this device lacks it,
    // and callers must expect null.
    if (!offersInterface(type)) {
        return nullptr;
    }
    switch (type) {
    case DeviceInterface::GenericInterface:
        return new LinuxGenericInterface(this);
    case DeviceInterface::Processor:
        return new LinuxProcessor(this);
    case DeviceInterface::Block:
        return new LinuxBlock(this);
    case DeviceInterface::StorageAccess:
        return new LinuxStorageAccess(this);
    case DeviceInterface::StorageDrive:
        return new LinuxStorageDrive(this);
    case DeviceInterface::OpticalDrive:
        return new LinuxOpticalDrive(this);
    case DeviceInterface::StorageVolume:
        return new LinuxStorageVolume(this);
    case DeviceInterface::OpticalDisc:
        return new LinuxOpticalDisc(this);
    case DeviceInterface::Camera:
        return new LinuxCamera(this);
    case DeviceInterface::PortableMediaPlayer:
        return new LinuxPortableMediaPlayer(this);
    case DeviceInterface::Battery:
        return new LinuxBattery(this);
    case DeviceInterface::NetworkShare:
        return new LinuxNetworkShare(this);
    default:
        break;
    }
    // Reached when the record lists a type that has no class in the switch.
    return nullptr;
}
