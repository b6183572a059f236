#ifndef HARDEL_STORAGEACCESSINDEX_P_H
#define HARDEL_STORAGEACCESSINDEX_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// code and test drivers, and may change from version to version.
//

#include <Hardel/device.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace Hardel
{
class DeviceNotifier;

/**
 * The mounted file systems of one thread's registry, by mount path, for
 * Device::storageAccessFromPath().
 *
 * Walking every storage access on each call costs as much as the machine has mounts; the index
 * answers with one hash look-up per directory level of the path instead. The first look-up of a
 * thread scans the managers' mounted storage (see scan()); the index is built on the second and dropped on any change that can alter an
 * answer: a storage access plugged in, an indexed device unplugged, mounted or unmounted, or one
 * of its properties changed by a backend that reports such changes. It holds a handle for each
 * indexed device, so that the interfaces whose signals it listens to stay alive while it does.
 */
class HARDEL_EXPORT StorageAccessIndex : public QObject
{
    Q_OBJECT

public:
    explicit StorageAccessIndex(DeviceNotifier *notifier);
    ~StorageAccessIndex() override;

    /// The device mounted at the longest mount path that contains @p probe, which ends with the
    /// directory separator; the same answer as walk().
    Device find(const QString &probe);

    /// The look-up by walking every storage access in listing order: what the index must answer.
    static Device walk(const QString &probe);
    /**
     * The same answer as walk(), read from the lists of mounted storage of the managers that
     * keep one (Ifaces::MountedStorage), walking the others: a look-up that keeps nothing then
     * makes no object for a device that is not mounted.
     */
    static Device scan(const QString &probe);

    /// Whether the index is built now (it is built on demand).
    bool isBuilt() const { return m_built; }

private Q_SLOTS:
    void drop();

private:
    void build();
    void onDeviceAdded(const QString &udi);
    void onDeviceRemoved(const QString &udi);

    bool m_built = false;
    bool m_askedBefore = false;
    // Mount path, with its trailing separator, to the first device listed at that path.
    QHash<QString, Device> m_byMountPath;
    // Every indexed device, whatever its mount path: their interfaces report the changes.
    QHash<QString, Device> m_indexed;
};
}

#endif
