#ifndef HARDEL_BACKENDS_FAKE_FAKEDEVICE_P_H
#define HARDEL_BACKENDS_FAKE_FAKEDEVICE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the simulated
// backend and its test drivers, and may change from version to version.
//

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakedeviceproperties_p.h>

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVarLengthArray>

#include <functional>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// The state that every copy of one simulated device shares; its signals reach every copy.
class HARDEL_EXPORT FakeDevice::Private : public QObject
{
    Q_OBJECT

public:
    Private(const QString &udi, const QMap<QString, QVariant> &propertyMap);
    Private(const QString &udi, FakeDeviceProperties &&loaded);
    ~Private() override;

    QVariant value(const QString &key) const { return loaded.isEmpty() ? propertyMap.value(key) : loaded.value(key); }
    /// value() as a string, without the variant for a loaded value.
    QString text(const QString &key) const { return loaded.isEmpty() ? propertyMap.value(key).toString() : loaded.text(key); }
    /// text() and truth() for a key the loaded form knows by its role (@p key is its name).
    QString text(FakeDeviceProperties::KnownKey known, const QString &key) const
    {
        return loaded.isEmpty() ? propertyMap.value(key).toString() : loaded.text(known);
    }
    /// The "name" text. Of the loaded form it is kept once asked: every listing that shows a
    /// device's product and description reads it twice.
    QString name() const;
    /// value(key).toBool(), without the variant and its lower-case copy for a loaded value.
    bool truth(const QString &key) const;
    bool truth(FakeDeviceProperties::KnownKey known, const QString &key) const;
    bool contains(const QString &key) const { return loaded.isEmpty() ? propertyMap.contains(key) : loaded.contains(key); }
    QMap<QString, QVariant> all() const { return loaded.isEmpty() ? propertyMap : loaded.toMap(); }
    QString parent() const;
    /// !parent().isEmpty(), without a copy of the text.
    bool hasParent() const;
    /// The map, for a change: the loaded form is taken into it first.
    QMap<QString, QVariant> &changeableMap();

    /// Whether the interface list names @p type (a value without a name matches an empty piece).
    bool offers(Hardel::DeviceInterface::Type type)
    {
        // Listings ask every device, several times: once learnt, a bit answers.
        if (m_offersKnown && uint(type) < 64) {
            return (m_offeredByValue >> uint(type)) & 1;
        }
        return learnOffers(type);
    }
    /// The names the "interfaces" text gives, and "GenericInterface", which every device offers.
    QStringList offeredNames() const;

    /// Emits the change here and then through every copy, in the order the copies were made.
    void notifyPropertyChanged(const QMap<QString, int> &changes);
    void notifyConditionRaised(const QString &condition, const QString &reason);

    QString udi;
    // The properties: a device read from a machine file holds them in loaded form until it
    // changes one (most never do); the map is used otherwise, and is empty meanwhile.
    QMap<QString, QVariant> propertyMap;
    FakeDeviceProperties loaded;
    // The "interfaces" text the device was made with (shared with its value): the list
    // is cut from it on the first question only, since most devices are never asked.
    QString interfaces;

private:
    // The interface list as bits over the keys of DeviceInterface::Type, and as bits over the
    // values below 64, made on first use. Beside the properties, which a listing reads too.
    quint64 m_offeredKeys = 0;
    quint64 m_offeredByValue = 0;
    bool m_offersUnnamed = false;
    bool m_offersKnown = false;
    mutable bool m_nameKnown = false; // while loaded
    mutable QString m_name;
    bool learnOffers(Hardel::DeviceInterface::Type type);

public:
    bool locked = false;
    QString lockReason;
    bool broken = false;

    // The copies sharing this record. They are told of changes directly: a connection pair per
    // copy would cost more than the rest of making one, and the frontend makes one per device.
    // Room for the manager's own and one more lies inside the record.
    QVarLengthArray<FakeDevice *, 2> copies;

    // The owner's hook, told of a change before anyone else; see FakeDevice::setChangeHook().
    std::function<void(const QMap<QString, int> &)> changeHook;
    FakeDevice *hookOwner = nullptr;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);
};
}
}
}

#endif
