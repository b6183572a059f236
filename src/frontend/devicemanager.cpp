#include <Hardel/private/devicemanager_p.h>

#include <Hardel/device.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/storageaccessindex_p.h>

#include <Hardel/Ifaces/device.h>
#include <Hardel/Ifaces/devicemanager.h>
#include <Hardel/Ifaces/shareddevices.h>

#include <QtCore/QMetaType>
#include <QtCore/QThreadStorage>

#include <cstring>

using namespace Hardel;

namespace
{
// One registry per thread; the storage deletes it when the thread ends.
QThreadStorage<DeviceManagerPrivate *> &threadRegistrySlot()
{
    static QThreadStorage<DeviceManagerPrivate *> slot;
    return slot;
}
}

DeviceManagerPrivate::DeviceManagerPrivate()
    : m_nullDevice(new DevicePrivate(QString()))
{
    // The change-map type is registered once, when the library is loaded (genericinterface.cpp):
    // registering it again in every thread's registry would only contend on Qt's type lock.
    loadManagers();

    const QList<QObject *> backends = managerList();
    for (QObject *backend : backends) {
        if (auto *manager = qobject_cast<Ifaces::DeviceManager *>(backend)) {
            m_served.append({manager, manager->managedPrefix(), qobject_cast<Ifaces::SharedDevices *>(backend)});
        }
        const QMetaObject *meta = backend->metaObject();
        // Backends without these signals simply stay unconnected, without a warning.
        if (meta->indexOfSignal("deviceAdded(QString)") >= 0) {
            connect(backend, SIGNAL(deviceAdded(QString)), this, SLOT(_k_deviceAdded(QString)));
        }
        if (meta->indexOfSignal("deviceRemoved(QString)") >= 0) {
            connect(backend, SIGNAL(deviceRemoved(QString)), this, SLOT(_k_deviceRemoved(QString)));
        }
    }
}

DeviceManagerPrivate::~DeviceManagerPrivate()
{
    const QList<QObject *> backends = managerList();
    for (QObject *backend : backends) {
        disconnect(backend, nullptr, this, nullptr);
    }
    // Its handles let go of their records while the registry can still be told.
    delete m_storageAccessIndex;
    m_storageAccessIndex = nullptr;

    // Records kept only by their interface cache (or waiting for a deferred deletion) go now.
    // Records that a handle still holds outlive the registry: they lose their backend objects,
    // which belong to the managers' world, and stay behind as invalid records for the handles.
    indexListed();
    const QHash<QString, DevicePrivate *> records = m_devicesMap;
    for (DevicePrivate *record : records) {
        record->ref.ref(); // hold it while the cache lets go of its own reference
        record->setRegistry(nullptr);
        record->attachBackend(nullptr);
        if (!record->ref.deref()) {
            delete record;
        }
    }
    m_devicesMap.clear();
    m_nullDevice.reset();
    // The ManagerBasePrivate part deletes the backend managers next.
}

DeviceManagerPrivate *DeviceManagerPrivate::instance()
{
    QThreadStorage<DeviceManagerPrivate *> &slot = threadRegistrySlot();
    if (!slot.hasLocalData()) {
        slot.setLocalData(new DeviceManagerPrivate());
    }
    return slot.localData();
}

bool DeviceManagerPrivate::hasInstance()
{
    return threadRegistrySlot().hasLocalData();
}

DevicePrivate *DeviceManagerPrivate::recordForUdi(const QString &udi)
{
    if (udi.isEmpty()) {
        return m_nullDevice.data();
    }

    indexListed();
    // One look-up whether the record is there or not: the entry is made empty, then filled.
    DevicePrivate *&entry = m_devicesMap[udi];
    if (entry) {
        return entry;
    }
    DevicePrivate *record = nullptr;
    try {
        record = newRecord(udi);
    } catch (...) {
        m_devicesMap.remove(udi); // every entry is a live record
        throw;
    }
    entry = record;
    if (m_devicesMap.size() > m_roomFor) {
        m_roomFor = m_devicesMap.size();
        m_devicesMap.reserve(m_roomFor);
    }
    return record;
}

const QVector<DevicePrivate *> &DeviceManagerPrivate::recordsForListing(const QStringList &udis)
{
    // Applications list far more often than devices come and go, and mostly while holding the
    // previous list: then the same records serve, without a hash look-up per device.
    const bool same = !udis.isEmpty() && m_listed.size() == udis.size() && m_listed.constBegin() == udis.constBegin()
        && m_listedAt == m_recordsGone;
    if (same) {
        return m_listedRecords;
    }
    // The records of a listing made while the registry holds none go into the hash only when
    // it is first read: a first listing of a large machine cost a hash insertion (and its cache
    // misses) per device, and many applications list without ever looking a UDI up. A UDI
    // listed twice would need the hash to find its record; in ascending order none is.
    const bool fresh = m_devicesMap.isEmpty() && !m_listingUnindexed;
    indexListed();
    m_listed = QStringList();
    m_listedRecords.clear();
    m_listedRecords.reserve(udis.size());
    m_listingUnindexed = fresh;
    for (int i = 0; i < udis.size(); ++i) {
        const QString &udi = udis.at(i);
        if (m_listingUnindexed && (udi.isEmpty() || (i > 0 && !(udis.at(i - 1) < udi)))) {
            indexListed();
        }
        if (!m_listingUnindexed) {
            m_listedRecords.append(recordForUdi(udi));
            continue;
        }
        m_listedRecords.append(newRecord(udi));
    }
    m_listed = udis;
    m_listedAt = m_recordsGone;
    return m_listedRecords;
}

DevicePrivate *DeviceManagerPrivate::newRecord(const QString &udi)
{
    auto *record = new DevicePrivate(udi);
    record->setRegistry(this);
    record->makeBackendOnDemand();
    return record;
}

void DeviceManagerPrivate::indexListed()
{
    if (!m_listingUnindexed) {
        return;
    }
    m_listingUnindexed = false;
    m_roomFor = qMax(m_roomFor, m_listedRecords.size());
    m_devicesMap.reserve(m_roomFor);
    for (DevicePrivate *record : qAsConst(m_listedRecords)) {
        m_devicesMap.insert(record->udi(), record);
    }
}

DevicePrivate *DeviceManagerPrivate::recordHeldBy(const Device &device)
{
    return device.d.data();
}

void DeviceManagerPrivate::expectRecords(int count)
{
    indexListed();
    if (count > m_roomFor) {
        m_roomFor = count;
        m_devicesMap.reserve(m_roomFor);
    }
}

StorageAccessIndex *DeviceManagerPrivate::storageAccessIndex()
{
    if (!m_storageAccessIndex) {
        m_storageAccessIndex = new StorageAccessIndex(this);
    }
    return m_storageAccessIndex;
}

const DeviceManagerPrivate::Served *DeviceManagerPrivate::servedFor(const QString &udi) const
{
    // Asked for every record of a first listing: QString::startsWith() answers the same (a null
    // UDI begins only with a null prefix) through several calls.
    for (const Served &served : qAsConst(m_served)) {
        const QString &prefix = served.prefix;
        const bool begins = udi.isNull() ? prefix.isNull()
                                         : udi.size() >= prefix.size()
                                && std::memcmp(udi.constData(), prefix.constData(), size_t(prefix.size()) * sizeof(QChar)) == 0;
        if (begins) {
            return &served;
        }
    }
    return nullptr;
}

QObject *DeviceManagerPrivate::backendDeviceFor(const QString &udi)
{
    const Served *served = servedFor(udi);
    if (!served) {
        return nullptr;
    }
    QObject *object = served->manager->makeDeviceObject(udi);
    if (object && !qobject_cast<Ifaces::Device *>(object)) {
        delete object;
        return nullptr;
    }
    return object;
}

const Ifaces::SharedDevices *DeviceManagerPrivate::sharerOf(const QString &udi) const
{
    const Served *served = servedFor(udi);
    return served ? served->shared : nullptr;
}

bool DeviceManagerPrivate::serves(const QString &udi) const
{
    return servedFor(udi) != nullptr;
}

void DeviceManagerPrivate::_k_deviceAdded(const QString &udi)
{
    indexListed();
    const auto it = m_devicesMap.constFind(udi);
    if (it != m_devicesMap.constEnd()) {
        DevicePrivate *record = it.value();
        if (!record->attachedBackend()) {
            record->attachBackend(backendDeviceFor(udi));
        }
    }
    Q_EMIT deviceAdded(udi);
}

void DeviceManagerPrivate::_k_deviceRemoved(const QString &udi)
{
    indexListed();
    const auto it = m_devicesMap.constFind(udi);
    if (it != m_devicesMap.constEnd()) {
        it.value()->attachBackend(nullptr);
    }
    Q_EMIT deviceRemoved(udi);
}

void DeviceManagerPrivate::forgetRecord(DevicePrivate *record)
{
    // Not erase(it): that also finds the next node, a walk over the empty buckets that follow,
    // and the hash keeps room for the most records it held however few it holds now.
    ++m_recordsGone;
    indexListed();
    const auto it = m_devicesMap.constFind(record->udi());
    if (it != m_devicesMap.constEnd() && it.value() == record) {
        m_devicesMap.remove(record->udi());
    }
}

void DeviceManagerPrivate::_k_destroyed(QObject *object)
{
    // Records report their end through forgetRecord(); this slot serves callers by name, and
    // only while the record is still one (a destroyed() signal comes too late to tell).
    if (auto *record = qobject_cast<DevicePrivate *>(object)) {
        forgetRecord(record);
    }
}

QList<Device> Device::allDevices()
{
    QList<Device> list;
    // The registry once for the whole list, not once per handle: a large machine lists often.
    DeviceManagerPrivate *registry = DeviceManagerPrivate::instance();
    const QList<QObject *> backends = registry->managerList();
    for (QObject *backend : backends) {
        Ifaces::DeviceManager *manager = qobject_cast<Ifaces::DeviceManager *>(backend);
        if (!manager) {
            continue;
        }
        const QStringList udis = manager->allUdis();
        list.reserve(list.size() + udis.size());
        registry->expectRecords(list.size() + udis.size()); // every one of them will have a record
        for (DevicePrivate *record : registry->recordsForListing(udis)) {
            list.append(Device(record));
        }
    }
    return list;
}
