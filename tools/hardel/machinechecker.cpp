/*
 * Turns the events of FakeMachineFile's reader into a sorted list of problems. For each device,
 * deviceBegins() starts a record, property() fills it and deviceEnds() checks it, leaving a short
 * LoadedDevice for the checks across devices. Those wait for finish(), which must follow the
 * reading, because a parent may come after its child and a later element may replace an earlier
 * one. When the reader refuses the file, a single XmlError takes the place of everything found
 * until then. check() and checkFile() run this sequence, and the report functions format its
 * result.
 */
#include "machinechecker.h"

#include <Hardel/deviceinterface.h>
#include <Hardel/private/fakemachinefile.h>
#include <Hardel/private/fakewords.h>

#include <QtCore/QIODevice>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QMap>
#include <QtCore/QMetaEnum>
#include <QtCore/QSet>
#include <QtCore/QVector>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Fake::FakeMachineFile;
using Hardel::Backends::Fake::FakeWords;

namespace
{
using Position = FakeMachineFile::Position;

struct PropertyRecord {
    QString key;
    QString value;
    // Every problem of this value is reported here, so two unknown words in one list share a
    // position.
    Position position;
};

// A device as the checks see it: of its properties only those some check reads, each as its
// last (effective) element gave it; a file of many devices is not held twice over.
struct DeviceRecord {
    QString udi;
    // Kept beside udi because an empty text alone would not tell a missing attribute from an empty
    // one.
    bool hasUdi;
    Position position;
    // Counts repeated and unchecked properties too, since only a device with none at all is passed
    // over.
    int propertyCount;
    QVector<PropertyRecord> checked;

    // Gives null when the device lacks the key. The pointer leads into checked and lasts only
    // until that vector changes.
    const PropertyRecord *property(const QString &key) const
    {
        for (const PropertyRecord &record : checked) {
            if (record.key == key) {
                return &record;
            }
        }
        return nullptr;
    }
};

// What the checks across devices need of a device that yields one, kept once it was checked.
// The devices of one UDI form a group, named by the place of its first device; the last one
// is the device the backend keeps.
struct LoadedDevice {
    // Both values are negative, so parentGroup >= 0 is the test for a known parent.
    enum : int { NoParent = -1, ParentNotYetRead = -2 };
    QString udi;
    Position position;
    int group;
    int parentGroup;     // or NoParent, or ParentNotYetRead: the parent is looked up at the end
    QString laterParent; // the parent's UDI, while not yet read
    Position parentAt;
};

// The keys a check reads: the interface list, the parent, and those with a word table.
bool isCheckedKey(const QString &key)
{
    // The reading thread may ask as well, so the set is a local static, which C++ initialises
    // safely across threads, and it is only read afterwards.
    static const QSet<QString> keys = [] {
        QSet<QString> read{QStringLiteral("interfaces"), QStringLiteral("parent")};
        for (const FakeWords::Table &table : FakeWords::tables()) {
            read.insert(QLatin1String(table.key));
        }
        return read;
    }();
    return keys.contains(key);
}

// The interface types a device offers, one bit each (every type below 32).
using Offered = quint32;

bool offers(Offered offered, DeviceInterface::Type type)
{
    // The bound is tested first, since shifting a 32-bit value by 32 or more is undefined. For
    // type 3 the mask is 8.
    return type < 32 && (offered & (Offered(1) << type)) != 0;
}

// Whether simplifying @p text leaves nothing, found without making the simplified copy.
bool isBlank(const QString &text)
{
    // Holds for the empty text too, as all_of() is true over no characters.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// For each word table, in the order of FakeWords::tables(): its key, and the interfaces that
// read it, made once rather than for every device.
struct TableReading {
    QString key;
    QList<DeviceInterface::Type> readers;
};

const QVector<TableReading> &tableReadings()
{
    static const QVector<TableReading> readings = [] {
        QVector<TableReading> made;
        for (const FakeWords::Table &table : FakeWords::tables()) {
            made.append({QLatin1String(table.key), FakeMachineFile::readersOf(table.interfaceType)});
        }
        return made;
    }();
    return readings;
}

QString quote(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The interface type keys exactly as the simulated device compares them (no scoped names).
QHash<QString, DeviceInterface::Type> interfaceKeys()
{
    QHash<QString, DeviceInterface::Type> keys;
    const QMetaEnum e = QMetaEnum::fromType<DeviceInterface::Type>();
    for (int i = 0; i < e.keyCount(); ++i) {
        keys.insert(QString::fromLatin1(e.key(i)), DeviceInterface::Type(e.value(i)));
    }
    return keys;
}

// Returns the end of a message for a piece that nearly matches a candidate, or an empty text.
// Blanks are tried against all candidates before letter case: if "lid" is a candidate, " lid" gets
// the hint about blanks and "Lid" the one about case.
QString suggestion(const QString &piece, const QStringList &candidates)
{
    const QString trimmed = piece.trimmed();
    for (const QString &candidate : candidates) {
        if (trimmed != piece && trimmed == candidate) {
            return QStringLiteral("; blanks are part of the text: write %1").arg(quote(candidate));
        }
    }
    // Compares the trimmed text, so a piece that differs in both blanks and case still gets the
    // right spelling.
    for (const QString &candidate : candidates) {
        if (trimmed.compare(candidate, Qt::CaseInsensitive) == 0) {
            return QStringLiteral("; letter case counts: did you mean %1?").arg(quote(candidate));
        }
    }
    return QString();
}

// Turns what the simulated backend's reader reports into device records and the problems that
// show while reading.
class Checker : public FakeMachineFile::Visitor
{
public:
    QList<MachineChecker::Problem> problems;

    void add(MachineChecker::Kind kind, const Position &at, const QString &message)
    {
        problems.append({kind, at.line, at.column, message});
    }

    void read(const QByteArray &data, FakeMachineFile::Reading reading);
    FakeMachineFile::LoadFailure readFile(const QString &path, FakeMachineFile::Reading reading, QString *error);
    // The checks across devices, once every device was read, and the problems put in file order.
    void finish();
    void checkParents();
    QStringList loadedUdis() const;

    bool wantsPositions() const override { return true; }
    // Asked in the reading thread: it touches nothing of the checker.
    bool wantsValue(const QString &key) override { return isCheckedKey(key); }
    // Assigning a whole new record also drops the count and the properties of the device before.
    void deviceBegins(const QString &udi, bool hasUdi, Position at) override { m_device = {udi, hasUdi, at, 0, {}}; }
    void property(const QString &key, bool hasKey, const QString &value, Position at) override
    {
        // Reported but not skipped: the element still counts as a property, so its device is not
        // taken for one without any.
        if (!hasKey) {
            add(MachineChecker::MissingKey, at,
                QStringLiteral("property element without a key attribute: its value is stored under the empty key, which nothing reads"));
        }
        DeviceRecord &record = m_device;
        ++record.propertyCount;
        if (!isCheckedKey(key)) {
            return;
        }
        // The whole record is replaced, position included, so that later problems point at the
        // element whose value takes effect. The repetition itself is reported by repeatedKey().
        for (PropertyRecord &earlier : record.checked) {
            if (earlier.key == key) {
                earlier = {key, value, at};
                return;
            }
        }
        record.checked.append({key, value, at});
    }
    // A device is checked once its element ends; the checks across devices wait for the last.
    void deviceEnds(const QString &) override { checkDevice(m_device); }
    void repeatedKey(const QString &key, Position at, Position earlier) override
    {
        add(MachineChecker::RepeatedKey, at,
            QStringLiteral("key %1 is repeated: this value replaces the one at line %2").arg(quote(key)).arg(earlier.line));
    }
    // Depth 1 is the document element, 2 its children and 3 the children of those. An exact
    // "device" is reported at whatever depth it arrives here, a misspelt name only where the right
    // spelling would have been read; other elements pass without a problem.
    void ignoredElement(const QString &name, int depth, const QString &parentName, bool inDevice, Position at) override
    {
        if (name == QLatin1String("device")) {
            add(MachineChecker::UnreadDevice, at,
                depth == 1 ? QStringLiteral("the document element is not read as a device: device elements must be its children")
                           : QStringLiteral("device element inside <%1> is not read: device elements must be children of the document element")
                                 .arg(parentName));
        } else if (depth == 2 && name.compare(QLatin1String("device"), Qt::CaseInsensitive) == 0) {
            add(MachineChecker::MisspeltElement, at,
                QStringLiteral("<%1> is not read: tag names are compared with letter case, write <device>").arg(name));
        } else if (inDevice && depth == 3 && name.compare(QLatin1String("property"), Qt::CaseInsensitive) == 0) {
            add(MachineChecker::MisspeltElement, at,
                QStringLiteral("<%1> is not read: tag names are compared with letter case, write <property>").arg(name));
        }
    }

private:
    DeviceRecord m_device; // the one being read
    // Holds the devices in file order, replaced ones included. Its indexes are the numbers that
    // the two members below work with.
    QVector<LoadedDevice> m_loaded;
    QHash<QString, int> m_groups; // UDI -> group
    // Has one entry for each entry of m_loaded, but only the one at the index of a group's first
    // device is kept up to date.
    QVector<int> m_lastOfGroup;   // group -> the device kept

    void refused(const FakeMachineFile::Refusal &refusal);
    void checkDevice(const DeviceRecord &device);
    void checkInterfaces(const DeviceRecord &device, Offered *offered);
    void checkWords(const DeviceRecord &device, Offered offered);
};

void Checker::read(const QByteArray &data, FakeMachineFile::Reading reading)
{
    FakeMachineFile::Refusal refusal;
    if (!FakeMachineFile::read(data, *this, &refusal, reading)) {
        refused(refusal);
    }
}

// Keeps two outcomes apart: a file that cannot be read returns its failure, while one that was
// read but is not well-formed returns Loaded and shows as an XmlError among the problems.
FakeMachineFile::LoadFailure Checker::readFile(const QString &path, FakeMachineFile::Reading reading, QString *error)
{
    FakeMachineFile::Refusal refusal;
    bool sound = false;
    const FakeMachineFile::LoadFailure loaded = FakeMachineFile::readFile(path, *this, &sound, &refusal, error, reading);
    if (loaded == FakeMachineFile::Loaded && !sound) {
        refused(refusal);
    }
    return loaded;
}

void Checker::refused(const FakeMachineFile::Refusal &refusal)
{
    // Nothing of a file that is not well-formed is loaded, so nothing else is worth saying.
    problems.clear();
    // Makes loadedUdis() return nothing. The group tables may keep their entries, because finish()
    // skips checkParents() after a refusal.
    m_loaded.clear();
    // Columns of a refusal are raised by one to match the 1-based columns of Problem: 0 becomes 1.
    add(MachineChecker::XmlError, {int(refusal.line), int(refusal.column) + 1},
        QStringLiteral("XML error: %1; the simulated backend loads no device from this file").arg(refusal.reason));
}

void Checker::finish()
{
    // A refusal leaves its XmlError as the sole problem, so the first entry is enough to recognise
    // it.
    if (problems.isEmpty() || problems.first().kind != MachineChecker::XmlError) {
        checkParents();
    }
    // Sorting is needed because problems of a device are found at its end and those of parents
    // after the whole file. It is stable so that problems at one position stay in the order they
    // were found.
    std::stable_sort(problems.begin(), problems.end(), [](const MachineChecker::Problem &a, const MachineChecker::Problem &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

// A repeated UDI appears once, as the set merges its devices. The sort is what gives a fixed
// order, which a QSet does not have.
QStringList Checker::loadedUdis() const
{
    QSet<QString> udis;
    for (const LoadedDevice &device : m_loaded) {
        udis.insert(device.udi);
    }
    QStringList sorted = udis.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void Checker::checkDevice(const DeviceRecord &device)
{
    if (device.propertyCount == 0) {
        add(MachineChecker::NoProperties, device.position,
            QStringLiteral("device %1 has no property elements, so it yields no device").arg(quote(device.udi)));
        // Leaving before the device is entered means that it neither replaces an earlier one of
        // the same UDI nor serves as a parent.
        return;
    }
    // Both cases only report. The device is still entered below, so others in the file can name it
    // as their parent.
    if (!device.hasUdi) {
        add(MachineChecker::MissingUdi, device.position,
            QStringLiteral("device element without a udi attribute: its UDI is empty, and an empty UDI names no device"));
    } else if (!device.udi.startsWith(MachineChecker::udiPrefix())) {
        add(MachineChecker::UdiOutsidePrefix, device.position,
            QStringLiteral("UDI %1 does not begin with %2: the library never asks the simulated backend for it")
                .arg(quote(device.udi), quote(MachineChecker::udiPrefix())));
    }
    const int index = m_loaded.size();
    // A new UDI starts a group under its own index, a repeated one joins the group of the first.
    // With one UDI at indexes 0 and 2, the second device gets group 0 and m_lastOfGroup[0] becomes
    // 2.
    int group = index;
    const auto seen = m_groups.constFind(device.udi);
    if (seen != m_groups.constEnd()) {
        group = seen.value();
        m_lastOfGroup[group] = index;
        add(MachineChecker::RepeatedUdi, device.position,
            QStringLiteral("UDI %1 is repeated: this device replaces the one at line %2")
                .arg(quote(device.udi))
                .arg(m_loaded.at(group).position.line));
    } else {
        m_groups.insert(device.udi, group);
    }
    // Done for a repeated device as well, though its entry is not consulted, to keep the indexes
    // in step with m_loaded.
    m_lastOfGroup.append(index);
    // Parents mostly come before their children: looked up now, while the file is read on.
    // An empty parent makes a root device, even when a device with the empty UDI exists.
    const PropertyRecord *parent = device.property(QStringLiteral("parent"));
    LoadedDevice loaded{device.udi, device.position, group, LoadedDevice::NoParent, QString(), Position()};
    if (parent && !parent->value.isEmpty()) {
        // The device's own UDI is in m_groups by now, so one that names itself as parent finds its
        // own group and is later reported as a loop.
        loaded.parentGroup = m_groups.value(parent->value, LoadedDevice::ParentNotYetRead);
        if (loaded.parentGroup == LoadedDevice::ParentNotYetRead) {
            loaded.laterParent = parent->value;
            loaded.parentAt = parent->position;
        }
    }
    m_loaded.append(loaded);

    Offered offered = 0;
    // Must run before checkWords(), which needs the offered interfaces to know which keys are read
    // at all.
    checkInterfaces(device, &offered);
    checkWords(device, offered);
}

// Sets a bit in offered for each usable name and reports the other pieces. The generic interface
// is set before any return, so the keys it reads are checked even for a device that lists no
// interfaces.
void Checker::checkInterfaces(const DeviceRecord &device, Offered *offered)
{
    static const QHash<QString, DeviceInterface::Type> keys = interfaceKeys();
    static_assert(DeviceInterface::NetworkShare < 32, "every interface type has a bit");
    *offered |= Offered(1) << DeviceInterface::GenericInterface;
    const PropertyRecord *interfaces = device.property(QStringLiteral("interfaces"));
    if (!interfaces || isBlank(interfaces->value)) {
        return;
    }
    // The names to suggest in messages, without the two enum keys that the loop below refuses.
    // They are sorted because the hash has no fixed order.
    static const QStringList usable = [] {
        QStringList names;
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (it.value() != DeviceInterface::Unknown && it.value() != DeviceInterface::Last) {
                names << it.key();
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }();
    for (const QString &piece : FakeMachineFile::interfaceNames(interfaces->value)) {
        if (piece.isEmpty()) {
            // The value is simplified for display only, so that a list written over several lines
            // does not break the message.
            add(MachineChecker::UnknownInterface, interfaces->position,
                QStringLiteral("empty interface name in %1: a comma too many").arg(quote(interfaces->value.simplified())));
            continue;
        }
        const auto type = keys.constFind(piece);
        // Unknown and Last are keys of the enum but not interfaces a device can offer, so they are
        // reported like any unknown name.
        if (type != keys.constEnd() && type.value() != DeviceInterface::Unknown && type.value() != DeviceInterface::Last) {
            *offered |= Offered(1) << type.value();
            continue;
        }
        QString hint = suggestion(piece, usable);
        // Reached when even the trimmed piece resembles no usable name, so the hint mentions the
        // blanks without proposing a spelling.
        if (hint.isEmpty() && piece.trimmed() != piece) {
            hint = QStringLiteral("; blanks are part of the name");
        }
        // Replaces the general hint with a more exact one: if Block is a key, the piece " Block"
        // is told about the blank after the comma.
        if (piece.startsWith(QLatin1Char(' ')) && keys.contains(piece.mid(1))) {
            hint = QStringLiteral("; the blank after the comma is part of the name: write the names separated by a bare comma");
        }
        add(MachineChecker::UnknownInterface, interfaces->position,
            QStringLiteral("%1 is no interface name%2").arg(quote(piece), hint.isEmpty()
                                                                       ? QStringLiteral(" (one of %1)").arg(usable.join(QLatin1String(", ")))
                                                                       : hint));
    }
}

// The words of @p table as texts, made once for each table.
const QStringList &wordTexts(const FakeWords::Table &table)
{
    static const QHash<const FakeWords::Table *, QStringList> texts = [] {
        QHash<const FakeWords::Table *, QStringList> made;
        for (const FakeWords::Table &t : FakeWords::tables()) {
            QStringList words;
            for (const FakeWords::Word &w : t.words) {
                words << QString::fromLatin1(w.text);
            }
            made.insert(&t, words);
        }
        return made;
    }();
    // Tables are found by address, so the argument must be an element of FakeWords::tables()
    // itself. A copy would get the empty list, and every word would then count as unknown.
    const auto it = texts.constFind(&table);
    static const QStringList none;
    return it == texts.constEnd() ? none : it.value();
}

// Compares the values of the word keys with their tables, but only where an interface of the
// device reads the key. Tables and readings are walked by one index, so their order must agree.
void Checker::checkWords(const DeviceRecord &device, Offered offered)
{
    const QList<FakeWords::Table> &tables = FakeWords::tables();
    const QVector<TableReading> &readings = tableReadings();
    for (int t = 0; t < tables.size(); ++t) {
        const FakeWords::Table &table = tables.at(t);
        const PropertyRecord *property = device.property(readings.at(t).key);
        if (!property) {
            continue;
        }
        // The first offered reader is enough: it shows that the key matters and lends its name to
        // the messages. Unknown stands for none found.
        DeviceInterface::Type reader = DeviceInterface::Unknown;
        for (DeviceInterface::Type candidate : readings.at(t).readers) {
            if (offers(offered, candidate)) {
                reader = candidate;
                break;
            }
        }
        if (reader == DeviceInterface::Unknown) {
            continue; // no interface of this device reads the key
        }
        if (table.rule == FakeWords::SimplifiedCommaList && isBlank(property->value)) {
            continue; // an empty list is an empty set
        }
        // Stricter than the rule above: only a truly empty value is an empty list here, and one of
        // blanks goes on to be compared.
        if (table.rule == FakeWords::CommaList && property->value.isEmpty()) {
            continue;
        }
        const QStringList &words = wordTexts(table);
        for (const QString &piece : FakeWords::pieces(table.rule, property->value)) {
            if (words.contains(piece)) {
                continue;
            }
            // Only a list can have a comma too many. An empty single word goes on to the general
            // message, which lists the words allowed.
            if (piece.isEmpty() && table.rule != FakeWords::SingleWord) {
                add(MachineChecker::UnknownWord, property->position,
                    QStringLiteral("empty word in %1 of %2: a comma too many").arg(quote(QLatin1String(table.key)), DeviceInterface::typeToString(reader)));
                continue;
            }
            QString hint = suggestion(piece, words);
            if (hint.isEmpty()) {
                hint = QStringLiteral("; the words are %1").arg(words.join(QLatin1String(", ")));
            }
            add(MachineChecker::UnknownWord, property->position,
                QStringLiteral("%1 is no word of %2 for %3%4")
                    .arg(quote(piece), quote(QLatin1String(table.key)), DeviceInterface::typeToString(reader), hint));
        }
    }
}

// Settles the parents that were not yet read when their children ended, then looks for loops. It
// relies on m_groups being complete, and adds its problems before finish() sorts them.
void Checker::checkParents()
{
    QVector<LoadedDevice> &loaded = m_loaded;
    for (LoadedDevice &device : loaded) {
        if (device.parentGroup == LoadedDevice::ParentNotYetRead) {
            // Every loaded UDI is in m_groups now, so one not found here names no device. Its
            // child is then treated as a root in the walk below.
            device.parentGroup = m_groups.value(device.laterParent, LoadedDevice::NoParent);
            if (device.parentGroup == LoadedDevice::NoParent) {
                add(MachineChecker::UnknownParent, device.parentAt,
                    QStringLiteral("parent %1 names no device of this file").arg(quote(device.laterParent)));
            }
        }
    }
    // The device table after replacements: the last element of each UDI wins.
    auto parentOf = [&](int device) {
        // Turns the group into the device that won: with devices 0 and 2 in group 0, the chain
        // goes on at 2. The -1 of a root ends the walk.
        const int group = loaded.at(device).parentGroup;
        return group >= 0 ? m_lastOfGroup.at(group) : -1;
    };

    // Follow every chain once; a chain that meets its own path again is a loop.
    enum : char { Unseen, OnPath, Done };
    // OnPath marks the chain being followed, Done those finished earlier. As only Unseen devices
    // join a path, each is walked once and long shared chains cost nothing extra.
    QVector<char> state(loaded.size(), Unseen);
    QVector<int> path;
    for (int start = 0; start < loaded.size(); ++start) {
        if (m_lastOfGroup.at(loaded.at(start).group) != start) {
            continue; // replaced by a later element
        }
        path.clear();
        int node = start;
        while (node >= 0 && state.at(node) == Unseen) {
            path.append(node);
            state[node] = OnPath;
            node = parentOf(node);
        }
        // Ending on OnPath means a new loop. Ending on Done means that this chain runs into one
        // followed before, whose loop, if any, has already been reported.
        if (node >= 0 && state.at(node) == OnPath) {
            QStringList udis;
            const LoadedDevice *first = nullptr;
            // Starts at the device met again, leaving out those that merely lead to the loop. For
            // the path A, B, C where the parent of C is B, the text becomes B -> C -> B.
            for (int k = path.indexOf(node); k < path.size(); ++k) {
                const LoadedDevice &member = loaded.at(path.at(k));
                udis << member.udi;
                // Places the problem at the member on the lowest line, which need not be the one
                // where the walk entered the loop.
                if (!first || member.position.line < first->position.line) {
                    first = &member;
                }
            }
            udis << loaded.at(node).udi;
            add(MachineChecker::ParentLoop, first->position,
                QStringLiteral("the parents loop: %1").arg(udis.join(QStringLiteral(" -> "))));
        }
        // Marked only after the test for a loop, which needs OnPath to tell this chain from
        // earlier ones.
        for (int member : qAsConst(path)) {
            state[member] = Done;
        }
    }
}
}

QString MachineChecker::udiPrefix()
{
    return FakeMachineFile::udiPrefix();
}

QList<MachineChecker::Problem> MachineChecker::check(QIODevice *device) const
{
    return check(device->readAll());
}

QList<MachineChecker::Problem> MachineChecker::check(const QByteArray &xml, QStringList *loadedUdis, FakeMachineFile::Reading reading) const
{
    Checker checker;
    checker.read(xml, reading);
    // Has to come before the results are taken, as it adds the problems of parents and puts the
    // list in order.
    checker.finish();
    if (loadedUdis) {
        *loadedUdis = checker.loadedUdis();
    }
    return checker.problems;
}

// What a check of a file built, for a caller that would rather not wait for it to be freed.
class MachineChecker::Records
{
public:
    // Checker is local to this source file, so the header declares Records by name alone and
    // callers can hold the result without knowing its contents.
    Checker checker;
};

bool MachineChecker::checkFile(const QString &path, QList<Problem> *problems, QString *error, QStringList *loadedUdis,
                               FakeMachineFile::Reading reading, QSharedPointer<Records> *records) const
{
    QSharedPointer<Records> made(new Records);
    Checker &checker = made->checker;
    // Returning here leaves problems, loadedUdis and records as the caller passed them. A file
    // that is not well-formed does not end here: it returns true with its XmlError.
    if (checker.readFile(path, reading, error) != FakeMachineFile::Loaded) {
        return false;
    }
    checker.finish();
    if (loadedUdis) {
        *loadedUdis = checker.loadedUdis();
    }
    *problems = checker.problems;
    // The second owner keeps the records alive beyond the return. Without it, made is the last
    // owner and frees them when the function ends.
    if (records) {
        *records = made;
    }
    return true;
}

QString MachineChecker::kindName(Kind kind)
{
    // Without a default label, compilers can warn when a new Kind has no name here.
    switch (kind) {
    case XmlError:
        return QStringLiteral("xml-error");
    case UnreadDevice:
        return QStringLiteral("unread-device");
    case MisspeltElement:
        return QStringLiteral("misspelt-element");
    case NoProperties:
        return QStringLiteral("no-properties");
    case MissingUdi:
        return QStringLiteral("missing-udi");
    case MissingKey:
        return QStringLiteral("missing-key");
    case RepeatedUdi:
        return QStringLiteral("repeated-udi");
    case RepeatedKey:
        return QStringLiteral("repeated-key");
    case UdiOutsidePrefix:
        return QStringLiteral("udi-outside-prefix");
    case UnknownParent:
        return QStringLiteral("unknown-parent");
    case ParentLoop:
        return QStringLiteral("parent-loop");
    case UnknownInterface:
        return QStringLiteral("unknown-interface");
    case UnknownWord:
        return QStringLiteral("unknown-word");
    }
    // Reached only with a value outside the enumerators, for which the name is a null string.
    return QString();
}

// Keeps the order of the list and ends every line with a newline, so an empty list gives an empty
// text.
QString MachineChecker::textReport(const QString &fileName, const QList<Problem> &problems)
{
    QString text;
    for (const Problem &p : problems) {
        text += QStringLiteral("%1:%2:%3: %4\n").arg(fileName).arg(p.line).arg(p.column).arg(p.message);
    }
    return text;
}

QJsonObject MachineChecker::jsonReport(const QString &fileName, const QList<Problem> &problems)
{
    QJsonArray list;
    for (const Problem &p : problems) {
        list.append(QJsonObject{{QStringLiteral("line"), p.line},
                                {QStringLiteral("column"), p.column},
                                {QStringLiteral("kind"), kindName(p.kind)},
                                {QStringLiteral("message"), p.message}});
    }
    // The array of problems is present even when it is empty, in which case "clean" is true.
    return QJsonObject{{QStringLiteral("file"), fileName},
                       {QStringLiteral("clean"), problems.isEmpty()},
                       {QStringLiteral("problems"), list}};
}
