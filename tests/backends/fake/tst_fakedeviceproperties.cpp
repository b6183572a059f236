// The compact form in which the manager keeps what it reads: on every fixture and on files
// made to strain it, it holds exactly the map that the reader gives, and a device made from it
// behaves as one made from that map, before and after its properties change.

#include "../../hardening/hostileinput.h"
#include "interfacetypes.h"

#include <Hardel/genericinterface.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakedeviceproperties_p.h>
#include <Hardel/private/fakemachinefile.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <vector>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

using PropertyMap = QMap<QString, QVariant>;
using ChangeMap = QMap<QString, int>;

namespace
{
// The name is appended to a fixed prefix, so "a/1" gives /org/brunto/hardel/fakehw/a/1. Neither
// argument is escaped: properties is markup and goes between the tags as it stands.
QByteArray device(const QByteArray &name, const QByteArray &properties)
{
    return "<device udi=\"/org/brunto/hardel/fakehw/" + name + "\">" + properties + "</device>\n";
}

// The prolog goes in front of the document element, which is where an XML declaration or a DTD has
// to stand; the devices go inside it.
QByteArray machine(const QByteArray &devices, const QByteArray &prolog = QByteArray())
{
    return prolog + "<machine>\n" + devices + "</machine>\n";
}

// The value is raw markup, so a row can put entities, CDATA, child elements or invalid bytes into
// it. Text that is meant literally has to be escaped by the caller.
QByteArray entry(const QByteArray &key, const QByteArray &value)
{
    return "<property key=\"" + key + "\">" + value + "</property>";
}

// One device as the compact reader reported it. The properties are moved in from the reader's
// callback and moved out again when sameAsTheMap() makes a device from them.
struct Loaded {
    QString udi;
    std::shared_ptr<FakeDeviceProperties> properties;
};

using Reading = FakeMachineFile::Reading;

// Reads @p content from a file, as the manager does, the stream in the way @p reading says;
// every device is turned into its map. Returns whether the file was accepted.
bool streamed(const QByteArray &content, Reading reading, QList<QPair<QString, PropertyMap>> *maps)
{
    QTemporaryFile file;
    // The reader opens the file by its name, so the bytes must have left this object's buffer
    // first; without the flush it could see a shorter file. The warning tells a failure to write
    // from a file that was refused.
    if (!file.open() || file.write(content) != content.size() || !file.flush()) {
        qWarning("cannot write the machine file");
        return false;
    }
    // Starts as false, so a reading that never sets it counts as refused. The file is accepted
    // only if the load succeeded and the content was found sound as well.
    bool sound = false;
    const FakeMachineFile::LoadFailure failure = FakeMachineFile::streamProperties(
        file.fileName(),
        [maps](const QString &udi, FakeDeviceProperties &&properties) { maps->append({udi, properties.toMap()}); },
        &sound, nullptr, reading);
    return failure == FakeMachineFile::Loaded && sound;
}
}

// Each slot whose name has a _data twin runs once for every row the twin adds. The last two slots
// take no rows and build their own content.
class TestFakeDeviceProperties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheMap_data();
    void sameAsTheMap();
    void refusedAlike_data();
    void refusedAlike();
    void cutIntoPieces_data();
    void cutIntoPieces();
    void changesAfterLoading_data();
    void changesAfterLoading();
    void mountStateReadAsAVariant_data();
    void mountStateReadAsAVariant();
    void keysLookedUpAgain();
    void interfacesSharedByKind();
};

void TestFakeDeviceProperties::sameAsTheMap_data()
{
    QTest::addColumn<QByteArray>("content");

    const QDir fixtures(QStringLiteral(HARDEL_TEST_DATA));
    // Every XML file in the fixture directory becomes a row of its own, so a fixture added there
    // is covered without a change here.
    for (const QString &name : fixtures.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile file(fixtures.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::addRow("fixture %s", qPrintable(name)) << file.readAll();
    }

    // The path that device("a", ...) gets from the helper, so entries with this parent point at
    // the first device of a row.
    const QByteArray parent = "/org/brunto/hardel/fakehw/a";
    // For a/1 the parent is the device just before it; for a/2 it is the parent of the device just
    // before it, since a/1 also names a. The remaining three have a parent that is no device here,
    // an empty one and none.
    QTest::addRow("parents: the previous device, its parent, another, empty, absent")
        << machine(device("a", entry("name", "a")) + device("a/1", entry("parent", parent))
                   + device("a/2", entry("parent", parent) + entry("name", "two"))
                   + device("b", entry("parent", "/org/brunto/hardel/fakehw/elsewhere")) + device("c", entry("parent", ""))
                   + device("d", entry("name", "no parent")));
    // The blanks and the trailing comma in " Battery ," must come back as written, because the
    // text is compared with the map's value and not with a cleaned-up list.
    QTest::addRow("interfaces: shared, changed, empty")
        << machine(device("a", entry("interfaces", "Block,StorageVolume")) + device("b", entry("interfaces", "Block,StorageVolume"))
                   + device("c", entry("interfaces", " Battery ,")) + device("d", entry("interfaces", "")));
    QByteArray kinds;
    for (int i = 0; i < 30; ++i) {
        const int kind = i % 10; // more kinds in turns than are kept
        // Kinds 0 to 8 differ only in the number of trailing commas, so device 12 has
        // "Block,Camera,,"; kind 9 is empty. Each kind returns after ten devices, with the nine
        // others in between.
        kinds += device("k" + QByteArray::number(i), entry("interfaces", kind == 9 ? QByteArray() : "Block,Camera" + QByteArray(kind, ',')));
    }
    QTest::addRow("interfaces: kinds in turns") << machine(kinds);
    // A map holds one value for a key, so device a must end with "second" as its name and two
    // properties in all. Device b repeats the same check for parent and interfaces.
    QTest::addRow("repeated keys, the later wins")
        << machine(device("a", entry("name", "first") + entry("vendor", "v") + entry("name", "second"))
                   + device("b", entry("parent", "x") + entry("parent", "y") + entry("interfaces", "Block")
                                     + entry("interfaces", "Camera")));
    QTest::addRow("empty values and a missing key")
        << machine(device("a", entry("name", "") + "<property>no key</property>" + entry("", "empty key")));
    // The e with an acute accent fits into one Latin-1 byte, the euro sign needs a wider
    // character, and the last sign takes two UTF-16 units. A device may mix them: in "wide" the
    // name is wide and the vendor plain.
    QTest::addRow("text beyond one byte a character")
        << machine(device("latin", entry("name", "caf\xc3\xa9")) + device("wide", entry("name", "\xe2\x82\xac 5") + entry("vendor", "plain"))
                   + device("astral", entry("name", "\xf0\x9f\x92\xbe") + entry("parent", "\xe2\x82\xac")));
    // Entities, CDATA sections and child elements split a value, so its text has to be gathered
    // from several parts. The prolog declares e, which both devices use.
    QTest::addRow("text in pieces: entities, CDATA, nested elements, white space")
        << machine(device("a", entry("name", "a &amp; b <![CDATA[<c>]]> &e; <i>d</i> e") + entry("label", "\n  spaced\t "))
                   + device("b", entry("parent", "/org/brunto/&e;") + entry("interfaces", "Bl<x/>ock")),
                   "<!DOCTYPE machine [\n<!ENTITY e \"entity\">\n]>\n");
    QByteArray manyKeys;
    // Key i has the value 7 * i, so key150 holds 1050 and a key matched with its neighbour's value
    // shows up. The second device then names two of these keys again, in the opposite order.
    for (int i = 0; i < 200; ++i) {
        manyKeys += entry("key" + QByteArray::number(i), QByteArray::number(i * 7));
    }
    QTest::addRow("more keys than are searched") << machine(device("a", manyKeys) + device("b", entry("key150", "x") + entry("key3", "y")));
    // Here isMounted and name first appear after 200 other keys, while the getters must still find
    // them. Device b has no name and device c has an empty one.
    QTest::addRow("getters' keys beyond those searched")
        << machine(device("a", manyKeys + entry("isMounted", "true") + entry("name", "A")) + device("b", entry("vendor", "V") + entry("isMounted", "no"))
                   + device("c", entry("name", "")));
    // The short vendor comes right after 100000 characters of name, so a wrong length or offset
    // for the long value would spoil it too.
    QTest::addRow("a long value") << machine(device("a", entry("name", QByteArray(100000, 'n')) + entry("vendor", "after")));
    QByteArray many;
    for (int i = 0; i < 1000; ++i) {
        many += device("n" + QByteArray::number(i), entry("name", QByteArray::number(i)) + entry("parent", parent));
    }
    QTest::addRow("more devices than are handed over at once") << machine(many);
}

// The reader that gives maps sets the expectation. The compact reader and the three ways of
// streaming must accept the same content and report the same devices in the same order; then a
// device is built from each form and the two are compared.
void TestFakeDeviceProperties::sameAsTheMap()
{
    QFETCH(QByteArray, content);

    QList<QPair<QString, PropertyMap>> maps;
    const bool read = FakeMachineFile::read(content, [&maps](const QString &udi, const PropertyMap &properties) {
        maps.append({udi, properties});
    });
    std::vector<Loaded> loaded;
    // The callback is handed an rvalue, so the properties are moved into storage that outlives the
    // call.
    const bool readCompactly = FakeMachineFile::readProperties(content, [&loaded](const QString &udi, FakeDeviceProperties &&properties) {
        loaded.push_back({udi, std::make_shared<FakeDeviceProperties>(std::move(properties))});
    });
    QCOMPARE(readCompactly, read);
    // Streamed from the file, in this thread, beside it or in pieces, it gives the same devices.
    for (Reading reading : {Reading::InThisThread, Reading::InSecondThread, Reading::InPieces}) {
        QList<QPair<QString, PropertyMap>> streamedMaps;
        QCOMPARE(streamed(content, reading, &streamedMaps), read);
        if (read) {
            QCOMPARE(streamedMaps, maps);
        }
    }
    if (!read) {
        return; // what a refused file reported is not kept
    }
    QCOMPARE(int(loaded.size()), maps.size());

    for (int i = 0; i < maps.size(); ++i) {
        const PropertyMap &map = maps.at(i).second;
        // Not const, because the properties are moved out of it further down.
        FakeDeviceProperties &compact = *loaded.at(size_t(i)).properties;
        QCOMPARE(loaded.at(size_t(i)).udi, maps.at(i).first);
        // Each device the reader reports here must have at least one property.
        QVERIFY(!compact.isEmpty());
        const PropertyMap taken = compact.toMap();
        QCOMPARE(taken, map);
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            QVERIFY(compact.contains(it.key()));
            const QVariant value = compact.value(it.key());
            QCOMPARE(value.userType(), int(QMetaType::QString));
            QCOMPARE(value, it.value());
            // QString compares a null string equal to an empty one, so the comparisons above would
            // not notice a swap. Whether the string is null is checked separately, for the single
            // value and for the whole map.
            QCOMPARE(value.toString().isNull(), it.value().toString().isNull());
            QCOMPARE(taken.value(it.key()).toString().isNull(), it.value().toString().isNull());
        }
        QCOMPARE(compact.parent(), map.value(QStringLiteral("parent")).toString());
        // A null parent means the key is absent, an empty one that it was given without text.
        // Device c of the parents row has parent "" and must give a string that is empty but not
        // null.
        QCOMPARE(compact.parent().isNull(), !map.contains(QStringLiteral("parent")));
        // The keys the getters read by their role answer as by their names.
        const std::pair<FakeDeviceProperties::KnownKey, const char *> knownKeys[] = {
            {FakeDeviceProperties::Name, "name"}, {FakeDeviceProperties::Vendor, "vendor"}, {FakeDeviceProperties::IsMounted, "isMounted"}};
        for (const auto &key : knownKeys) {
            const QString name = QLatin1String(key.second);
            QCOMPARE(compact.text(key.first), compact.text(name));
            QCOMPARE(compact.text(key.first).isNull(), compact.text(name).isNull());
            // Both pairs of views are compared, so it does not matter whether the text is held a
            // byte a character or wide. The casts to a void pointer make QCOMPARE compare
            // addresses; given char pointers it would compare the characters they point to.
            QLatin1String byRole;
            QLatin1String byName;
            QStringView wideByRole;
            QStringView wideByName;
            QCOMPARE(compact.view(key.first, &byRole, &wideByRole), compact.view(name, &byName, &wideByName));
            // The same held text, not only the same characters.
            QCOMPARE(static_cast<const void *>(byRole.data()), static_cast<const void *>(byName.data()));
            QCOMPARE(static_cast<const void *>(wideByRole.data()), static_cast<const void *>(wideByName.data()));
            QCOMPARE(byRole.size(), byName.size());
            QCOMPARE(wideByRole.size(), wideByName.size());
        }
        QCOMPARE(compact.interfaces(), map.value(QStringLiteral("interfaces")).toString());
        QVERIFY(!compact.contains(QStringLiteral("absent")));
        // An absent key gives an invalid variant, which differs from the valid variant with an
        // empty string that an empty value gives.
        QVERIFY(!compact.value(QStringLiteral("absent")).isValid());

        // A device made from either form answers alike.
        const FakeDevice fromMap(maps.at(i).first, map);
        // This moves the properties out of the loaded entry, so every check on the compact form
        // has to come before it.
        const FakeDevice fromLoaded(maps.at(i).first, std::move(*loaded.at(size_t(i)).properties));
        QCOMPARE(fromLoaded.allProperties(), fromMap.allProperties());
        QCOMPARE(fromLoaded.parentUdi(), fromMap.parentUdi());
        QCOMPARE(fromLoaded.vendor(), fromMap.vendor());
        QCOMPARE(fromLoaded.product(), fromMap.product());
        QCOMPARE(fromLoaded.icon(), fromMap.icon());
        QCOMPARE(fromLoaded.emblems(), fromMap.emblems());
        for (DeviceInterface::Type type : TestCommon::allTypeValues()) {
            QCOMPARE(fromLoaded.offersInterface(type), fromMap.offersInterface(type));
        }
    }
}

void TestFakeDeviceProperties::refusedAlike_data()
{
    QTest::addColumn<QByteArray>("content");

    using namespace Hostile;
    // Leaves both machine and device open. Each row that uses it either closes them itself or
    // stops short on purpose.
    const QByteArray head = "<machine>\n<device udi=\"" + fakeUdi("a") + "\">\n";
    // One comment with its line end is 18 bytes, so this adds 90000 bytes and 5000 lines in front
    // of the fault. The CR LF ends also test that both readers count lines and columns alike.
    const QByteArray padding = QByteArray("<!-- padding -->\r\n").repeated(5000);
    QTest::addRow("sound") << machineWithName("sound");
    QTest::addRow("bad byte early") << head + "<property key=\"name\">bad \xff</property></device></machine>\n";
    // These three bytes would encode the surrogate U+D800, which UTF-8 does not allow.
    QTest::addRow("bad byte past the first blocks") << head + padding + "<property key=\"name\">\xed\xa0\x80</property></device></machine>\n";
    QTest::addRow("truncated past the first blocks") << head + padding + "<property key=\"name\">x</property>";
    // Kept as an array so that its size is known: a QByteArray made from the bare pointer would
    // end at the NUL in the middle. The 1 taken off the size is the terminating NUL.
    static const char nul[] = "<property key=\"name\">a\0b</property></device></machine>";
    QTest::addRow("NUL byte past the first blocks") << head + padding + QByteArray(nul, sizeof(nul) - 1);
    QTest::addRow("257 levels deep") << nestedElements(257);
    QTest::addRow("billion laughs") << billionLaughs();
    QTest::addRow("entity named 3000 times") << quadraticBlowup(4000, 3000);
    QTest::addRow("unsupported encoding") << machineWithName("x", "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n");
}

// The compact reader takes its blocks another way; whatever it refuses, it refuses in the words
// and at the place of the reader that gives maps.
void TestFakeDeviceProperties::refusedAlike()
{
    QFETCH(QByteArray, content);

    // Filled by the reader that gives maps. The reason, line and column it reports are what the
    // compact reader has to match, and for accepted content both must leave the same state behind.
    FakeMachineFile::Refusal expected;
    const bool sound = FakeMachineFile::read(content, [](const QString &, const PropertyMap &) {}, &expected);
    FakeMachineFile::Refusal refusal;
    QCOMPARE(FakeMachineFile::readProperties(content, [](const QString &, FakeDeviceProperties &&) {}, &refusal), sound);
    QCOMPARE(refusal.reason, expected.reason);
    QCOMPARE(refusal.line, expected.line);
    QCOMPARE(refusal.column, expected.column);
    // The verdict must not depend on whether the caller asks for the details of a refusal.
    QCOMPARE(FakeMachineFile::readProperties(content, [](const QString &, FakeDeviceProperties &&) {}), sound);
    for (Reading reading : {Reading::InThisThread, Reading::InSecondThread, Reading::InPieces}) {
        // Only the verdict is compared for the streamed readings; the devices they give before a
        // refusal are checked in cutIntoPieces().
        QList<QPair<QString, PropertyMap>> maps;
        QCOMPARE(streamed(content, reading, &maps), sound);
    }
}

void TestFakeDeviceProperties::cutIntoPieces_data()
{
    QTest::addColumn<QByteArray>("content");

    // Device tags everywhere a piece may be made to start, none of them at the document
    // element's top level.
    QByteArray many;
    QByteArray decoys;
    // The decoys look just like real device elements, each starting its own line. If a piece
    // started at one hidden in a comment, it would be read as a device, and a decoy udi would turn
    // up in the result.
    for (int i = 0; i < 200; ++i) {
        many += device("n" + QByteArray::number(i), entry("name", QByteArray::number(i)) + entry("parent", "/org/brunto/hardel/fakehw/n0"));
        decoys += "<device udi=\"/org/brunto/hardel/fakehw/decoy" + QByteArray::number(i) + "\">" + entry("name", "decoy") + "</device>\n";
    }
    const QByteArray first = device("first", entry("name", "first"));
    const QByteArray last = device("last", entry("name", "last"));
    QTest::addRow("devices only") << machine(many);
    QTest::addRow("in a comment") << machine(first + "<!--\n" + decoys + "-->\n" + last);
    // The whole text of the 200 decoys is the value of one name here, so it must come back as
    // characters and not as devices.
    QTest::addRow("in CDATA of a value") << machine(first + device("cdata", entry("name", "<![CDATA[" + decoys + "]]>")) + last);
    QTest::addRow("in a processing instruction") << machine(first + "<?note " + decoys + "?>\n" + last);
    QTest::addRow("inside another element") << machine(first + "<group>\n" + decoys + "</group>\n" + last);
    QTest::addRow("inside a device element") << machine(device("outer", entry("name", "outer") + decoys) + last);
    QTest::addRow("after the document element") << machine(first + last) + "<!--\n" + decoys + "-->\n";
    QTest::addRow("a device without properties before the cut")
        << machine("<device udi=\"/org/brunto/hardel/fakehw/empty\"/>\n" + first + "<!--\n" + decoys + "-->\n" + last);
    // One udi occurs three times with 200 devices between each two. All the occurrences have to be
    // reported, in file order, with the names 0, 1 and 2.
    QTest::addRow("the same device in every piece")
        << machine(device("same", entry("name", "0")) + many + device("same", entry("name", "1")) + many + device("same", entry("name", "2")));
    QTest::addRow("a prefixed document element") << "<m:machine xmlns:m=\"urn:x\">\n" + many + "</m:machine>\n";
    // Characters of three and four bytes stand before the devices, so an offset counted in
    // characters would no longer match one counted in bytes.
    QTest::addRow("beyond one byte a character, before and inside")
        << machine(device("caf\xc3\xa9", entry("name", "\xf0\x9f\x92\xbe")) + many, "<!-- \xe2\x82\xac\xe2\x82\xac -->\n");
    QTest::addRow("declared UTF-8") << machine(many, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    // The byte E9 is a whole character in Latin-1 but not valid UTF-8 here. The declaration stands
    // only at the top of the file, so a later piece does not carry it.
    QTest::addRow("declared Latin-1") << machine(device("l", entry("name", "caf\xe9")) + many, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    // The entity is declared at the very top and used in the last device, so the end of the file
    // cannot be read without its beginning.
    QTest::addRow("a DTD") << machine(many + device("e", entry("name", "&e;")), "<!DOCTYPE machine [\n<!ENTITY e \"entity\">\n]>\n");
    QTest::addRow("refused: a bad byte near the end") << machine(many + device("bad", entry("name", "\xff")) + last);
    // The stray device is never closed, so the 200 devices after it are nested inside it and the
    // end tag of machine does not match.
    QTest::addRow("refused: an unclosed element in the middle") << machine(many + "<device udi=\"x\">" + entry("name", "x") + many);
    QTest::addRow("refused: a second document element") << machine(many) + machine(many);
    QTest::addRow("refused: cut off") << machine(many).left(machine(many).size() * 3 / 4);
    QTest::addRow("refused: an undeclared entity in the last piece") << machine(many + device("e", entry("name", "&e;")));
}

// A file read in pieces gives the devices that the reading of it whole gives, in its order, and
// is refused where that reading refuses it, having given the same devices before.
void TestFakeDeviceProperties::cutIntoPieces()
{
    QFETCH(QByteArray, content);

    // The reading from memory gives the expected verdict; the streamed reading in this thread
    // gives the expected list. Lists are compared for refused files as well, unlike in
    // sameAsTheMap().
    const bool sound = FakeMachineFile::readProperties(content, [](const QString &, FakeDeviceProperties &&) {});
    QList<QPair<QString, PropertyMap>> whole;
    QCOMPARE(streamed(content, Reading::InThisThread, &whole), sound);
    QList<QPair<QString, PropertyMap>> pieces;
    QCOMPARE(streamed(content, Reading::InPieces, &pieces), sound);
    QCOMPARE(pieces, whole);
    // The row's name states the expected verdict, so a reader that wrongly accepts or refuses in
    // every mode still fails. A new row with bad content needs a name that starts with "refused".
    QCOMPARE(QByteArray(QTest::currentDataTag()).startsWith("refused"), !sound);
}

void TestFakeDeviceProperties::mountStateReadAsAVariant_data()
{
    QTest::addColumn<QByteArray>("value"); // UTF-8; null: the key is absent

    QTest::addRow("absent") << QByteArray();
    // QVariant reads a string as false only if it is empty, "0" or "false" in any case. So "fAlSe"
    // is unmounted, while "00", "no" and "false " with its blank all count as mounted.
    for (const char *text : {"", "0", "1", "00", "false", "FALSE", "fAlSe", "true", "no", " false", "false ", "falsey", "x", "f@lse", "FALSe", "fa1se"}) {
        // Made from a character pointer, the array for "" is empty but not null, so that row has
        // the key with an empty value, unlike the absent row.
        QTest::addRow("\"%s\"", text) << QByteArray(text);
    }
    // The literal is split because an e directly after \xbf would be taken as another hex digit of
    // the escape.
    QTest::addRow("long s, which folds to s but is lower case already") << QByteArray("fal\xc5\xbf" "e");
    QTest::addRow("dotted capital I") << QByteArray("\xc4\xb0");
    // As long as "false" and different in one letter only, so a comparison that checks the length
    // or folds bits carelessly would take it for false.
    QTest::addRow("five letters beyond ASCII, held a byte each") << QByteArray("f\xc3\xa4lse");
    QTest::addRow("five capitals beyond ASCII, held a byte each") << QByteArray("FALS\xc3\x89");
}

// A loaded volume reads its mount state without a variant; it must read it as the variant does.
void TestFakeDeviceProperties::mountStateReadAsAVariant()
{
    QFETCH(QByteArray, value);

    const QByteArray mounted = value.isNull() ? QByteArray() : entry("isMounted", value);
    const QByteArray content = machine(device("v", entry("interfaces", "Block,StorageVolume,StorageAccess") + mounted));
    FakeDeviceProperties compact;
    QVERIFY(FakeMachineFile::readProperties(content, [&](const QString &, FakeDeviceProperties &&properties) { compact = std::move(properties); }));
    // The expectation comes from QVariant itself. With the key absent, an invalid variant gives
    // false, so the volume must show as unmounted.
    const bool expected = value.isNull() ? QVariant().toBool() : QVariant(QString::fromUtf8(value)).toBool();
    const FakeDevice loaded(QStringLiteral("/org/brunto/hardel/fakehw/v"), std::move(compact));
    // The emblem makes the mount state visible from outside. The comparison is with the whole
    // list, so it must be the only emblem.
    QCOMPARE(loaded.emblems(), QStringList{expected ? QStringLiteral("emblem-mounted") : QStringLiteral("emblem-unmounted")});
}

// Look-ups remember where they found a key string: neither a string changed in place nor the
// table of another file (made where a freed one stood, say) may be answered from that.
void TestFakeDeviceProperties::keysLookedUpAgain()
{
    auto readOne = [](const QByteArray &content) {
        FakeDeviceProperties compact;
        if (!FakeMachineFile::readProperties(content, [&](const QString &, FakeDeviceProperties &&properties) { compact = std::move(properties); })) {
            qWarning("the machine file was refused");
        }
        return compact;
    };
    // The text must have at least as many characters as the key. "vendor", "parent" and "absent"
    // all have six, so the string's address and length stay the same and only its content changes.
    auto rewrite = [](QString &key, const char *text) {
        QChar *at = key.data(); // in place: the string's characters stay where they are
        for (int i = 0; i < key.size(); ++i) {
            at[i] = QLatin1Char(text[i]);
        }
    };

    FakeDeviceProperties compact = readOne(machine(device("a", entry("vendor", "V") + entry("parent", "/p") + entry("name", "A"))));
    QString key = QStringLiteral("vendor");
    // The literal's characters are static data, which data() would copy on the first write.
    // Detaching now gives the key its own buffer before its address is noted.
    key.detach();
    const QChar *data = key.constData();
    QCOMPARE(compact.text(key), QStringLiteral("V"));
    rewrite(key, "parent");
    // Confirms that the rewriting did not move the string; otherwise the look-ups below would use
    // a new address and show nothing about remembered ones.
    QCOMPARE(key.constData(), data);
    QCOMPARE(compact.text(key), QStringLiteral("/p"));
    rewrite(key, "absent");
    QVERIFY(compact.text(key).isNull());
    QVERIFY(!compact.contains(key));
    rewrite(key, "vendor");
    QCOMPARE(compact.value(key), QVariant(QStringLiteral("V")));

    // The first table goes with its last device; the second gives the keys in another order.
    compact = FakeDeviceProperties();
    compact = readOne(machine(device("b", entry("name", "B") + entry("vendor", "W"))));
    // The same string at the same address now asks another table. In the first file vendor was the
    // first key, in this one it is the second, so a position kept from before would give "B".
    QCOMPARE(compact.text(key), QStringLiteral("W"));
    QVERIFY(compact.text(QStringLiteral("parent")).isNull());
    QCOMPARE(compact.text(QStringLiteral("name")), QStringLiteral("B"));
}

void TestFakeDeviceProperties::interfacesSharedByKind()
{
    // A disk, its table and its partitions, drive after drive: each kind's text is held once.
    QByteArray devices;
    const QByteArray kinds[] = {"Block,StorageDrive", "", "Block,StorageVolume", "Block,StorageVolume,StorageAccess"};
    for (int i = 0; i < 12; ++i) {
        // Twelve devices make three rounds of the four kinds: devices 0, 4 and 8 have the drive's
        // text, 1, 5 and 9 the empty one.
        devices += device("d" + QByteArray::number(i), entry("interfaces", kinds[i % 4]));
    }
    std::vector<QString> interfaces;
    QVERIFY(FakeMachineFile::readProperties(machine(devices), [&interfaces](const QString &, FakeDeviceProperties &&properties) {
        // Copies of a QString share their characters, so keeping these strings keeps the buffers
        // alive and their addresses comparable after the reading is over.
        interfaces.push_back(properties.interfaces());
    }));
    QCOMPARE(int(interfaces.size()), 12);
    for (int i = 4; i < 12; ++i) {
        QCOMPARE(interfaces[size_t(i)], QString::fromLatin1(kinds[i % 4]));
        // Equal addresses show that the text is shared and not merely equal. The first round
        // serves as the reference, which is why the loop starts at 4.
        QCOMPARE(interfaces[size_t(i)].constData(), interfaces[size_t(i % 4)].constData());
    }
    // Different kinds must not end up with the same buffer.
    QVERIFY(interfaces[0].constData() != interfaces[2].constData());
}

void TestFakeDeviceProperties::changesAfterLoading_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value"); // invalid: the key is removed

    QTest::addRow("a loaded value replaced") << QStringLiteral("name") << QVariant(QStringLiteral("renamed"));
    // The file gave the text "false"; the new value is a real bool, so the emblem has to change
    // along with the type.
    QTest::addRow("a loaded value given another type") << QStringLiteral("isMounted") << QVariant(true);
    QTest::addRow("a new key") << QStringLiteral("added") << QVariant(42);
    QTest::addRow("a loaded value removed") << QStringLiteral("vendor") << QVariant();
    QTest::addRow("the parent replaced") << QStringLiteral("parent") << QVariant(QStringLiteral("/org/brunto/hardel/fakehw/b"));
    QTest::addRow("the parent removed") << QStringLiteral("parent") << QVariant();
    QTest::addRow("the interfaces replaced: what is offered stays") << QStringLiteral("interfaces") << QVariant(QStringLiteral("Camera"));
    QTest::addRow("an absent key removed") << QStringLiteral("absent") << QVariant();
}

void TestFakeDeviceProperties::changesAfterLoading()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    const QByteArray content = machine(device("a", entry("name", "A")) +
                                       device("a/1", entry("name", "one") + entry("vendor", "V") + entry("isMounted", "false")
                                                          + entry("interfaces", "Block,StorageAccess")
                                                          + entry("parent", "/org/brunto/hardel/fakehw/a")));
    PropertyMap map;
    FakeDeviceProperties compact;
    QVERIFY(FakeMachineFile::readProperties(content, [&](const QString &udi, FakeDeviceProperties &&properties) {
        if (udi.endsWith(QLatin1String("/1"))) {
            // The map has to be taken before the move, which leaves nothing to rely on in the
            // reader's object.
            map = properties.toMap();
            compact = std::move(properties);
        }
    }));

    const QString udi = QStringLiteral("/org/brunto/hardel/fakehw/a/1");
    FakeDevice fromMap(udi, map);
    FakeDevice fromLoaded(udi, std::move(compact));
    // Made before any change. The checks below require that a change through fromLoaded also
    // reaches this copy, both in its properties and as a signal.
    const FakeDevice copy(fromLoaded);
    QSignalSpy mapChanges(&fromMap, &FakeDevice::propertyChanged);
    QSignalSpy loadedChanges(&fromLoaded, &FakeDevice::propertyChanged);
    QSignalSpy copyChanges(&copy, &FakeDevice::propertyChanged);

    // The device made from the map goes first, and its result, signals and answers are what the
    // loaded one is held to. An invalid value stands for removal.
    const bool changed = value.isValid() ? fromMap.setProperty(key, value) : fromMap.removeProperty(key);
    QCOMPARE(value.isValid() ? fromLoaded.setProperty(key, value) : fromLoaded.removeProperty(key), changed);
    QCOMPARE(loadedChanges.size(), mapChanges.size());
    QCOMPARE(copyChanges.size(), mapChanges.size());
    // Without a change there may be no signal to take the first of.
    if (changed) {
        QCOMPARE(loadedChanges.first().first().value<ChangeMap>(), mapChanges.first().first().value<ChangeMap>());
    }
    QCOMPARE(fromLoaded.allProperties(), fromMap.allProperties());
    QCOMPARE(copy.allProperties(), fromMap.allProperties());
    QCOMPARE(fromLoaded.property(key), fromMap.property(key));
    QCOMPARE(fromLoaded.propertyExists(key), fromMap.propertyExists(key));
    QCOMPARE(fromLoaded.parentUdi(), fromMap.parentUdi());
    QCOMPARE(fromLoaded.emblems(), fromMap.emblems());
    for (DeviceInterface::Type type : TestCommon::allTypeValues()) {
        QCOMPARE(fromLoaded.offersInterface(type), fromMap.offersInterface(type));
    }

    // And a second change on the map the first one made.
    QVERIFY(fromLoaded.setProperty(QStringLiteral("vendor"), QStringLiteral("W")));
    QVERIFY(fromMap.setProperty(QStringLiteral("vendor"), QStringLiteral("W")));
    QCOMPARE(loadedChanges.last().first().value<ChangeMap>(), mapChanges.last().first().value<ChangeMap>());
    QCOMPARE(copy.allProperties(), fromMap.allProperties());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFakeDeviceProperties)
#include "tst_fakedeviceproperties.moc"
