#ifndef HARDEL_IFACES_MOUNTEDSTORAGE_H
#define HARDEL_IFACES_MOUNTEDSTORAGE_H

#include <Hardel/hardel_export.h>
#include <Hardel/storagevolume.h>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace Hardel
{
namespace Ifaces
{
/**
 * \brief Optional contract of a backend manager: its mounted storage, read from what it holds.
 * \headerfile mountedstorage.h <Hardel/Ifaces/mountedstorage.h>
 *
 * Looking a path up in a program that holds no device otherwise makes a device object and a
 * storage access object for every storage access of the machine, only to ask whether it is
 * mounted. A manager that knows the answers without making objects (its own table, a mount
 * table) implements this besides Ifaces::DeviceManager and names it in Q_INTERFACES; the
 * frontend finds it with qobject_cast.
 */
class HARDEL_EXPORT MountedStorage
{
public:
    /// What a look-up of a path needs of one accessible storage access.
    struct Entry {
        /// The device.
        QString udi;
        /// What the device's StorageAccess::filePath() gives.
        QString filePath;
        /// Whether the device offers StorageVolume.
        bool isVolume = false;
        /// What the device's StorageVolume::usage() gives, when it offers StorageVolume.
        Hardel::StorageVolume::UsageType usage = Hardel::StorageVolume::Other;
    };

    virtual ~MountedStorage();

    /**
     * Every device of the manager that offers StorageAccess and whose StorageAccess::isAccessible()
     * is true now, in the order selectUdis(QString(), DeviceInterface::StorageAccess) lists them,
     * each with the answers its device objects would give now.
     */
    virtual QVector<Entry> mountedStorage() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::MountedStorage, "org.brunto.Hardel.Ifaces.MountedStorage/0.1")

#endif
