#include <Hardel/private/fakemanager.h>

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakedeviceproperties_p.h>
#include <Hardel/private/fakemachinefile.h>
#include <Hardel/private/fakestorageaccess.h>
#include <Hardel/private/fakevolume.h>

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QVector>
#include <QtXml/QDomDocument>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// A copy in memory of its own; empty (and null) texts stay as they are.
QString detached(const QString &text)
{
    return text.isEmpty() ? text : QString(text.constData(), text.size());
}
}

class FakeManager::Private
{
public:
    QMap<QString, FakeDevice *> deviceTable;
    QHash<QString, FakeDevice *> deviceLookup; // deviceTable by hash: the frontend asks per device
    QMap<QString, QVariantMap> unpluggedTable;
    QString machineFilePath;
    QSet<DeviceInterface::Type> interfaceTypes;
    bool machineFileLoaded = false;

    // Children of each parent UDI, ordered like deviceTable, so that listing the children of
    // one device does not walk the whole machine. Kept in step with "parent" changes.
    QHash<QString, QMap<QString, FakeDevice *>> childrenIndex;
    QHash<FakeDevice *, QString> indexedParent;

    // Listings over the whole table, kept until a device comes or goes: applications list far
    // more often than devices are plugged. Which types a device offers never changes.
    QHash<int, QStringList> udisByType; // type (Unknown: every device) -> UDIs in table order

    // The table in its order, its keys beside their devices: made while a file is loaded (the
    // keys are at hand then), else with the first listing since the table last changed.
    // Listings are made from it without walking the map.
    QStringList orderedUdis;
    QVector<FakeDevice *> orderedDevices;

    void order()
    {
        if (!orderedDevices.isEmpty() || deviceTable.isEmpty()) {
            return;
        }
        orderedUdis.reserve(deviceTable.size());
        orderedDevices.reserve(deviceTable.size());
        for (auto device = deviceTable.cbegin(); device != deviceTable.cend(); ++device) {
            orderedUdis.append(device.key());
            orderedDevices.append(device.value());
        }
    }

    // Listings ask for device objects, and for the answers of the devices shared with them, in
    // table order, mostly with the UDIs the table listed. Once the table is in order, the
    // devices after the one asked last are tried first (a listing by type passes over some),
    // then that one again (a listing asks each device several questions). A UDI that holds a
    // key's string data is that key, so no text is compared, and a listing of a large machine
    // needs no hash look-up (and the cache misses it brings) per device. Any other UDI is
    // looked up, and a device found is then found in the order too, where the next look-up
    // starts.
    int askedInOrder = -1; // in orderedDevices
    QMap<QString, FakeDevice *>::const_iterator nextAsked;
    bool nextAskedKnown = false;

    static const void *stringData(const QString &text) { return const_cast<QString &>(text).data_ptr(); }

    // A listing asks for the devices in order, each first question reading the device object,
    // its record and its properties, one after the other and each mostly out of the caches:
    // the devices a few places ahead are brought in meanwhile, a step of that chain each.
    void aheadOf(int at) const
    {
        const int size = orderedDevices.size();
        const FakeDevice *const *devices = orderedDevices.constData();
        if (at + 12 < size) {
            __builtin_prefetch(devices[at + 12]);
        }
        if (at + 6 < size) {
            devices[at + 6]->prefetch(0);
        }
        if (at + 2 < size) {
            devices[at + 2]->prefetch(1);
        }
    }

    FakeDevice *deviceFor(const QString &udi)
    {
        if (orderedDevices.isEmpty()) {
            if (!nextAskedKnown) {
                nextAsked = deviceTable.cbegin();
                nextAskedKnown = true;
            }
            if (nextAsked != deviceTable.cend() && nextAsked.key() == udi) {
                return (nextAsked++).value();
            }
            return deviceLookup.value(udi);
        }
        const void *key = stringData(udi);
        const int from = askedInOrder + 1;
        const int to = qMin(from + 32, orderedUdis.size());
        for (int at = from; at < to; ++at) {
            if (stringData(orderedUdis.at(at)) == key) {
                askedInOrder = at;
                aheadOf(at);
                return orderedDevices.at(at);
            }
        }
        if (askedInOrder >= 0 && stringData(orderedUdis.at(askedInOrder)) == key) {
            return orderedDevices.at(askedInOrder);
        }
        FakeDevice *device = deviceLookup.value(udi);
        if (device) {
            const auto at = std::lower_bound(orderedUdis.cbegin(), orderedUdis.cend(), udi);
            if (at != orderedUdis.cend() && orderedDevices.at(int(at - orderedUdis.cbegin())) == device) {
                askedInOrder = int(at - orderedUdis.cbegin());
            }
        }
        return device;
    }

    // Where the last device was stored while a file's devices are; forgotten with any change.
    QMap<QString, FakeDevice *>::iterator lastStored;
    bool lastStoredKnown = false;

    void tableChanged()
    {
        udisByType.clear();
        orderedUdis.clear();
        orderedDevices.clear();
        askedInOrder = -1;
        nextAskedKnown = false;
        lastStoredKnown = false;
    }

    const QStringList &udisOffering(DeviceInterface::Type type)
    {
        auto it = udisByType.find(int(type));
        if (it == udisByType.end()) {
            order();
            QStringList udis;
            if (type == DeviceInterface::Unknown) {
                udis = orderedUdis;
            } else {
                for (int i = 0; i < orderedDevices.size(); ++i) {
                    if (orderedDevices.at(i)->offersInterface(type)) {
                        udis.append(orderedUdis.at(i));
                    }
                }
            }
            it = udisByType.insert(int(type), udis);
        }
        return it.value();
    }

    void index(FakeDevice *device)
    {
        const QString parent = device->parentUdi();
        indexedParent.insert(device, parent);
        if (!parent.isEmpty()) {
            QMap<QString, FakeDevice *> &children = childrenIndex[parent];
            children.insert(children.cend(), device->udi(), device);
        }
    }

    void unindex(FakeDevice *device)
    {
        const QString parent = indexedParent.take(device);
        if (parent.isEmpty()) {
            return;
        }
        const auto it = childrenIndex.find(parent);
        if (it != childrenIndex.end()) {
            it.value().remove(device->udi());
            if (it.value().isEmpty()) {
                childrenIndex.erase(it);
            }
        }
    }
};

FakeManager::FakeManager(QObject *parent, const QString &xmlFile)
    : Ifaces::DeviceManager(parent)
    , d(new Private)
{
    d->machineFilePath = xmlFile;
    parseMachineFile();
    d->interfaceTypes = {
        DeviceInterface::GenericInterface, DeviceInterface::Processor, DeviceInterface::Block,
        DeviceInterface::StorageAccess, DeviceInterface::StorageDrive, DeviceInterface::OpticalDrive,
        DeviceInterface::StorageVolume, DeviceInterface::OpticalDisc, DeviceInterface::Camera,
        DeviceInterface::PortableMediaPlayer, DeviceInterface::Battery, DeviceInterface::NetworkShare,
    };
}

FakeManager::~FakeManager()
{
    removeAllDevices();
}

void FakeManager::removeAllDevices()
{
    const QMap<QString, FakeDevice *> devices = d->deviceTable;
    d->deviceTable.clear();
    d->deviceLookup.clear();
    tableChanged();
    d->childrenIndex.clear();
    d->indexedParent.clear();
    for (FakeDevice *device : devices) {
        device->setChangeHook(nullptr);
        delete device;
    }
}

QString FakeManager::managedPrefix() const
{
    return FakeMachineFile::udiPrefix();
}

QSet<DeviceInterface::Type> FakeManager::offeredTypes() const
{
    return d->interfaceTypes;
}

QStringList FakeManager::allUdis() const
{
    return d->udisOffering(DeviceInterface::Unknown);
}

QStringList FakeManager::selectUdis(const QString &parentUdi, DeviceInterface::Type type) const
{
    if (parentUdi.isEmpty()) {
        return d->udisOffering(type);
    }

    QStringList udis;
    auto collect = [&udis, type](const QMap<QString, FakeDevice *> &devices) {
        udis.reserve(devices.size());
        for (const FakeDevice *device : devices) {
            if (type == DeviceInterface::Unknown || device->offersInterface(type)) {
                udis.append(device->udi());
            }
        }
    };

    const auto it = d->childrenIndex.constFind(parentUdi);
    if (it != d->childrenIndex.constEnd()) {
        collect(it.value());
    }
    return udis;
}

QObject *FakeManager::makeDeviceObject(const QString &udi)
{
    FakeDevice *device = d->deviceFor(udi);
    return device ? new FakeDevice(*device) : nullptr;
}

const Ifaces::Device *FakeManager::sharedDevice(const QString &udi) const
{
    return d->deviceFor(udi);
}

QVector<FakeManager::Entry> FakeManager::mountedStorage() const
{
    QVector<Entry> mounted;
    // The table's order, which selectUdis() keeps too.
    for (auto it = d->deviceTable.cbegin(); it != d->deviceTable.cend(); ++it) {
        const FakeDevice *device = it.value();
        if (!device->offersInterface(DeviceInterface::StorageAccess) || !FakeStorageAccess::isAccessibleOn(device)) {
            continue;
        }
        Entry entry;
        entry.udi = it.key();
        entry.filePath = FakeStorageAccess::filePathOn(device);
        entry.isVolume = device->offersInterface(DeviceInterface::StorageVolume);
        if (entry.isVolume) {
            entry.usage = FakeVolume::usageOn(device);
        }
        mounted.append(entry);
    }
    return mounted;
}

FakeDevice *FakeManager::loadedDevice(const QString &udi) const
{
    return d->deviceLookup.value(udi);
}

bool FakeManager::isMachineFileLoaded() const
{
    return d->machineFileLoaded;
}

void FakeManager::plug(const QString &udi)
{
    const auto it = d->unpluggedTable.find(udi);
    if (it == d->unpluggedTable.end()) {
        return;
    }
    const QString key = udi; // the argument may refer to data that the steps below replace
    const QVariantMap properties = it.value();
    d->unpluggedTable.erase(it);

    FakeDevice *device = new FakeDevice(key, properties);
    storeDevice(device);
    Q_EMIT deviceAdded(key);
}

void FakeManager::unplug(const QString &udi)
{
    const auto it = d->deviceTable.find(udi);
    if (it == d->deviceTable.end()) {
        return;
    }
    const QString key = udi;
    FakeDevice *device = it.value();
    d->deviceTable.erase(it);
    d->deviceLookup.remove(key);
    tableChanged();
    d->unindex(device);
    device->setChangeHook(nullptr);

    d->unpluggedTable.insert(key, device->allProperties());
    Q_EMIT deviceRemoved(key);
    delete device;
}

void FakeManager::parseMachineFile()
{
    d->machineFileLoaded = false;

    // Nothing is announced unless the whole file is sound. Into an empty manager the devices
    // are stored as they are read (a refused file takes them all away again); beside devices
    // already held they wait until the end, so that a refused file leaves those untouched.
    const bool storeAsRead = d->deviceTable.isEmpty() && d->unpluggedTable.isEmpty();
    QVector<FakeDevice *> waiting;
    QStringList stored;
    // The table's order, made as the devices are stored while their UDIs are at hand: a file
    // lists most devices after the one before them in UDI order, or a few places back (a
    // device's children follow it). One that belongs far back, or a UDI given twice, leaves the
    // order to the first listing.
    QStringList orderedUdis;
    QVector<FakeDevice *> orderedDevices;
    bool ordering = storeAsRead;
    const auto placeInOrder = [&orderedUdis, &orderedDevices](const QString &udi, FakeDevice *device) {
        int at = orderedUdis.size();
        for (int steps = 0; at > 0 && udi < orderedUdis.at(at - 1); --at) {
            if (++steps > 64) {
                return false;
            }
        }
        if (at > 0 && orderedUdis.at(at - 1) == udi) {
            return false;
        }
        orderedUdis.insert(at, udi);
        orderedDevices.insert(at, device);
        return true;
    };
    bool sound = false;
    const FakeMachineFile::LoadFailure failure = FakeMachineFile::streamProperties(
        d->machineFilePath,
        [&](const QString &udi, FakeDeviceProperties &&properties) {
            auto *device = new FakeDevice(udi, std::move(properties));
            if (storeAsRead) {
                storeDevice(device);
                stored.append(device->udi());
                if (ordering && !placeInOrder(stored.constLast(), device)) {
                    ordering = false;
                    orderedUdis = QStringList();
                    orderedDevices = QVector<FakeDevice *>();
                }
            } else {
                waiting.append(device);
            }
        },
        &sound);
    switch (failure) {
    case FakeMachineFile::Loaded:
        break;
    case FakeMachineFile::CannotOpen:
        qWarning() << Q_FUNC_INFO << "Error while opening " << d->machineFilePath;
        break;
    case FakeMachineFile::NotAFile:
        qWarning() << Q_FUNC_INFO << "Error while opening a file that is not a regular file: " << d->machineFilePath;
        break;
    case FakeMachineFile::TooLarge:
        qWarning() << Q_FUNC_INFO << "Error while opening a file larger than" << FakeMachineFile::maximumFileSize
                   << "bytes: " << d->machineFilePath;
        break;
    }
    if (failure != FakeMachineFile::Loaded || !sound) {
        qDeleteAll(waiting);
        if (!stored.isEmpty()) {
            removeAllDevices();
        }
        if (failure == FakeMachineFile::Loaded) {
            qWarning() << Q_FUNC_INFO << "Error while creating the QDomDocument.";
        }
        return;
    }
    qDebug() << Q_FUNC_INFO << "Parsing fake computer XML: " << d->machineFilePath;
    d->machineFileLoaded = true;

    if (!waiting.isEmpty()) {
        d->deviceLookup.reserve(d->deviceLookup.size() + waiting.size());
        d->indexedParent.reserve(d->indexedParent.size() + waiting.size());
    }
    for (FakeDevice *device : qAsConst(waiting)) {
        stored.append(device->udi());
        storeDevice(device);
    }
    if (ordering && !orderedDevices.isEmpty() && orderedDevices.size() == d->deviceTable.size()) {
        d->orderedUdis.swap(orderedUdis);
        d->orderedDevices.swap(orderedDevices);
    }
    for (const QString &udi : qAsConst(stored)) {
        Q_EMIT deviceAdded(udi);
    }
}

FakeDevice *FakeManager::parseDeviceElement(const QDomElement &element)
{
    // Texts taken from a document share its memory: a kept one would hold its nodes resident.
    const QString udi = detached(element.attribute(QStringLiteral("udi")));
    QMap<QString, QVariant> properties;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement property = node.toElement();
        if (property.isNull() || property.tagName() != QLatin1String("property")) {
            continue;
        }
        properties.insert(detached(property.attribute(QStringLiteral("key"))), QVariant(property.text()));
    }
    if (properties.isEmpty()) {
        return nullptr;
    }
    return new FakeDevice(udi, properties);
}

void FakeManager::tableChanged()
{
    // The shared objects come from the table: any change of it may change what they answer.
    d->tableChanged();
    sharedDevicesChanged();
}

void FakeManager::storeDevice(FakeDevice *device)
{
    const QString udi = device->udi();
    // The hash finds a device already known: the ordered table would compare the UDI with a
    // dozen others to say so.
    QMap<QString, FakeDevice *>::iterator stored;
    const auto known = d->deviceLookup.find(udi);
    if (known != d->deviceLookup.end()) {
        FakeDevice *old = known.value();
        d->unindex(old);
        old->setChangeHook(nullptr);
        delete old;
        known.value() = device;
        stored = d->deviceTable.insert(udi, device);
    } else {
        d->deviceLookup.insert(udi, device);
        // A file lists most devices right after the one before them in UDI order (a device's
        // children follow it): handed the place after the last one stored, the map checks its
        // two neighbours instead of searching, and searches when they do not fit.
        const auto hint = d->lastStoredKnown ? std::next(QMap<QString, FakeDevice *>::const_iterator(d->lastStored)) : d->deviceTable.cend();
        stored = d->deviceTable.insert(hint, udi, device);
    }
    tableChanged();
    d->lastStored = stored;
    d->lastStoredKnown = true;
    d->index(device);

    // Every copy shares the table device's state record, and its hook runs before any copy
    // announces a change: the index is right before anyone looks.
    device->setChangeHook([this, device](const QMap<QString, int> &changes) {
        if (changes.contains(QStringLiteral("parent"))) {
            d->unindex(device);
            d->index(device);
        }
    });
}
