#include <Hardel/private/storageaccessindex_p.h>

#include <Hardel/devicenotifier.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/storageaccess.h>
#include <Hardel/storagevolume.h>
#include <Hardel/Ifaces/device.h>
#include <Hardel/Ifaces/devicemanager.h>
#include <Hardel/Ifaces/mountedstorage.h>
#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/Ifaces/storagevolume.h>

#include <memory>

using namespace Hardel;

namespace
{
const QChar separator = QLatin1Char('/');

/**
 * One capability of a device, to ask questions of: the typed interface when the device holds it
 * already, else a backend object made for the questions alone and deleted with this. A look-up
 * that keeps nothing would otherwise make a typed interface (and its signal connections) for
 * every volume only to leave it behind; the getters of a typed interface ask the backend object
 * as they are, so the answers are the same.
 */
template<class Frontend, class Iface>
class Capability
{
public:
    Capability(const Device &device, bool keep)
    {
        if (keep) {
            m_frontend = const_cast<Device &>(device).as<Frontend>();
            return;
        }
        DevicePrivate *record = DeviceManagerPrivate::instance()->recordForUdi(device.udi());
        if (DeviceInterface *cached = record->cachedInterface(Frontend::deviceInterfaceType())) {
            m_frontend = qobject_cast<Frontend *>(cached);
        } else if (auto *backend = qobject_cast<Ifaces::Device *>(record->attachedBackend())) {
            m_own.reset(backend->makeInterfaceObject(Frontend::deviceInterfaceType()));
            m_backend = qobject_cast<Iface *>(m_own.get());
        }
    }

    explicit operator bool() const { return m_frontend || m_backend; }

    template<class R>
    R ask(R (Frontend::*front)() const, R (Iface::*back)() const) const
    {
        return m_frontend ? (m_frontend->*front)() : (m_backend->*back)();
    }

private:
    const Frontend *m_frontend = nullptr;
    std::unique_ptr<QObject> m_own;
    const Iface *m_backend = nullptr;
};

/// The mount path, with its trailing separator, of an accessible storage access whose
/// filePath() is @p filePath; a null string when it takes no part in the look-up: a volume that
/// holds no file system.
QString mountPathFrom(bool isVolume, StorageVolume::UsageType usage, const QString &filePath)
{
    if (isVolume && usage != StorageVolume::FileSystem) {
        return QString();
    }
    // A mounted volume without a mount path still counts as mounted at the separator alone.
    return filePath.endsWith(separator) ? filePath : filePath + separator;
}

/// The mount path of @p device with its trailing separator, or a null string when the device
/// takes no part in the look-up: no storage access, not mounted, or a volume that holds no file
/// system. With @p keep the typed interfaces asked are made and stay with the device.
QString mountPathOf(const Device &device, bool keep)
{
    const Capability<StorageAccess, Ifaces::StorageAccess> access(device, keep);
    // A volume that is not mounted holds no path, whatever mount path it remembers: taken as
    // the separator alone it would claim every path that no mount below the root holds.
    // Asked first, since most volumes are not mounted and their volume interface need not be made.
    if (!access || !access.ask(&StorageAccess::isAccessible, &Ifaces::StorageAccess::isAccessible)) {
        return QString();
    }
    const Capability<StorageVolume, Ifaces::StorageVolume> volume(device, keep);
    const StorageVolume::UsageType usage =
        volume ? volume.ask(&StorageVolume::usage, &Ifaces::StorageVolume::usage) : StorageVolume::Other;
    return mountPathFrom(bool(volume), usage, access.ask(&StorageAccess::filePath, &Ifaces::StorageAccess::filePath));
}

/// The longest mount path that holds the probe so far; strictly longer only, so that among equal
/// mount paths the first device listed wins.
struct Best {
    const QString &probe;
    QString udi;
    int length = 0;

    void consider(const QString &candidate, const QString &mountPath)
    {
        if (!mountPath.isNull() && mountPath.length() > length && probe.startsWith(mountPath)) {
            udi = candidate;
            length = mountPath.length();
        }
    }
};
}

StorageAccessIndex::StorageAccessIndex(DeviceNotifier *notifier)
{
    connect(notifier, &DeviceNotifier::deviceAdded, this, &StorageAccessIndex::onDeviceAdded);
    connect(notifier, &DeviceNotifier::deviceRemoved, this, &StorageAccessIndex::onDeviceRemoved);
}

StorageAccessIndex::~StorageAccessIndex() = default;

Device StorageAccessIndex::walk(const QString &probe)
{
    Best best{probe, QString(), 0};
    const QList<Device> candidates = Device::listFromType(DeviceInterface::StorageAccess, QString());
    for (const Device &candidate : candidates) {
        best.consider(candidate.udi(), mountPathOf(candidate, false));
    }
    return best.udi.isNull() ? Device() : Device(best.udi);
}

Device StorageAccessIndex::scan(const QString &probe)
{
    Best best{probe, QString(), 0};
    // The managers in the order the walk lists their devices.
    const QList<QObject *> backends = DeviceManagerPrivate::instance()->managerList();
    for (QObject *backend : backends) {
        auto *manager = qobject_cast<Ifaces::DeviceManager *>(backend);
        if (!manager || !manager->offeredTypes().contains(DeviceInterface::StorageAccess)) {
            continue;
        }
        if (const auto *mounted = qobject_cast<Ifaces::MountedStorage *>(backend)) {
            for (const Ifaces::MountedStorage::Entry &entry : mounted->mountedStorage()) {
                best.consider(entry.udi, mountPathFrom(entry.isVolume, entry.usage, entry.filePath));
            }
            continue;
        }
        const QStringList udis = manager->selectUdis(QString(), DeviceInterface::StorageAccess);
        for (const QString &udi : udis) {
            best.consider(udi, mountPathOf(Device(udi), false));
        }
    }
    return best.udi.isNull() ? Device() : Device(best.udi);
}

Device StorageAccessIndex::find(const QString &probe)
{
    if (!m_built) {
        // A program that asks once (a command-line tool) gets the scan, which keeps nothing;
        // the index, which keeps every storage access alive, pays from the second look-up on.
        if (!m_askedBefore) {
            m_askedBefore = true;
            return scan(probe);
        }
        build();
    }
    // Every mount path ends with the separator, so one that the probe starts with ends at one of
    // the probe's separators: try them from the last, the longest mount path first.
    // One copy, cut shorter level by level: truncating a string of our own keeps its buffer.
    QString key = probe;
    key.detach();
    for (int end = probe.lastIndexOf(separator); end >= 0;) {
        key.truncate(end + 1);
        const auto it = m_byMountPath.constFind(key);
        if (it != m_byMountPath.constEnd()) {
            return it.value();
        }
        end = end > 0 ? probe.lastIndexOf(separator, end - 1) : -1;
    }
    return Device();
}

void StorageAccessIndex::build()
{
    const QList<Device> candidates = Device::listFromType(DeviceInterface::StorageAccess, QString());
    m_indexed.reserve(candidates.size());
    for (Device candidate : candidates) {
        // Mounting and unmounting, through the typed interface, as every backend reports them.
        if (StorageAccess *access = candidate.as<StorageAccess>()) {
            connect(access, &StorageAccess::accessibilityChanged, this, &StorageAccessIndex::drop,
                    Qt::UniqueConnection);
        }
        // Other changes (a mount path or usage set anew) only where the backend announces them.
        if (QObject *backend = DeviceManagerPrivate::instance()->recordForUdi(candidate.udi())->attachedBackend()) {
            if (backend->metaObject()->indexOfSignal("propertyChanged(QMap<QString,int>)") >= 0) {
                connect(backend, SIGNAL(propertyChanged(QMap<QString,int>)), this, SLOT(drop()),
                        Qt::UniqueConnection);
            }
        }
        m_indexed.insert(candidate.udi(), candidate);

        const QString mountPath = mountPathOf(candidate, true);
        // The first device listed at a mount path is the one a walk would keep.
        if (!mountPath.isNull() && !m_byMountPath.contains(mountPath)) {
            m_byMountPath.insert(mountPath, candidate);
        }
    }
    m_built = true;
}

void StorageAccessIndex::drop()
{
    if (!m_built) {
        return;
    }
    m_built = false;
    for (const Device &device : qAsConst(m_indexed)) {
        if (QObject *backend = DeviceManagerPrivate::instance()->recordForUdi(device.udi())->attachedBackend()) {
            disconnect(backend, nullptr, this, nullptr);
        }
        if (const StorageAccess *access = device.as<StorageAccess>()) {
            disconnect(access, nullptr, this, nullptr);
        }
    }
    m_byMountPath.clear();
    m_indexed.clear();
}

void StorageAccessIndex::onDeviceAdded(const QString &udi)
{
    if (m_built && (m_indexed.contains(udi) || Device(udi).isDeviceInterface(DeviceInterface::StorageAccess))) {
        drop();
    }
}

void StorageAccessIndex::onDeviceRemoved(const QString &udi)
{
    if (m_built && m_indexed.contains(udi)) {
        drop();
    }
}
