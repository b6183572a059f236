// "hardel check": each kind of mistake in a machine file, found with its line and column.

#include "hardelprocess.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

namespace
{
// A device element on one line, so that positions are easy to read off the table below.
QByteArray device(const char *name, const QByteArray &properties)
{
    return "  <device udi=\"/org/brunto/hardel/fakehw/" + QByteArray(name) + "\">" + properties + "</device>\n";
}

// Key and value go in as they are, without XML escaping, so a row can place raw bytes such as \xff
// in a value. With the key "name" the markup takes 21 characters before the value and 11 after it.
QByteArray prop(const char *key, const char *value)
{
    return "<property key=\"" + QByteArray(key) + "\">" + QByteArray(value) + "</property>";
}

QByteArray machine(const QByteArray &devices)
{
    return "<?xml version=\"1.0\"?>\n<machine>\n" + devices + "</machine>\n";
}
}

// The tests write a small machine file, run "hardel check" on it in a process of its own and look
// at the report: problems() at kind and position, positionsAndWording() at exact messages and
// harder positions, textReport() at the plain text form, and unreadable() at paths that the tool
// must refuse.
class TestHardelCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanFiles_data();
    void cleanFiles();
    void problems_data();
    void problems();
    void textReport();
    void positionsAndWording_data();
    void positionsAndWording();
    void unreadable_data();
    void unreadable();

private:
    // Shared by the tests that go through check(), and removed with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    HardelRun check(const QByteArray &xml, bool json);
};

void TestHardelCheck::initTestCase()
{
    // When this fails, QTest runs none of the test functions, so check() can rely on the
    // directory.
    QVERIFY(m_dir.isValid());
}

// Overwrites the same machine.xml on each call, so only the latest input exists. QVERIFY cannot be
// used here, as it returns without a value; a failed write gives back a default HardelRun instead,
// whose finished is false, and the caller's QVERIFY(run.finished) reports it.
HardelRun TestHardelCheck::check(const QByteArray &xml, bool json)
{
    const QString path = m_dir.path() + QStringLiteral("/machine.xml");
    if (!writeFile(path, xml)) {
        return HardelRun();
    }
    QStringList arguments{QStringLiteral("check"), path};
    if (json) {
        // Index 1 lies between the command and the path, giving "check --json <path>".
        arguments.insert(1, QStringLiteral("--json"));
    }
    return runHardel(arguments);
}

void TestHardelCheck::cleanFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("tool fixture") << testMachine();
    QTest::addRow("example machine") << QStringLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml");
}

void TestHardelCheck::cleanFiles()
{
    QFETCH(QString, file);
    if (!QFile::exists(file)) {
        QSKIP("the file is not there");
    }
    const HardelRun run = runHardel({QStringLiteral("check"), file});
    QVERIFY(run.finished);
    // Compared before the output and the exit code, so that a failure shows the tool's own error
    // message first.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, file + QStringLiteral(": no problems found\n"));
    QCOMPARE(run.exitCode, 0);
}

void TestHardelCheck::problems_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("kind"); // empty: the file is clean
    QTest::addColumn<QByteArray>("at"); // the problem is reported where the last occurrence of this text begins
    // Rows that name a text in "at" put 0 in both number columns, and problems() replaces them.
    // Clean rows also hold 0 and 0, which are never compared.
    QTest::addColumn<int>("line");     // where "at" is empty
    QTest::addColumn<int>("column");

    // For the rows below whose keys are read through StorageDrive.
    const QByteArray disk = prop("interfaces", "Block,StorageDrive");

    // Errors of the XML reader are reported where it stopped.
    QTest::addRow("tags do not match") << QByteArray("<machine>\n  <device udi=\"x\">\n    <property key=\"a\">b</propert>\n</machine>\n")
                                       << QStringLiteral("xml-error") << QByteArray() << 3 << 34;
    QTest::addRow("empty file") << QByteArray() << QStringLiteral("xml-error") << QByteArray() << 1 << 1;
    // The declaration is 40 characters long, so column 41 is the place just after it.
    QTest::addRow("unsupported encoding") << QByteArray("<?xml version=\"1.0\" encoding=\"klingon\"?>\n<machine/>\n")
                                          << QStringLiteral("xml-error") << QByteArray() << 1 << 41;

    // Exactly one problem is expected per faulty row, so the rest of the file has to be correct:
    // both devices here have a property, which keeps "no-properties" out of the report.
    QTest::addRow("device inside a device")
        << machine("  <device udi=\"/org/brunto/hardel/fakehw/a\">" + prop("name", "A") + "\n    <device udi=\"/org/brunto/hardel/fakehw/b\">"
                   + prop("name", "B") + "</device>\n  </device>\n")
        << QStringLiteral("unread-device") << QByteArray("<device udi=\"/org/brunto/hardel/fakehw/b\"") << 0 << 0;
    QTest::addRow("device inside another element")
        << machine("  <group>\n" + device("a", prop("name", "A")) + "  </group>\n") << QStringLiteral("unread-device")
        << QByteArray("<device") << 0 << 0;
    QTest::addRow("device as the document element")
        << QByteArray("<device udi=\"/org/brunto/hardel/fakehw/a\">" + prop("name", "A") + "</device>\n")
        << QStringLiteral("unread-device") << QByteArray("<device") << 0 << 0;
    // A child element that is not called "property" does not count as one, and is not reported for
    // itself either.
    QTest::addRow("device without properties")
        << machine(device("a", "<name>A</name>")) << QStringLiteral("no-properties") << QByteArray("<device") << 0 << 0;
    QTest::addRow("repeated UDI") << machine(device("a", prop("name", "A")) + device("a", prop("name", "B")))
                                  << QStringLiteral("repeated-udi") << QByteArray("<device") << 0 << 0;
    QTest::addRow("repeated key") << machine(device("a", prop("name", "A") + prop("name", "B")))
                                  << QStringLiteral("repeated-key") << QByteArray("<property") << 0 << 0;
    QTest::addRow("UDI outside the prefix")
        << machine("  <device udi=\"/org/brunto/hardel/fake/a\">" + prop("name", "A") + "</device>\n")
        << QStringLiteral("udi-outside-prefix") << QByteArray("<device") << 0 << 0;
    QTest::addRow("device without UDI") << machine("  <device>" + prop("name", "A") + "</device>\n")
                                        << QStringLiteral("missing-udi") << QByteArray("<device") << 0 << 0;
    QTest::addRow("property without key") << machine(device("a", "<property>A</property>")) << QStringLiteral("missing-key")
                                          << QByteArray("<property") << 0 << 0;
    // Reported at the property that holds the wrong UDI, not at its device; a loop, in the rows
    // below, is reported at a device.
    QTest::addRow("parent names no device")
        << machine(device("a", prop("name", "A")) + device("b", prop("parent", "/org/brunto/hardel/fakehw/c")))
        << QStringLiteral("unknown-parent") << QByteArray("<property key=\"parent\"") << 0 << 0;
    // Both devices belong to the loop, but it is reported once, at the one that comes first in the
    // file.
    QTest::addRow("parents loop")
        << machine(device("a", prop("parent", "/org/brunto/hardel/fakehw/b")) + device("b", prop("parent", "/org/brunto/hardel/fakehw/a")))
        << QStringLiteral("parent-loop") << QByteArray("<device udi=\"/org/brunto/hardel/fakehw/a\"") << 0 << 0;
    QTest::addRow("own parent") << machine(device("a", prop("parent", "/org/brunto/hardel/fakehw/a")))
                                << QStringLiteral("parent-loop") << QByteArray("<device") << 0 << 0;
    // The parent is the last device of its UDI, wherever it stands.
    QTest::addRow("parent after its child")
        << machine(device("b", prop("parent", "/org/brunto/hardel/fakehw/a")) + device("a", prop("name", "A"))) << QString()
        << QByteArray() << 0 << 0;
    // The second "b" replaces the first and has no parent, so a -> b ends there. Only the
    // repetition remains, reported at the third device.
    QTest::addRow("loop undone by a later device")
        << machine(device("a", prop("parent", "/org/brunto/hardel/fakehw/b")) + device("b", prop("parent", "/org/brunto/hardel/fakehw/a"))
                   + device("b", prop("name", "B")))
        << QStringLiteral("repeated-udi") << QByteArray("<device udi=\"/org/brunto/hardel/fakehw/b\"") << 0 << 0;
    QTest::addRow("unknown interface") << machine(device("a", prop("interfaces", "Block,Disk")))
                                       << QStringLiteral("unknown-interface") << QByteArray("<property") << 0 << 0;
    QTest::addRow("blank after a comma") << machine(device("a", prop("interfaces", "Block, StorageVolume")))
                                         << QStringLiteral("unknown-interface") << QByteArray("<property") << 0 << 0;
    // The trailing comma leaves an empty name at the end of the list, which is a problem, while a
    // value that is empty altogether is clean (see "empty lists" below).
    QTest::addRow("comma too many") << machine(device("a", prop("interfaces", "Block,StorageVolume,")))
                                    << QStringLiteral("unknown-interface") << QByteArray("<property") << 0 << 0;
    QTest::addRow("interface in lower case") << machine(device("a", prop("interfaces", "battery")))
                                             << QStringLiteral("unknown-interface") << QByteArray("<property") << 0 << 0;
    QTest::addRow("no interface of its own") << machine(device("a", prop("interfaces", "Unknown")))
                                             << QStringLiteral("unknown-interface") << QByteArray("<property") << 0 << 0;

    // Each word table, checked on a device listing an interface that reads the key.
    const QByteArray word = "<property key=\"";
    // The search text stops before the closing quote of the key, which is enough to find the
    // property. The + binds tighter than <<, so word + "bus" fills one cell.
    QTest::addRow("bus word") << machine(device("a", disk + prop("bus", "USB"))) << QStringLiteral("unknown-word") << word + "bus" << 0 << 0;
    QTest::addRow("drive type word") << machine(device("a", disk + prop("driveType", "harddisk")))
                                     << QStringLiteral("unknown-word") << word + "driveType" << 0 << 0;
    QTest::addRow("optical drive reads the bus")
        << machine(device("a", prop("interfaces", "OpticalDrive") + prop("bus", "firewire")))
        << QStringLiteral("unknown-word") << word + "bus" << 0 << 0;
    QTest::addRow("optical disc reads the usage")
        << machine(device("a", prop("interfaces", "OpticalDisc") + prop("usage", "filesystem,raid")))
        << QStringLiteral("unknown-word") << word + "usage" << 0 << 0;
    QTest::addRow("usage word") << machine(device("a", prop("interfaces", "StorageVolume") + prop("usage", "swap")))
                                << QStringLiteral("unknown-word") << word + "usage" << 0 << 0;
    // The blank after the comma makes the second word unknown. Blanks around the whole list do no
    // harm, as "media list simplified" below shows.
    QTest::addRow("media after a blank") << machine(device("a", prop("interfaces", "OpticalDrive") + prop("supportedMedia", "cdr, dvd")))
                                         << QStringLiteral("unknown-word") << word + "supportedMedia" << 0 << 0;
    QTest::addRow("content word") << machine(device("a", prop("interfaces", "OpticalDisc") + prop("availableContent", "audio,video")))
                                  << QStringLiteral("unknown-word") << word + "availableContent" << 0 << 0;
    QTest::addRow("disc type word") << machine(device("a", prop("interfaces", "OpticalDisc") + prop("discType", "cdrom")))
                                    << QStringLiteral("unknown-word") << word + "discType" << 0 << 0;
    QTest::addRow("battery type word") << machine(device("a", prop("interfaces", "Battery") + prop("batteryType", "phone")))
                                       << QStringLiteral("unknown-word") << word + "batteryType" << 0 << 0;
    QTest::addRow("charge state word") << machine(device("a", prop("interfaces", "Battery") + prop("chargeState", "Charging")))
                                       << QStringLiteral("unknown-word") << word + "chargeState" << 0 << 0;
    QTest::addRow("share type word") << machine(device("a", prop("interfaces", "NetworkShare") + prop("type", "NFS")))
                                     << QStringLiteral("unknown-word") << word + "type" << 0 << 0;
    QTest::addRow("instruction set word") << machine(device("a", prop("interfaces", "Processor") + prop("instructionSets", "mmx,ssse3")))
                                          << QStringLiteral("unknown-word") << word + "instructionSets" << 0 << 0;
    QTest::addRow("misspelt device element") << machine("  <Device udi=\"/org/brunto/hardel/fakehw/a\">" + prop("name", "A") + "</Device>\n")
                                             << QStringLiteral("misspelt-element") << QByteArray("<Device") << 0 << 0;
    // The correct "name" property keeps the device from being reported as one without properties
    // as well.
    QTest::addRow("misspelt property element") << machine(device("a", prop("name", "A") + "<Property key=\"b\">B</Property>"))
                                               << QStringLiteral("misspelt-element") << QByteArray("<Property") << 0 << 0;
    QTest::addRow("position on a later line")
        << machine(device("a", prop("name", "A")) + "  <device udi=\"/org/brunto/hardel/fakehw/b\">\n    <!-- note -->\n    "
                   + prop("interfaces", "Block,,StorageVolume") + "\n  </device>\n")
        << QStringLiteral("unknown-interface") << QByteArray("<property") << 0 << 0;

    QTest::addRow("bad byte where it stands")
        << machine(device("a", prop("name", "A")) + device("b", prop("name", "bad \xff byte")))
        << QStringLiteral("xml-error") << QByteArray("\xff") << 0 << 0;

    // What the backend reads as intended is clean.
    QTest::addRow("word on a device without the interface") << machine(device("a", prop("bus", "USB"))) << QString() << QByteArray() << 0 << 0;
    QTest::addRow("media list simplified") << machine(device("a", prop("interfaces", "OpticalDrive") + prop("supportedMedia", " cdr,dvd ")))
                                           << QString() << QByteArray() << 0 << 0;
    QTest::addRow("empty lists") << machine(device("a", prop("interfaces", "") + prop("availableContent", "")))
                                 << QString() << QByteArray() << 0 << 0;
    // The key "udi" is an ordinary property and must not be confused with the attribute of the
    // device; elements with unrelated names are passed over without a report.
    QTest::addRow("other elements and a key named udi")
        << machine("  <!-- a comment -->\n  <note>ignored</note>\n" + device("a", prop("udi", "x") + "<extra/>")) << QString()
        << QByteArray() << 0 << 0;
}

// Turns the searched text into a position, runs the check with JSON output and expects either a
// clean report or exactly one problem of the given kind at that position.
void TestHardelCheck::problems()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, kind);
    QFETCH(QByteArray, at);
    QFETCH(int, line);
    QFETCH(int, column);
    if (!at.isEmpty()) {
        // The last occurrence is taken because a repetition is reported at the later element.
        const int index = xml.lastIndexOf(at);
        QVERIFY(index >= 0);
        // Lines and columns are counted in bytes, which equals characters only because the text
        // before the searched place is ASCII throughout this table. Rows with wider characters
        // belong in positionsAndWording_data(), where the numbers are written out.
        line = xml.left(index).count('\n') + 1;
        // Without the test for 0, lastIndexOf() would be given -1, which means the last byte, and
        // would find a line feed at the end of the file. If no line feed comes before the place,
        // -1 + 1 gives 0, the start of the first line.
        const int lineStart = index == 0 ? 0 : xml.lastIndexOf('\n', index - 1) + 1;
        column = index - lineStart + 1;
    }

    const HardelRun run = check(xml, true);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QString());
    // Problems found give 1, which keeps them apart from a file that could not be read, where
    // unreadable() expects 2.
    QCOMPARE(run.exitCode, kind.isEmpty() ? 0 : 1);
    const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // A missing "clean" also reads as false, so output that is not JSON passes here on a faulty
    // row; the count of problems below catches it.
    QCOMPARE(report.value(QStringLiteral("clean")).toBool(), kind.isEmpty());
    const QJsonArray problems = report.value(QStringLiteral("problems")).toArray();
    if (kind.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(run.out));
        return;
    }
    // A second problem would mean that one mistake is reported twice or that the row contains
    // another one.
    QVERIFY2(problems.size() == 1, qPrintable(run.out));
    const QJsonObject problem = problems.at(0).toObject();
    QCOMPARE(problem.value(QStringLiteral("kind")).toString(), kind);
    QCOMPARE(problem.value(QStringLiteral("line")).toInt(), line);
    QCOMPARE(problem.value(QStringLiteral("column")).toInt(), column);
    // Only its presence is tested here; the wording is compared in textReport() and
    // positionsAndWording().
    QVERIFY(!problem.value(QStringLiteral("message")).toString().isEmpty());
}

void TestHardelCheck::textReport()
{
    // One line per problem in file order, "file:line:column: message", then a count.
    const QByteArray xml = machine(device("b", prop("interfaces", "Block, StorageVolume")) + device("a", prop("parent", "/x")));
    const HardelRun run = check(xml, false);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    const QString file = m_dir.path() + QStringLiteral("/machine.xml");
    const QStringList expected = {
        file + QStringLiteral(":3:45: \" StorageVolume\" is no interface name; the blank after the comma is part of the name: "
                              "write the names separated by a bare comma"),
        file + QStringLiteral(":4:45: parent \"/x\" names no device of this file"),
        file + QStringLiteral(": 2 problems"),
    };
    // Comparing the whole list also fails on a line too many; outLines() has dropped the empty
    // piece after the last line feed.
    QCOMPARE(run.outLines(), expected);
}

void TestHardelCheck::positionsAndWording_data()
{
    // Columns count the characters of the decoded text (UTF-16 units), not bytes; lines end at a
    // line feed, a carriage return and line feed, or a lone carriage return.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message"); // of the last problem, in file order

    // A mistake with a known message, placed behind the text whose effect on the position is being
    // tested.
    const QByteArray bad = prop("interfaces", "block");
    const QString badMessage = QStringLiteral("\"block\" is no interface name; letter case counts: did you mean \"Block\"?");

    // "  <device udi=\"/org/brunto/hardel/fakehw/a\">" is 44 characters; a property of "name"
    // adds 32 and its value.
    QTest::addRow("after two and four bytes of UTF-8") << machine(device("a", prop("name", "\xc3\xa9\xf0\x9d\x84\x9e") + bad)) << 3
                                                   << 44 + 32 + 3 + 1 << badMessage;
    // Here one byte is one character, so the two bytes add 2 and the expected column is 79. In the
    // row before, six bytes of UTF-8 decode to three units and give column 80; counting bytes
    // would give 83. The row writes its own two opening lines because machine() declares no
    // encoding.
    QTest::addRow("Latin-1 declared") << ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<machine>\n"
                                          + device("a", prop("name", "\xe9\xe9") + bad) + "</machine>\n")
                                      << 3 << 44 + 32 + 2 + 1 << badMessage;
    QTest::addRow("start tag over two lines")
        << machine("  <device udi=\"/org/brunto/hardel/fakehw/a\">\n    <property\n      key=\"interfaces\">block</property></device>\n")
        << 4 << 5 << badMessage;
    QTest::addRow("CR LF and lone CR line ends")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<machine>\r\n  <device udi=\"/org/brunto/hardel/fakehw/a\">\r\r\n   " + bad
                      + "</device>\r</machine>\r\n")
        << 5 << 4 << badMessage;

    // Far past the first blocks the reader and the checker decode, with wide characters on
    // every line before.
    QByteArray many;
    for (int i = 0; i < 3000; ++i) {
        many += device(QByteArray("d" + QByteArray::number(i)).constData(), prop("name", "\xf0\x9d\x84\x9e \xc3\xa9"));
    }
    QTest::addRow("past the first blocks") << machine(many + device("z", prop("name", "Z") + bad)) << 3003 << 44 + 32 + 1 + 1
                                           << badMessage;

    // The earlier element a repeated key replaces is the last one before it, among a few keys
    // and among many.
    QByteArray keys;
    for (int i = 0; i < 40; ++i) {
        keys += "\n    " + prop(QByteArray("k" + QByteArray::number(i)).constData(), "v");
    }
    QTest::addRow("repeated among a few keys")
        << machine(device("a", prop("name", "A") + "\n    " + prop("name", "B") + "\n    " + prop("name", "C"))) << 5 << 5
        << QStringLiteral("key \"name\" is repeated: this value replaces the one at line 4");
    QTest::addRow("repeated among many keys") << machine(device("a", keys + "\n    " + prop("k3", "w"))) << 44 << 5
                                              << QStringLiteral("key \"k3\" is repeated: this value replaces the one at line 7");
    QByteArray moreKeys; // more keys than the reader pools
    for (int i = 0; i < 80; ++i) {
        moreKeys += "\n    " + prop(QByteArray("m" + QByteArray::number(i)).constData(), "v");
    }
    QTest::addRow("repeated beyond the pooled keys")
        << machine(device("a", moreKeys + "\n    " + prop("m70", "w") + "\n    " + prop("m70", "x"))) << 85 << 5
        << QStringLiteral("key \"m70\" is repeated: this value replaces the one at line 84");
    // A loop through the device that replaced another, found where the repetition is reported:
    // the loop comes after it.
    QTest::addRow("loop made by a later device")
        << machine(device("b", prop("name", "B")) + device("b", prop("parent", "/org/brunto/hardel/fakehw/a"))
                   + device("a", prop("parent", "/org/brunto/hardel/fakehw/b")))
        << 4 << 3
        << QStringLiteral("the parents loop: /org/brunto/hardel/fakehw/b -> /org/brunto/hardel/fakehw/a -> /org/brunto/hardel/fakehw/b");
    // The message must name the element that is still open, <group>, and not <other>, which was
    // closed on the line before.
    QTest::addRow("device inside another element")
        << machine("  <group>\n    <other/>\n" + device("a", prop("name", "A")) + "  </group>\n") << 5 << 3
        << QStringLiteral("device element inside <group> is not read: device elements must be children of the document element");
}

// Only the last problem is compared, so a row may cause earlier ones, as the repeated keys do. The
// exit code is left to problems() and textReport().
void TestHardelCheck::positionsAndWording()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, message);

    const HardelRun run = check(xml, true);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QString());
    const QJsonArray problems = QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("problems")).toArray();
    // Has to come before last(), which must not be called on an empty array.
    QVERIFY2(!problems.isEmpty(), qPrintable(run.out));
    const QJsonObject problem = problems.last().toObject();
    QCOMPARE(problem.value(QStringLiteral("message")).toString(), message);
    QCOMPARE(problem.value(QStringLiteral("line")).toInt(), line);
    QCOMPARE(problem.value(QStringLiteral("column")).toInt(), column);
}

void TestHardelCheck::unreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // Without a reason, only the beginning of the message up to the path and the colon is
    // compared; the text after it is left open.
    QTest::addRow("missing") << QStringLiteral("missing") << QString();
    // Refused before anything is read: a FIFO without a writer would block, /dev/zero never ends.
    QTest::addRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
    QTest::addRow("directory") << QStringLiteral("directory") << QStringLiteral("not a regular file");
    QTest::addRow("/dev/zero") << QStringLiteral("/dev/zero") << QStringLiteral("not a regular file");
    // The limit is 2 to the power of 30, which is 1073741824; the file made for this row has one
    // byte more.
    QTest::addRow("one byte over 1 GiB") << QStringLiteral("oversize") << QStringLiteral("larger than 1073741824 bytes");
}

void TestHardelCheck::unreadable()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // A directory for each row, because machine.xml is a FIFO in one, a directory in another and a
    // large file in a third, and check()'s own file must not get in the way.
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("machine.xml"));
    // A kind that begins with a slash is itself the path to check. "missing" matches none of the
    // branches, so nothing is created and the path leads nowhere.
    if (kind.startsWith(QLatin1Char('/'))) {
        path = kind;
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("machine.xml")));
    } else if (kind == QLatin1String("oversize")) {
        QFile file(path); // sparse: it takes no disk space, and nothing of it may be read
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize((qint64(1) << 30) + 1));
    }
    // runProgram() has no time limit, so a tool that did block on the FIFO or read /dev/zero
    // without end would show as a timeout of the test runner and not as a failed comparison.
    const HardelRun run = runHardel({QStringLiteral("check"), path});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    // Compared by its beginning, so that more text may follow the reason. Both arguments are
    // filled in by one call, which leaves a percent sign in the path untouched.
    QVERIFY2(run.err.startsWith(QStringLiteral("hardel check: cannot read %1: %2").arg(path, reason)), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestHardelCheck)
#include "tst_hardelcheck.moc"
