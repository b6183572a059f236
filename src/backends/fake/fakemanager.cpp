#include <Hardel/private/fakemanager.h>

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemachinefile.h>

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtXml/QDomDocument>
#include <QtXml/QXmlSimpleReader>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// The DOM parser drops text made only of white space unless its reader is told to report it,
// and a blank value, or the blank between two nested elements, is text like any other.
bool parseDocument(QDomDocument *document, const QByteArray &content)
{
    QBuffer buffer;
    buffer.setData(content);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QXmlInputSource source(&buffer);
    QXmlSimpleReader reader;
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), true);
    return document->setContent(&source, &reader);
    QT_WARNING_POP
}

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

    // Children of each parent UDI, ordered like deviceTable, so that listing the children of
    // one device does not walk the whole machine. Kept in step with "parent" changes.
    QHash<QString, QMap<QString, FakeDevice *>> childrenIndex;
    QHash<FakeDevice *, QString> indexedParent;

    // Listings over the whole table, kept until a device comes or goes: applications list far
    // more often than devices are plugged. Which types a device offers never changes.
    QHash<int, QStringList> udisByType; // type (Unknown: every device) -> UDIs in table order

    void tableChanged() { udisByType.clear(); }

    const QStringList &udisOffering(DeviceInterface::Type type)
    {
        auto it = udisByType.find(int(type));
        if (it == udisByType.end()) {
            QStringList udis;
            udis.reserve(type == DeviceInterface::Unknown ? deviceTable.size() : 0);
            for (const FakeDevice *device : qAsConst(deviceTable)) {
                if (type == DeviceInterface::Unknown || device->offersInterface(type)) {
                    udis.append(device->udi());
                }
            }
            it = udisByType.insert(int(type), udis);
        }
        return it.value();
    }

    // Texts taken from the document share its memory, and one kept string holds a whole page
    // of freed DOM nodes resident. Keys repeat on every device: one copy of each serves all.
    QSet<QString> keyPool;

    QString pooledKey(const QString &key)
    {
        auto it = keyPool.constFind(key);
        if (it == keyPool.constEnd()) {
            it = keyPool.insert(detached(key));
        }
        return *it;
    }

    void index(FakeDevice *device)
    {
        const QString parent = device->parentUdi();
        indexedParent.insert(device, parent);
        if (!parent.isEmpty()) {
            childrenIndex[parent].insert(device->udi(), device);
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
    const QMap<QString, FakeDevice *> devices = d->deviceTable;
    d->deviceTable.clear();
    d->deviceLookup.clear();
    d->tableChanged();
    d->childrenIndex.clear();
    d->indexedParent.clear();
    for (FakeDevice *device : devices) {
        disconnect(device, nullptr, this, nullptr);
        delete device;
    }
}

QString FakeManager::managedPrefix() const
{
    return QStringLiteral("/org/brunto/hardel/fakehw");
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
    FakeDevice *device = d->deviceLookup.value(udi);
    return device ? new FakeDevice(*device) : nullptr;
}

FakeDevice *FakeManager::loadedDevice(const QString &udi) const
{
    return d->deviceLookup.value(udi);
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
    d->tableChanged();
    d->unindex(device);
    disconnect(device, nullptr, this, nullptr);

    d->unpluggedTable.insert(key, device->allProperties());
    Q_EMIT deviceRemoved(key);
    delete device;
}

void FakeManager::parseMachineFile()
{
    QFile file(d->machineFilePath);
    // An empty name is refused before QFile would log a complaint of its own.
    if (d->machineFilePath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qWarning() << Q_FUNC_INFO << "Error while opening " << d->machineFilePath;
        return;
    }

    QByteArray content = file.readAll();
    QDomDocument document;
    if (!FakeMachineFile::isSafeToParse(content) || !parseDocument(&document, content)) {
        qWarning() << Q_FUNC_INFO << "Error while creating the QDomDocument.";
        file.close();
        return;
    }
    file.close();
    // Released while the document still lives: freed after it, this one large block would make
    // the allocator sort out every freed node of the document at once.
    content.clear();
    qDebug() << Q_FUNC_INFO << "Parsing fake computer XML: " << d->machineFilePath;

    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("device")) {
            continue;
        }
        if (FakeDevice *device = parseDeviceElement(element)) {
            const QString udi = device->udi();
            storeDevice(device);
            Q_EMIT deviceAdded(udi);
        }
    }
    d->keyPool.clear();
}

FakeDevice *FakeManager::parseDeviceElement(const QDomElement &element)
{
    const QString udi = detached(element.attribute(QStringLiteral("udi"))); // see keyPool
    QMap<QString, QVariant> properties;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement property = node.toElement();
        if (property.isNull() || property.tagName() != QLatin1String("property")) {
            continue;
        }
        properties.insert(d->pooledKey(property.attribute(QStringLiteral("key"))), QVariant(property.text()));
    }
    if (properties.isEmpty()) {
        return nullptr;
    }
    return new FakeDevice(udi, properties);
}

void FakeManager::storeDevice(FakeDevice *device)
{
    const QString udi = device->udi();
    const auto it = d->deviceTable.find(udi);
    if (it != d->deviceTable.end()) {
        FakeDevice *old = it.value();
        d->unindex(old);
        disconnect(old, nullptr, this, nullptr);
        delete old;
    }
    d->deviceTable.insert(udi, device);
    d->deviceLookup.insert(udi, device);
    d->tableChanged();
    d->index(device);

    // Every copy shares the table device's state record, and the table device re-emits its
    // notifications before the copies made later do: the index is right before anyone looks.
    connect(device, &FakeDevice::propertyChanged, this, [this, device](const QMap<QString, int> &changes) {
        if (changes.contains(QStringLiteral("parent"))) {
            d->unindex(device);
            d->index(device);
        }
    });
}
