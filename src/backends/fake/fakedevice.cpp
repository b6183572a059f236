#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakedevice_p.h>

#include <Hardel/genericinterface.h>
#include <Hardel/private/fakegenericinterface.h>
#include <Hardel/private/fakebattery.h>
#include <Hardel/private/fakemachinefile.h>
#include <Hardel/private/fakecamera.h>
#include <Hardel/private/fakenetworkshare.h>
#include <Hardel/private/fakeportablemediaplayer.h>
#include <Hardel/private/fakeprocessor.h>

#include <Hardel/private/fakeblock.h>
#include <Hardel/private/fakecdrom.h>
#include <Hardel/private/fakeopticaldisc.h>
#include <Hardel/private/fakestorage.h>
#include <Hardel/private/fakestorageaccess.h>
#include <Hardel/private/fakevolume.h>
#include <Hardel/private/deviceidentity.h>

#include <array>

#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtCore/QVector>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

// ---------------------------------------------------------------------------------------------
// FakeDevice::Private

FakeDevice::Private::Private(const QString &udi, const QMap<QString, QVariant> &propertyMap)
    : QObject(nullptr)
    , udi(udi)
    , propertyMap(propertyMap)
    , interfaces(propertyMap.value(QStringLiteral("interfaces")).toString())
{
}

FakeDevice::Private::Private(const QString &udi, FakeDeviceProperties &&properties)
    : QObject(nullptr)
    , udi(udi)
    , loaded(std::move(properties))
    , interfaces(loaded.interfaces())
{
}

FakeDevice::Private::~Private() = default;

QString FakeDevice::Private::parent() const
{
    return loaded.isEmpty() ? propertyMap.value(QStringLiteral("parent")).toString() : loaded.parent();
}

bool FakeDevice::Private::hasParent() const
{
    return loaded.isEmpty() ? !propertyMap.value(QStringLiteral("parent")).toString().isEmpty() : loaded.hasParent();
}

QMap<QString, QVariant> &FakeDevice::Private::changeableMap()
{
    if (!loaded.isEmpty()) {
        propertyMap = loaded.toMap();
        loaded = FakeDeviceProperties();
        m_name = QString();
        m_nameKnown = false;
    }
    return propertyMap;
}

QString FakeDevice::Private::name() const
{
    if (loaded.isEmpty()) {
        return propertyMap.value(QStringLiteral("name")).toString();
    }
    if (!m_nameKnown) {
        m_name = loaded.text(FakeDeviceProperties::Name);
        m_nameKnown = true;
    }
    return m_name;
}

namespace
{
// QVariant(text).toBool(), without the lower-case copy it makes: only a text of one or five
// characters can read as false besides the empty one ("0", "false" in any case).
QString copyOf(QLatin1String text)
{
    return QString(text);
}

QString copyOf(QStringView text)
{
    return text.toString();
}

// The same for a text held a byte a character (Latin-1) or as UTF-16, without a copy.
template<typename Text>
bool isTrue(const Text &text)
{
    const auto unit = [&text](int i) { return uint(QChar(text.at(i)).unicode()); };
    if (text.size() == 1) {
        return unit(0) != '0';
    }
    if (text.size() != 5) {
        return text.size() != 0;
    }
    for (int i = 0; i < 5; ++i) {
        if (unit(i) >= 0x80) {
            return QVariant(copyOf(text)).toBool();
        }
    }
    // "false" in any case; the bit of the lower case maps no other ASCII character to these.
    static const char word[] = "false";
    for (int i = 0; i < 5; ++i) {
        if ((unit(i) | 0x20) != uint(word[i])) {
            return true;
        }
    }
    return false;
}
}

namespace
{
template<typename Key>
bool loadedTruth(const FakeDeviceProperties &loaded, Key key)
{
    QLatin1String narrow;
    QStringView wide;
    if (!loaded.view(key, &narrow, &wide)) {
        return false; // absent: an invalid variant reads false
    }
    return narrow.data() ? isTrue(narrow) : isTrue(wide);
}
}

bool FakeDevice::Private::truth(const QString &key) const
{
    return loaded.isEmpty() ? propertyMap.value(key).toBool() : loadedTruth(loaded, key);
}

bool FakeDevice::Private::truth(FakeDeviceProperties::KnownKey known, const QString &key) const
{
    return loaded.isEmpty() ? propertyMap.value(key).toBool() : loadedTruth(loaded, known);
}

namespace
{
/**
 * The answers for the last few keys asked, the one that answered last tried first. Devices of one
 * kind share one "interfaces" text, and a listing asks them in turns of a few kinds: what follows
 * from a text is kept for the last few texts rather than worked out for every device.
 */
template<typename Key, typename Value>
class RecentAnswers
{
public:
    template<typename Make>
    Value answer(const Key &key, const Make &make)
    {
        // The texts of a kind are mostly one string, shared by the file's reader: by identity
        // first, then by characters.
        if (m_count > 0 && identical(m_slots[m_last].key, key)) {
            return m_slots[m_last].value;
        }
        for (int i = 0; i < m_count; ++i) {
            if (identical(m_slots[i].key, key)) {
                m_last = i;
                return m_slots[i].value;
            }
        }
        for (int i = 0; i < m_count; ++i) {
            if (m_slots[i].key == key) {
                m_last = i;
                return m_slots[i].value;
            }
        }
        const Value value = make();
        m_slots[m_next] = {key, value};
        m_last = m_next;
        m_next = (m_next + 1) % kept;
        m_count = qMax(m_count, m_next == 0 ? kept : m_next);
        return value;
    }

private:
    static bool identical(const QString &a, const QString &b) { return a.constData() == b.constData() && a.size() == b.size(); }
    static constexpr int kept = 8;
    struct Slot {
        Key key;
        Value value;
    };
    Slot m_slots[kept];
    int m_count = 0;
    int m_next = 0;
    int m_last = 0;
};
}

namespace
{
const QMetaEnum &typeEnum()
{
    static const QMetaEnum meta = QMetaEnum::fromType<DeviceInterface::Type>();
    return meta;
}

// Each key of the type's enumeration by name, to its position: a device's few names are looked
// up, rather than the list searched for every key, on every device that hot-plug brings.
const QHash<QString, int> &typeKeyPositions()
{
    static const QHash<QString, int> positions = [] {
        QHash<QString, int> byName;
        const QMetaEnum &meta = typeEnum();
        for (int i = 0; i < meta.keyCount(); ++i) {
            byName.insert(QLatin1String(meta.key(i)), i);
        }
        return byName;
    }();
    return positions;
}
}

namespace
{
// The position of @p type's key in the enumeration, or -1 for a value that has no key.
int keyPositionOf(DeviceInterface::Type type)
{
    // The small values, which are all the types there are, by a table; the rest by a search.
    static const std::array<qint8, 64> small = [] {
        std::array<qint8, 64> positions;
        positions.fill(-1);
        const QMetaEnum &meta = typeEnum();
        for (int i = qMin(meta.keyCount(), 64) - 1; i >= 0; --i) { // the first key of a value wins
            if (meta.value(i) >= 0 && meta.value(i) < 64) {
                positions[meta.value(i)] = qint8(i);
            }
        }
        return positions;
    }();
    if (int(type) >= 0 && int(type) < 64) {
        return small[int(type)];
    }
    const QMetaEnum &meta = typeEnum();
    for (int i = 0; i < qMin(meta.keyCount(), 64); ++i) {
        if (meta.value(i) == int(type)) {
            return i;
        }
    }
    return -1;
}
}

namespace
{
/// The interfaces an "interfaces" text names, as bits over the keys of DeviceInterface::Type,
/// and whether it names an empty piece; and the answer for every type value below 64 as bits
/// over those values. Only for enumerations of at most 64 keys.
struct OfferedKeys {
    quint64 keys = 0;
    bool unnamed = false;
    quint64 byValue = 0;
};

OfferedKeys offeredKeysOf(const QStringList &names)
{
    const QHash<QString, int> &positions = typeKeyPositions();
    OfferedKeys offered;
    for (const QString &name : names) {
        if (name.isEmpty()) {
            offered.unnamed = true;
            continue;
        }
        const auto at = positions.constFind(name);
        if (at != positions.constEnd()) {
            offered.keys |= quint64(1) << at.value();
        }
    }
    for (int value = 0; value < 64; ++value) {
        const int position = keyPositionOf(DeviceInterface::Type(value));
        if (position >= 0 ? bool(offered.keys & (quint64(1) << position)) : offered.unnamed) {
            offered.byValue |= quint64(1) << value;
        }
    }
    return offered;
}
}

QStringList FakeDevice::Private::offeredNames() const
{
    QStringList names = FakeMachineFile::interfaceNames(interfaces);
    names.append(QStringLiteral("GenericInterface"));
    return names;
}

bool FakeDevice::Private::learnOffers(DeviceInterface::Type type)
{
    // Same answer as looking up DeviceInterface::typeToString(type) in the list, without making
    // a string per question: listings ask every device.
    static const bool keysFitBits = typeEnum().keyCount() <= 64;
    if (!keysFitBits) {
        return offeredNames().contains(DeviceInterface::typeToString(type));
    }
    if (!m_offersKnown) {
        thread_local RecentAnswers<QString, OfferedKeys> known;
        const OfferedKeys offered = known.answer(interfaces, [this] { return offeredKeysOf(offeredNames()); });
        m_offeredKeys = offered.keys;
        m_offeredByValue = offered.byValue;
        m_offersUnnamed = offered.unnamed;
        m_offersKnown = true;
    }
    const int position = keyPositionOf(type);
    return position >= 0 ? bool(m_offeredKeys & (quint64(1) << position)) : m_offersUnnamed;
}

namespace
{
// A receiver may delete any copy, or this record's last sharer, while the change goes round.
QVector<QPointer<FakeDevice>> guarded(const QVarLengthArray<FakeDevice *, 2> &copies)
{
    QVector<QPointer<FakeDevice>> out;
    out.reserve(copies.size());
    for (FakeDevice *copy : copies) {
        out.append(copy);
    }
    return out;
}
}

void FakeDevice::Private::notifyPropertyChanged(const QMap<QString, int> &changes)
{
    if (changeHook) {
        changeHook(changes);
    }
    const QVector<QPointer<FakeDevice>> receivers = guarded(copies);
    Q_EMIT propertyChanged(changes);
    for (const QPointer<FakeDevice> &copy : receivers) {
        if (copy) {
            Q_EMIT copy->propertyChanged(changes);
        }
    }
}

void FakeDevice::Private::notifyConditionRaised(const QString &condition, const QString &reason)
{
    const QVector<QPointer<FakeDevice>> receivers = guarded(copies);
    Q_EMIT conditionRaised(condition, reason);
    for (const QPointer<FakeDevice> &copy : receivers) {
        if (copy) {
            Q_EMIT copy->conditionRaised(condition, reason);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// FakeDevice

FakeDevice::FakeDevice(const QString &udi, const QMap<QString, QVariant> &propertyMap)
    : Ifaces::Device(nullptr)
    , d(QSharedPointer<Private>::create(udi, propertyMap)) // one block with the count
{
    connectPrivate();
}

FakeDevice::FakeDevice(const QString &udi, FakeDeviceProperties &&properties)
    : Ifaces::Device(nullptr)
    , d(QSharedPointer<Private>::create(udi, std::move(properties)))
{
    connectPrivate();
}

FakeDevice::FakeDevice(const FakeDevice &dev)
    : Ifaces::Device(nullptr)
    , d(dev.d)
{
    connectPrivate();
}

FakeDevice::~FakeDevice()
{
    // The interface objects made here are children and go with the QObject part; the state
    // record goes with its last sharer.
    const auto it = std::find(d->copies.begin(), d->copies.end(), this);
    if (it != d->copies.end()) {
        d->copies.erase(it);
    }
    if (d->hookOwner == this) {
        d->changeHook = nullptr;
        d->hookOwner = nullptr;
    }
}

void FakeDevice::connectPrivate()
{
    d->copies.append(this);
}

QString FakeDevice::udi() const
{
    return d->udi;
}

QString FakeDevice::parentUdi() const
{
    return d->parent();
}

QString FakeDevice::vendor() const
{
    return d->text(FakeDeviceProperties::Vendor, QStringLiteral("vendor"));
}

QString FakeDevice::product() const
{
    return d->name();
}

QString FakeDevice::icon() const
{
    // The icon follows from the parent's presence and the interfaces, which follow from the
    // "interfaces" text the device was made with.
    thread_local RecentAnswers<QString, QString> icons[2]; // without a parent, with one
    const bool hasParent = d->hasParent();
    return icons[hasParent].answer(d->interfaces, [&] {
        return Backends::Shared::DeviceIdentity::icon(hasParent, [this](DeviceInterface::Type type) { return offersInterface(type); });
    });
}

QStringList FakeDevice::emblems() const
{
    if (!offersInterface(DeviceInterface::StorageAccess)) {
        return Backends::Shared::DeviceIdentity::emblems(false, false);
    }
    return Backends::Shared::DeviceIdentity::emblems(true, d->truth(FakeDeviceProperties::IsMounted, QStringLiteral("isMounted")));
}

void FakeDevice::prefetch(int stage) const
{
    const Private *record = d.data();
    if (stage == 0) {
        __builtin_prefetch(record);
        __builtin_prefetch(reinterpret_cast<const char *>(record) + 64);
    } else if (const char *block = static_cast<const char *>(record->loaded.address())) {
        // The header, the entries and the first values (the name comes first in most files).
        __builtin_prefetch(block);
        __builtin_prefetch(block + 64);
        __builtin_prefetch(block + 128);
    }
}

QString FakeDevice::description() const
{
    return product();
}

QVariant FakeDevice::property(const QString &key) const
{
    return d->value(key);
}

QMap<QString, QVariant> FakeDevice::allProperties() const
{
    return d->all();
}

bool FakeDevice::propertyExists(const QString &key) const
{
    return d->contains(key);
}

bool FakeDevice::setProperty(const QString &key, const QVariant &value)
{
    if (d->broken) {
        return false;
    }
    QMap<QString, QVariant> &map = d->changeableMap();
    const int change = map.contains(key) ? GenericInterface::PropertyModified : GenericInterface::PropertyAdded;
    map.insert(key, value);
    // A receiver may delete this copy; the local share keeps the record alive for the emission.
    const QSharedPointer<Private> record = d;
    record->notifyPropertyChanged({{key, change}});
    return true;
}

bool FakeDevice::removeProperty(const QString &key)
{
    if (d->broken || !d->contains(key)) {
        return false;
    }
    d->changeableMap().remove(key);
    const QSharedPointer<Private> record = d;
    record->notifyPropertyChanged({{key, int(GenericInterface::PropertyRemoved)}});
    return true;
}

bool FakeDevice::lock(const QString &reason)
{
    if (d->broken || d->locked) {
        return false;
    }
    d->locked = true;
    d->lockReason = reason;
    return true;
}

bool FakeDevice::unlock()
{
    if (d->broken || !d->locked) {
        return false;
    }
    d->locked = false;
    d->lockReason.clear();
    return true;
}

bool FakeDevice::isLocked() const
{
    return d->locked;
}

QString FakeDevice::lockReason() const
{
    return d->lockReason;
}

void FakeDevice::setBroken(bool broken)
{
    d->broken = broken;
}

bool FakeDevice::isBroken() const
{
    return d->broken;
}

void FakeDevice::raiseCondition(const QString &condition, const QString &reason)
{
    const QSharedPointer<Private> record = d;
    record->notifyConditionRaised(condition, reason);
}

bool FakeDevice::offersInterface(const DeviceInterface::Type &type) const
{
    return d->offers(type);
}

void FakeDevice::setChangeHook(std::function<void(const QMap<QString, int> &)> hook)
{
    d->changeHook = std::move(hook);
    d->hookOwner = d->changeHook ? this : nullptr;
}

QObject *FakeDevice::makeInterfaceObject(const DeviceInterface::Type &type)
{
    if (!offersInterface(type)) {
        return nullptr;
    }

    // One row per type; each simulated interface takes this device as its QObject parent.
    switch (type) {
    case DeviceInterface::GenericInterface:
        return new FakeGenericInterface(this);
    case DeviceInterface::Processor:
        return new FakeProcessor(this);
    case DeviceInterface::Camera:
        return new FakeCamera(this);
    case DeviceInterface::PortableMediaPlayer:
        return new FakePortableMediaPlayer(this);
    case DeviceInterface::Battery:
        return new FakeBattery(this);
    case DeviceInterface::NetworkShare:
        return new FakeNetworkShare(this);
    case DeviceInterface::Block:
        return new FakeBlock(this);
    case DeviceInterface::StorageAccess:
        return new FakeStorageAccess(this);
    case DeviceInterface::StorageDrive:
        return new FakeStorage(this);
    case DeviceInterface::OpticalDrive:
        return new FakeCdrom(this);
    case DeviceInterface::StorageVolume:
        return new FakeVolume(this);
    case DeviceInterface::OpticalDisc:
        return new FakeOpticalDisc(this);
    default:
        break;
    }
    return nullptr;
}
