/*
 * Packs one device's properties into a single allocation: a header, an entry per key, then the
 * characters of the values end to end. The builder collects values between beginValue() and
 * endValue(); take() turns them into a block and empties the builder for the next device. Key
 * names are not stored per device: entries hold positions in a table that the builder and its
 * blocks share by reference count. A lookup goes from the key to its table position, then to the
 * entry, then to a view of the text. An object without a block reads as having no properties.
 */
#include <Hardel/private/fakedeviceproperties_p.h>

#include <cstdlib>
#include <cstring>
#include <new>

using namespace Hardel::Backends::Fake;

namespace
{
// Searched one by one: a machine file names a few dozen keys, and a short search makes no
// string; any beyond these are hashed.
constexpr int searchedKeys = 64;

enum Kind : quint32 { Text = 0, Parent = 1, Interfaces = 2 };
// The top two bits hold the kind and the low 30 the key's position: Interfaces at position 3 is
// stored as 0x80000003, and masking with 0x3FFFFFFF gives the 3 back.
constexpr int kindShift = 30;
constexpr quint32 keyMask = (quint32(1) << kindShift) - 1;

// The kind tells where the value lives: Text among the characters after the entries, the other two
// in strings of the block's header.
struct Entry {
    quint32 keyAndKind;
    quint32 end; // where the value's text ends; it begins where the previous entry's ends
    int key() const { return int(keyAndKind & keyMask); }
    Kind kind() const { return Kind(keyAndKind >> kindShift); }
};
}

// Bets on keys coming in the same order as before: m_first and m_next remember which key last
// followed which, so a right guess costs one comparison. A wrong guess falls back to find(), and
// the result becomes the next guess.
int FakeDeviceProperties::Keys::position(QStringRef name, int previous)
{
    const int hinted = previous < 0 ? m_first : m_next.at(previous);
    const int found = hinted >= 0 && m_names.at(hinted) == name ? hinted : find(name);
    (previous < 0 ? m_first : m_next[previous]) = found;
    return found;
}

// Returns the position of the name, adding it when it is new. New names go at the end, so the
// positions already stored in finished blocks keep their meaning.
int FakeDeviceProperties::Keys::find(QStringRef name)
{
    const int searched = qMin(m_names.size(), searchedKeys);
    for (int i = 0; i < searched; ++i) {
        if (m_names.at(i) == name) {
            return i;
        }
    }
    // A string of its own, exactly as long as the name: the reader's buffer is not kept.
    const QString key = name.isNull() ? QString() : name.isEmpty() ? QString(QLatin1String("")) : QString(name.unicode(), name.size());
    // The loop above covers the first 64 names, so the hash holds those from position 64 on. With
    // exactly 64 names it is still empty, and the new key becomes its first.
    if (m_names.size() >= searchedKeys) {
        const auto known = m_more.constFind(key);
        if (known != m_more.constEnd()) {
            return known.value();
        }
        m_more.insert(key, m_names.size());
    }
    // The positions of keys with a role are noted as they are added, so that take() compares
    // integers instead of strings.
    if (key == QLatin1String("parent")) {
        m_parent = m_names.size();
    } else if (key == QLatin1String("interfaces")) {
        m_interfaces = m_names.size();
    } else if (key == QLatin1String("name")) {
        m_known[Name] = m_names.size();
    } else if (key == QLatin1String("vendor")) {
        m_known[Vendor] = m_names.size();
    } else if (key == QLatin1String("isMounted")) {
        m_known[IsMounted] = m_names.size();
    }
    m_names.append(key);
    // -1 means that no key has followed this one yet. The list must grow together with m_names,
    // because position() indexes it by key position.
    m_next.append(-1);
    return m_names.size() - 1;
}

// ---------------------------------------------------------------------------------------------

struct FakeDeviceProperties::Block {
    // Keeps the table alive for lookups after the builder is gone.
    QExplicitlySharedDataPointer<Keys> keys;
    // Parent and interfaces are whole strings, so that devices can share them; each stays null
    // when the device lacks the key.
    QString parent;
    QString interfaces;
    int count = 0;
    // One width serves the whole text: a single character of 0x100 or more makes every Text value
    // UTF-16.
    bool latin1 = true;
    // The entry of each known key (see KnownKey), or noEntry; in the header's spare bytes.
    qint8 known[3] = {noEntry, noEntry, noEntry};
    static constexpr qint8 noEntry = -1;
    static constexpr qint8 searched = 127; // at 127 or beyond

    // Points just past the header, which is valid only in memory that take() allocated with room
    // for the entries.
    Entry *entries() { return reinterpret_cast<Entry *>(this + 1); }
    const Entry *entries() const { return reinterpret_cast<const Entry *>(this + 1); }
    const void *text() const { return entries() + count; }

    // The offset counts characters, not bytes, so it has to be added to a pointer of the text's
    // own width.
    int begin(int entry) const { return entry == 0 ? 0 : int(entries()[entry - 1].end); }
};

FakeDeviceProperties::Builder::Builder()
    : m_keys(new Keys)
{
    m_text.reserve(1024); // kept from device to device
}

FakeDeviceProperties::Builder::~Builder() = default;

// The value is whatever gets added to m_text before endValue(), hence begin and end start out
// equal. The key of the entry before serves as the hint for position().
void FakeDeviceProperties::Builder::beginValue(QStringRef key)
{
    const int previous = m_entries.isEmpty() ? -1 : m_entries.last().key;
    m_entries.append({m_keys->position(key, previous), m_text.size(), m_text.size()});
}

// Closes the value opened last, so beginValue() must have come first. When a key is given twice
// the later value wins: the earlier entry is dropped and true is returned.
bool FakeDeviceProperties::Builder::endValue()
{
    Pending &last = m_entries.last();
    last.end = m_text.size();
    for (int i = 0; i < m_entries.size() - 1; ++i) {
        if (m_entries.at(i).key == last.key) {
            m_entries.remove(i); // its text stays behind unused, and is not taken
            return true;
        }
    }
    return false;
}

void FakeDeviceProperties::Builder::clear()
{
    m_entries.clear();
    // Not clear(), which would give up the reserved buffer.
    m_text.resize(0);
}

namespace
{
// A value's own string: empty but not null when the value is empty, as the map's would be.
QString madeText(const QStringRef &text)
{
    return text.isEmpty() ? QString(QLatin1String("")) : QString(text.unicode(), text.size());
}
}

QString FakeDeviceProperties::Builder::sharedParent(const Pending &entry)
{
    // A device's parent is mostly the device before it or that one's parent.
    const QStringRef text = m_text.midRef(entry.begin, entry.end - entry.begin);
    // A null string compares equal to an empty text, so null is ruled out separately: an empty
    // parent has to yield an empty string, not a null one.
    if (m_lastUdi == text && !m_lastUdi.isNull()) {
        m_lastParent = m_lastUdi;
    } else if (m_lastParent != text || m_lastParent.isNull()) {
        m_lastParent = madeText(text);
    }
    return m_lastParent;
}

// Hands out the same string for an equal recent text, so that devices of one kind share its
// characters. A miss overwrites the slots in turn. Null marks a slot not yet filled, as madeText()
// never returns null.
QString FakeDeviceProperties::Builder::sharedInterfaces(const Pending &entry)
{
    const QStringRef text = m_text.midRef(entry.begin, entry.end - entry.begin);
    for (const QString &recent : m_recentInterfaces) {
        if (!recent.isNull() && recent == text) {
            return recent;
        }
    }
    QString &made = m_recentInterfaces[m_nextInterfaces];
    m_nextInterfaces = (m_nextInterfaces + 1) % recentKinds;
    made = madeText(text);
    return made;
}

// Measures the text in a first pass and fills the block in a second. Parent and interfaces add no
// characters, so their entries repeat the running end: the name "Disk", a parent and the vendor
// "Acme" give the ends 4, 4 and 8, and the vendor begins at 4.
FakeDeviceProperties FakeDeviceProperties::Builder::take(const QString &udi)
{
    const int count = m_entries.size();
    int textLength = 0;
    bool latin1 = true;
    for (const Pending &entry : qAsConst(m_entries)) {
        if (entry.key == m_keys->parentPosition() || entry.key == m_keys->interfacesPosition()) {
            continue;
        }
        textLength += entry.end - entry.begin;
        const QChar *text = m_text.constData();
        // Stops at the first character that does not fit in a byte; latin1 then stays false for
        // the remaining values.
        for (int i = entry.begin; latin1 && i < entry.end; ++i) {
            latin1 = text[i].unicode() < 0x100;
        }
    }

    static_assert(sizeof(Block) % alignof(Entry) == 0, "the entries follow the block's header");
    static_assert(sizeof(Block) == 3 * sizeof(void *) + 8, "the known entries fill the header's spare bytes");
    // Three entries of 8 bytes with 8 characters need 32 bytes past the header as Latin-1, or 40
    // as UTF-16.
    const size_t size = sizeof(Block) + sizeof(Entry) * size_t(count) + size_t(textLength) * (latin1 ? 1 : sizeof(QChar));
    void *memory = std::malloc(size);
    if (!memory) {
        throw std::bad_alloc();
    }
    Block *block = new (memory) Block;
    block->keys = m_keys;
    block->count = count;
    block->latin1 = latin1;

    Entry *entries = block->entries();
    // Both pointers name the same place; latin1 decides which of them is used.
    char *latin1Text = reinterpret_cast<char *>(entries + count);
    QChar *wideText = reinterpret_cast<QChar *>(entries + count);
    quint32 end = 0;
    for (int i = 0; i < count; ++i) {
        const Pending &entry = m_entries.at(i);
        Kind kind = Text;
        if (entry.key == m_keys->parentPosition()) {
            kind = Parent;
            block->parent = sharedParent(entry);
        } else if (entry.key == m_keys->interfacesPosition()) {
            kind = Interfaces;
            block->interfaces = sharedInterfaces(entry);
        } else {
            const QChar *from = m_text.constData() + entry.begin;
            const int length = entry.end - entry.begin;
            if (latin1) {
                for (int c = 0; c < length; ++c) {
                    latin1Text[end + quint32(c)] = char(from[c].unicode());
                }
            } else {
                std::memcpy(wideText + end, from, size_t(length) * sizeof(QChar));
            }
            end += quint32(length);
        }
        // The end is written for every kind, so begin() can rely on the entry before without
        // looking at its kind.
        entries[i] = {quint32(entry.key) | (quint32(kind) << kindShift), end};
        for (int known = 0; known < 3; ++known) {
            if (entry.key == m_keys->knownPosition(known)) {
                // A qint8 ends at 127, so any entry from there on is stored as 127: entry 130
                // becomes 127, and find() then searches for it.
                block->known[known] = qint8(qMin(i, int(Block::searched)));
            }
        }
    }
    // Set after the loop, because sharedParent() must still see the UDI of the device taken before
    // this one.
    m_lastUdi = udi;
    clear();

    FakeDeviceProperties properties;
    properties.m_block = block;
    return properties;
}

// ---------------------------------------------------------------------------------------------

FakeDeviceProperties &FakeDeviceProperties::operator=(FakeDeviceProperties &&other) noexcept
{
    if (this != &other) {
        // Takes over the old block and frees it on leaving the scope, once the new one is in
        // place.
        FakeDeviceProperties gone(std::move(*this));
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

FakeDeviceProperties::~FakeDeviceProperties()
{
    if (m_block) {
        // The header was constructed in place inside malloc() memory, so its destructor is run by
        // hand to release the shared strings and the table before free().
        m_block->~Block();
        std::free(m_block);
    }
}

// Unlike the builder's find(), this never adds a name: an unknown one gives -1.
int FakeDeviceProperties::Keys::positionOf(const QString &name) const
{
    const int searched = qMin(m_names.size(), searchedKeys);
    for (int i = 0; i < searched; ++i) {
        if (m_names.at(i) == name) {
            return i;
        }
    }
    return m_names.size() > searchedKeys ? m_more.value(name, -1) : -1;
}

int FakeDeviceProperties::find(const QString &key) const
{
    if (!m_block) {
        return -1;
    }
    // Getters ask every device for the same few keys, each from a string of its own (mostly a
    // literal): comparing it with the name of every entry cost more than the rest of a getter.
    // The position in the table found for a string is kept per thread, in slots by table and
    // string, and trusted only while the table still holds that text there (either may have
    // been freed since and its address taken by another). The table holds each name once, so
    // the entry at that position is the one whose name is the key.
    struct Kept {
        const Keys *keys = nullptr;
        const QChar *name = nullptr;
        int position = -1;
    };
    thread_local Kept kept[256];
    const Keys &keys = *m_block->keys;
    // The top eight bits of the product pick one of the 256 slots. Two keys that meet in a slot
    // merely replace each other there.
    const quint64 mix = quint64(quintptr(&keys) ^ (quintptr(key.constData()) << 1)) * Q_UINT64_C(0x9E3779B97F4A7C15);
    Kept &slot = kept[mix >> 56];
    int position = slot.position;
    const auto holds = [&keys, &key](int at) {
        // The slot may date from a longer table at the same address, so the range is checked
        // before the name is read.
        if (at < 0 || at >= keys.size()) {
            return false;
        }
        const QString &name = keys.at(at);
        return name.size() == key.size() && std::memcmp(name.constData(), key.constData(), size_t(key.size()) * sizeof(QChar)) == 0;
    };
    if (slot.keys != &keys || slot.name != key.constData() || !holds(position)) {
        position = keys.positionOf(key);
        // An unknown key is not kept, so asking for it again searches the table again.
        if (position < 0) {
            return -1;
        }
        slot = {&keys, key.constData(), position};
    }
    // The table knows the keys of all devices read with it; this one may still lack the key, and
    // then the result is -1.
    return entryOf(position);
}

// endValue() drops an earlier entry of the same key, so the first match is the only one.
int FakeDeviceProperties::entryOf(int position) const
{
    const Entry *entries = m_block->entries();
    for (int i = 0; i < m_block->count; ++i) {
        if (entries[i].key() == position) {
            return i;
        }
    }
    return -1;
}

// The stored number answers directly, including -1 for an absent key; only the mark 127 calls for
// a search.
int FakeDeviceProperties::find(KnownKey key) const
{
    if (!m_block) {
        return -1;
    }
    const int entry = m_block->known[key];
    return entry == Block::searched ? entryOf(m_block->keys->knownPosition(key)) : entry;
}

QString FakeDeviceProperties::text(KnownKey key) const
{
    const int entry = find(key);
    return entry < 0 ? QString() : valueAt(entry);
}

// Gives the value without a copy, or returns false and leaves both views untouched when the key is
// absent. The views point into this object's block and must not outlive it.
bool FakeDeviceProperties::view(KnownKey key, QLatin1String *narrow, QStringView *wide) const
{
    const int entry = find(key);
    if (entry < 0) {
        return false;
    }
    viewAt(entry, narrow, wide);
    return true;
}

// Returning the header's own strings keeps their characters shared between devices, while a Text
// value is converted into a new string.
QString FakeDeviceProperties::valueAt(int entry) const
{
    QLatin1String narrow;
    QStringView wide;
    switch (viewAt(entry, &narrow, &wide)) {
    case Parent:
        return m_block->parent;
    case Interfaces:
        return m_block->interfaces;
    case Text:
        break;
    }
    // Never a null string: an empty value is an empty string.
    return narrow.data() ? QString::fromLatin1(narrow.data(), narrow.size()) : QString(wide.data(), int(wide.size()));
}

// Sets narrow for Latin-1 text and wide otherwise. Callers tell them apart by narrow's pointer,
// not its size: it is non-null even for an empty Latin-1 value.
int FakeDeviceProperties::viewAt(int entry, QLatin1String *narrow, QStringView *wide) const
{
    const Entry &at = m_block->entries()[entry];
    *narrow = QLatin1String();
    switch (at.kind()) {
    case Parent:
        *wide = m_block->parent;
        return Parent;
    case Interfaces:
        *wide = m_block->interfaces;
        return Interfaces;
    case Text:
        break;
    }
    const int begin = m_block->begin(entry);
    const int length = int(at.end) - begin;
    if (m_block->latin1) {
        *narrow = QLatin1String(static_cast<const char *>(m_block->text()) + begin, length);
    } else {
        *wide = QStringView(static_cast<const QChar *>(m_block->text()) + begin, length);
    }
    return Text;
}

bool FakeDeviceProperties::view(const QString &key, QLatin1String *narrow, QStringView *wide) const
{
    const int entry = find(key);
    if (entry < 0) {
        return false;
    }
    viewAt(entry, narrow, wide);
    return true;
}

// An absent key gives an invalid variant, just as QMap::value() does for the map form.
QVariant FakeDeviceProperties::value(const QString &key) const
{
    const int entry = find(key);
    return entry < 0 ? QVariant() : QVariant(valueAt(entry));
}

// An absent key gives a null string, a present but empty value an empty one.
QString FakeDeviceProperties::text(const QString &key) const
{
    const int entry = find(key);
    return entry < 0 ? QString() : valueAt(entry);
}

QString FakeDeviceProperties::parent() const
{
    return m_block ? m_block->parent : QString();
}

// A parent key with an empty value counts as having no parent.
bool FakeDeviceProperties::hasParent() const
{
    return m_block && !m_block->parent.isEmpty();
}

QString FakeDeviceProperties::interfaces() const
{
    return m_block ? m_block->interfaces : QString();
}

// Each key shares the table's string, and an empty value stays in the map as an empty string.
QMap<QString, QVariant> FakeDeviceProperties::toMap() const
{
    QMap<QString, QVariant> map;
    if (!m_block) {
        return map;
    }
    for (int i = 0; i < m_block->count; ++i) {
        map.insert(m_block->keys->at(m_block->entries()[i].key()), valueAt(i));
    }
    return map;
}
