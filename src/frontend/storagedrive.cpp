/*
 * Describes a drive in two ways. The plain properties come from the drive's backend object through
 * call(), with a fallback when it is gone, while isInUse() works from the device record and asks
 * the storage accesses of the child devices.
 */
#include <Hardel/Ifaces/storagedrive.h>
#include <Hardel/device.h>
#include <Hardel/predicate.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/storagedrive_p.h>
#include <Hardel/storageaccess.h>
#include <Hardel/storagedrive.h>

using namespace Hardel;

StorageDrive::StorageDrive(QObject *backendObject)
    : DeviceInterface(*new StorageDrivePrivate(), backendObject)
{
}

// A derived class hands in its own private object here, so the base holds that one instead of a
// second StorageDrivePrivate.
StorageDrive::StorageDrive(StorageDrivePrivate &dd, QObject *backendObject)
    : DeviceInterface(dd, backendObject)
{
}

StorageDrive::~StorageDrive() = default;

StorageDrive::Bus StorageDrive::bus() const
{
    return d_func()->call(Platform, &Ifaces::StorageDrive::bus);
}

StorageDrive::DriveType StorageDrive::driveType() const
{
    return d_func()->call(HardDisk, &Ifaces::StorageDrive::driveType);
}

bool StorageDrive::isRemovable() const
{
    return d_func()->call(false, &Ifaces::StorageDrive::isRemovable);
}

bool StorageDrive::isHotpluggable() const
{
    return d_func()->call(false, &Ifaces::StorageDrive::isHotpluggable);
}

qulonglong StorageDrive::size() const
{
    return d_func()->call(qulonglong(0), &Ifaces::StorageDrive::size);
}

bool StorageDrive::isInUse() const
{
    Q_D(const StorageDrive);
    // Only the device record is needed, so the answer survives the drive's own backend object.
    const DevicePrivate *record = d->deviceRecord();
    // Without a record there is no UDI to list children for, so the drive counts as not in use.
    if (!record) {
        return false;
    }
    bool inUse = false;
    // Made once: a query over every drive asks this of each one. Matching only reads it.
    static const Predicate storageAccess(DeviceInterface::StorageAccess);
    const QList<Device> below = Device::listFromQuery(storageAccess, record->udi());
    for (const Device &child : below) {
        if (!child.isDeviceInterface(DeviceInterface::StorageAccess)) {
            continue;
        }
        // A null interface makes the cast yield null, and the child is then passed over.
        if (const auto *access = qobject_cast<const Hardel::StorageAccess *>(child.asDeviceInterface(DeviceInterface::StorageAccess))) {
            // The call stands left of ||, so each child is asked even after one was found mounted;
            // swapping the operands would skip the later ones. With a mounted child followed by an
            // unmounted one, the second step gives false || true, which stays true.
            inUse = access->isAccessible() || inUse;
        }
    }
    return inUse;
}
