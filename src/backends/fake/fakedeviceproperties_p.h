#ifndef HARDEL_BACKENDS_FAKE_FAKEDEVICEPROPERTIES_P_H
#define HARDEL_BACKENDS_FAKE_FAKEDEVICEPROPERTIES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the simulated
// backend, and may change from version to version.
//

#include <Hardel/hardel_export.h>

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSharedData>
#include <QtCore/QString>
#include <QtCore/QStringRef>
#include <QtCore/QStringView>
#include <QtCore/QVariant>
#include <QtCore/QVector>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * The properties of one device as a machine file gives them, held compactly: the keys as
 * positions in a table that the devices of one file share, every value as a piece of one text
 * per device (one byte a character when the text allows), and "parent" and "interfaces" as
 * strings shared with the neighbours that have the same. A value becomes a QVariant (of a
 * string) only when it is asked for. Read only: a device that changes its properties takes
 * them into a map first.
 */
class HARDEL_EXPORT FakeDeviceProperties
{
public:
    /// The keys of the devices of one machine file, each once.
    class Keys : public QSharedData
    {
    public:
        /// The position of @p name, entered when it is new. Devices of a kind give their keys
        /// in the same order: the key that followed @p previous last time is tried first.
        int position(QStringRef name, int previous = -1);
        const QString &at(int position) const { return m_names.at(position); }
        int size() const { return m_names.size(); }
        /// The position of @p name, or -1 when no device of the file gives it; never enters it.
        int positionOf(const QString &name) const;
        int parentPosition() const { return m_parent; }
        int interfacesPosition() const { return m_interfaces; }
        /// The position of a key the getters read (see KnownKey), or -1 when no device gives it.
        int knownPosition(int known) const { return m_known[known]; }

    private:
        int find(QStringRef name);

        QVector<QString> m_names;
        QVector<int> m_next; // the position that followed each one last time
        int m_first = -1;    // the first of the last device
        QHash<QString, int> m_more; // beyond the first few, which are searched
        int m_parent = -1;
        int m_interfaces = -1;
        int m_known[3] = {-1, -1, -1};
    };

    /**
     * Collects one device's properties at a time, as a reader finds them; the table of keys
     * and the strings shared between neighbours serve every device it builds.
     */
    class HARDEL_EXPORT Builder
    {
    public:
        Builder();
        ~Builder();

        /// A property with @p key begins; its text follows through append().
        void beginValue(QStringRef key);
        void append(QStringRef text) { m_text.append(text.unicode(), text.size()); }
        /// The value ends; true when its key was given earlier for this device (the later value
        /// replaces the earlier one).
        bool endValue();
        bool isEmpty() const { return m_entries.isEmpty(); }
        /// The device's properties, the builder left ready for the next device; @p udi may be
        /// shared by the next device's "parent".
        FakeDeviceProperties take(const QString &udi);
        /// Forgets the device being built.
        void clear();

    private:
        struct Pending {
            int key;
            int begin;
            int end;
        };
        // The value of "parent" and of "interfaces", shared with the devices read before.
        QString sharedParent(const Pending &entry);
        QString sharedInterfaces(const Pending &entry);

        QExplicitlySharedDataPointer<Keys> m_keys;
        QVector<Pending> m_entries;
        QString m_text;
        QString m_lastUdi;
        QString m_lastParent;
        // The "interfaces" texts of the last few kinds of device: a file gives its devices in
        // turns of a few kinds (a disk, its table, its partitions), each kind with one text.
        static constexpr int recentKinds = 8;
        QString m_recentInterfaces[recentKinds];
        int m_nextInterfaces = 0;
    };

    FakeDeviceProperties() = default;
    FakeDeviceProperties(FakeDeviceProperties &&other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    FakeDeviceProperties &operator=(FakeDeviceProperties &&other) noexcept;
    FakeDeviceProperties(const FakeDeviceProperties &) = delete;
    FakeDeviceProperties &operator=(const FakeDeviceProperties &) = delete;
    ~FakeDeviceProperties();

    bool isEmpty() const { return !m_block; }
    /// The held block's address, for a prefetch; null when empty.
    const void *address() const { return m_block; }
    /// The value of @p key as a string, or an invalid QVariant when it is absent.
    QVariant value(const QString &key) const;
    /// The value of @p key, or a null string when it is absent.
    QString text(const QString &key) const;
    /// The value of @p key without a copy, in @p *narrow when it is held a byte a character and
    /// else in @p *wide; false when it is absent. Valid while the properties are.
    bool view(const QString &key, QLatin1String *narrow, QStringView *wide) const;
    bool contains(const QString &key) const { return find(key) >= 0; }

    /// Keys that the simulated device's getters read of every device a listing shows: found by
    /// their place in the table of keys, without a look-up by name.
    enum KnownKey { Name, Vendor, IsMounted };
    /// text() and view() for a known key.
    QString text(KnownKey key) const;
    bool view(KnownKey key, QLatin1String *narrow, QStringView *wide) const;
    /// "parent" and "interfaces", without a copy; null when absent.
    QString parent() const;
    QString interfaces() const;
    /// Whether a "parent" is given and not empty.
    bool hasParent() const;
    /// Every property, as the map of a device made from one.
    QMap<QString, QVariant> toMap() const;

private:
    struct Block;
    int find(const QString &key) const;
    int find(KnownKey key) const;
    // The entry of the key at @p position in the table, or -1.
    int entryOf(int position) const;
    QString valueAt(int entry) const;
    /// The text of @p entry without a copy (see view()); what kind of value it is.
    int viewAt(int entry, QLatin1String *narrow, QStringView *wide) const;

    Block *m_block = nullptr;
};
}
}
}

#endif
