// The simulated manager and "hardel check" read machine files through one reader: on every
// fixture and every hostile file, the devices the manager builds are those the checker
// accepts, and every file the manager refuses is one the checker reports as not loadable.

#include "../../hardening/hostileinput.h"
#include "machinechecker.h"

#include <Hardel/private/fakemanager.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Hardel;
using Hardel::Tools::MachineChecker;

// Runs each row's bytes through the machine file readers and compares the results; no row carries
// an expected outcome of its own. agree() writes the bytes to a file, builds a FakeManager from it
// and sets its UDIs and warnings against what the checker accepts and reports for the same bytes
// in memory. readingThread() uses the checker alone and holds the other ways of reading against
// one in-memory pass in the calling thread. The rows of agree_data() serve both, since
// readingThread_data() calls it before adding larger documents.
class TestMachineFileConsumers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void agree_data();
    void agree();
    void readingThread_data();
    void readingThread();

private:
    // The two test functions use one file name each in here and overwrite it for each row, so no
    // row may rely on a file left by an earlier one.
    QTemporaryDir m_dir;
};

void TestMachineFileConsumers::initTestCase()
{
    // A failure in initTestCase() makes QtTest run none of the test functions, so the rows never
    // meet a missing directory.
    QVERIFY(m_dir.isValid());
}

void TestMachineFileConsumers::agree_data()
{
    QTest::addColumn<QByteArray>("content");

    const QDir fixtures(QStringLiteral(HARDEL_TEST_DATA));
    const QStringList names = fixtures.entryList({QStringLiteral("*.xml"), QStringLiteral("*.bin")}, QDir::Files, QDir::Name);
    // A wrong directory yields an empty list rather than an error, and the loop would then quietly
    // add no rows.
    QVERIFY(names.size() > 10);
    for (const QString &name : names) {
        QFile file(fixtures.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::addRow("fixture %s", qPrintable(name)) << file.readAll();
    }
    const QDir corpus(QStringLiteral(HARDEL_MACHINE_CORPUS));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(!seeds.isEmpty());
    for (const QString &name : seeds) {
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::addRow("seed %s", qPrintable(name)) << file.readAll();
    }

    using namespace Hostile;
    const QByteArray bigEntity = "<!DOCTYPE machine [\n<!ENTITY big \"" + QByteArray(4000, 'x') + "\">\n]>\n";
    QTest::addRow("billion laughs") << billionLaughs();
    // This row and the next differ in the repeat count alone, 3000 against 200. Neither says which
    // is to be refused: a limit may lie anywhere, as long as manager and checker apply the same
    // one.
    QTest::addRow("entity named 3000 times") << quadraticBlowup(4000, 3000);
    QTest::addRow("entity named 200 times") << quadraticBlowup(4000, 200);
    // The reference "&big;" takes 5 bytes, so 3000 of them are 15,000 bytes of file, but expanded
    // they would be 3000 times 4000, or 12 million characters, in one attribute value.
    QTest::addRow("entity in an attribute") << machineWithName("x", bigEntity, fakeUdi(QByteArray("&big;").repeated(3000)));
    // Neighbouring depths: if the two consumers counted a depth limit differently by one, one of
    // these rows would be refused by one side and loaded by the other.
    QTest::addRow("256 levels deep") << nestedElements(256);
    QTest::addRow("257 levels deep") << nestedElements(257);
    // The length is given because a QByteArray made from a plain C string ends at the first NUL,
    // which would leave just "a" in the row.
    QTest::addRow("NUL byte") << machineWithName(QByteArray("a\0b", 3));
    QTest::addRow("NUL character reference") << machineWithName("a&#0;b");
    // 0xc3 opens a two-byte sequence, but 0x28 is no continuation byte, so the pair cannot be
    // decoded as UTF-8.
    QTest::addRow("invalid UTF-8") << machineWithName("bad \xc3\x28 byte");
    QTest::addRow("invalid UTF-8 in a UDI") << machineWithName("x", QByteArray(), fakeUdi("\xff\xfe"));
    QTest::addRow("unsupported encoding") << machineWithName("x", "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n");
    // 0xe9 is a whole character in Latin-1 but the start of a three-byte sequence in UTF-8, so the
    // text is valid just because of the encoding declared in front.
    QTest::addRow("declared Latin-1") << machineWithName("caf\xe9", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    QTest::addRow("external entity") << machineWithName("[&s;]", "<!DOCTYPE machine [\n<!ENTITY s SYSTEM \"file:///etc/passwd\">\n]>\n");
    // The input ends with two elements open, after a complete property. If it is refused, agree()
    // wants no device at all, so what was read before the error must not be kept.
    QTest::addRow("unclosed element") << QByteArray("<machine><device udi=\"" + fakeUdi("a") + "\"><property key=\"name\">a</property>");
    QTest::addRow("what is not read")
        << QByteArray("<device udi=\"" + fakeUdi("root") + "\"><property key=\"name\">root</property>\n"
                      "<Device udi=\"" + fakeUdi("misspelt") + "\"><property key=\"name\">m</property></Device>\n"
                      "<group><device udi=\"" + fakeUdi("nested") + "\"><property key=\"name\">n</property></device></group>\n"
                      "<device udi=\"" + fakeUdi("empty") + "\"><Property key=\"name\">e</Property></device>\n"
                      "<device udi=\"" + fakeUdi("twice") + "\"><property key=\"name\">1</property></device>\n"
                      "<device udi=\"" + fakeUdi("twice") + "\"><property>no key</property><property key=\"a\">x<device/></property>"
                      "<property key=\"a\">y</property></device>\n"
                      "<device><property key=\"name\">no UDI</property></device>\n"
                      "</device>\n");
}

void TestMachineFileConsumers::agree()
{
    QFETCH(QByteArray, content);

    const QString path = m_dir.filePath(QStringLiteral("machine.xml"));
    QVERIFY(Hostile::writeFile(path, content));
    QStringList loaded;
    QStringList warnings;
    {
        // The log stands before the manager is built, so that it catches what the constructor
        // warns about, and it is emptied before the block destroys both.
        Hostile::WarningLog log;
        Backends::Fake::FakeManager manager(nullptr, path);
        loaded = manager.allUdis();
        warnings = log.take();
    }
    // Refusal means exactly this one warning. A second warning, or another text, makes the flag
    // false and then fails the next check, which prints what was said.
    const bool refused = warnings == QStringList{Hostile::malformedWarning()};
    QVERIFY2(refused || warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));

    QStringList accepted;
    const QList<MachineChecker::Problem> problems = MachineChecker().check(content, &accepted);
    const bool reported = !problems.isEmpty() && problems.first().kind == MachineChecker::XmlError;
    QCOMPARE(reported, refused);
    if (refused) {
        // A refused file gives one problem and nothing else: mistakes found ahead of the fatal
        // error are not reported beside it.
        QCOMPARE(problems.size(), 1);
        QCOMPARE(loaded, QStringList());
    }
    // Compared as lists, so order and repeated UDIs count too. For a refused file the loaded list
    // is empty, and the checker must have accepted nothing either.
    QCOMPARE(accepted, loaded);
}

namespace
{
// @p text (ASCII and UTF-8) in UTF-16, little-endian, after a byte order mark.
QByteArray utf16(const QByteArray &text)
{
    // Each QChar is one UTF-16 unit, written low byte first whatever the host's byte order: U+00E9
    // becomes e9 00.
    const QString decoded = QString::fromUtf8(text);
    QByteArray bytes("\xff\xfe", 2);
    for (QChar c : decoded) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}
}

void TestMachineFileConsumers::readingThread_data()
{
    agree_data();
    // Batches of devices end at every 256th device: mistakes of every kind on either side of
    // their ends, lines ended three ways, a parent read after its child, a loop through a
    // device that replaces another.
    auto udi = [](int i) { return Hostile::fakeUdi("d" + QByteArray::number(i)); };
    QByteArray many = "<?xml version=\"1.0\"?>\n<machine>\n";
    for (int i = 0; i < 1200; ++i) {
        // The place within a run of 256: device 255 gives 255 and device 256 gives 0. The 1200
        // devices make four whole runs and 176 more, so the end of a run is crossed four times.
        const int k = i % 256;
        // The name begins with a two-byte character, so on these lines a column counted in bytes
        // differs from one counted in characters.
        QByteArray properties = "<property key=\"name\">\xc3\xa9 " + QByteArray::number(i) + "</property>";
        if (k == 255 || k == 0) {
            properties += "<property key=\"name\">again</property><property>no key</property>";
        }
        if (k == 254 || k == 1) {
            properties += "<property key=\"interfaces\">Block, StorageVolume</property><property key=\"usage\">swap</property>";
        }
        // Device 253 names d258 as its parent, which is described five devices later and beyond
        // the end of the run. The last such parent is d1026, still within the 1200.
        if (k == 253) {
            properties += "<property key=\"parent\">" + udi(i + 5) + "</property>";
        }
        if (k == 2) {
            properties += "<property key=\"parent\">/nowhere</property><Property key=\"a\">b</Property>";
        }
        const QByteArray end = i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r";
        // At k 3 the previous device's UDI is used again: device 3 is written as a second d2, and
        // no d3 appears.
        many += "  <device udi=\"" + (k == 3 ? udi(i - 1) : udi(i)) + "\">" + properties + "</device>" + end;
        // The UDI just written comes twice more, once inside a group, where it is no child of the
        // document element, and once as an empty element that is one.
        if (k == 4) {
            many += "  <group><device udi=\"" + udi(i) + "\"><property key=\"a\">b</property></device></group>\n"
                    "  <Device udi=\"x\"/>\n  <device udi=\"" + udi(i) + "\"/>\n";
        }
    }
    // The first d7 and d8 have no parent. Only these second ones name each other, so the loop
    // exists just when the later elements count.
    many += "  <device udi=\"" + udi(7) + "\"><property key=\"parent\">" + udi(8) + "</property></device>\n"
            "  <device udi=\"" + udi(8) + "\"><property key=\"parent\">" + udi(7) + "</property></device>\n";
    QTest::addRow("devices in many batches") << many + "</machine>\n";
    QTest::addRow("refused after many batches") << many + "  <device udi=\"&undeclared;\"/>\n</machine>\n";
    QTest::addRow("bad byte after many batches") << many + "  <device udi=\"\xc3\x28\"/>\n</machine>\n";
    QTest::addRow("UTF-16 in many batches") << utf16(many + "</machine>\n");
    // Read a block at a time, blocks end inside characters: most of the text is two and three
    // bytes a character.
    QByteArray wide = "<machine>\n";
    for (int i = 0; i < 3000; ++i) {
        // The repeated text is two characters in five bytes, and one to seven copies make names of
        // 5 to 35 bytes. The shifting lengths move block ends to different bytes of a character,
        // and six devices carry a misspelt element whose position can be compared.
        wide += "<device udi=\"" + udi(i) + "\"><property key=\"name\">" + QByteArray("\xc3\xa9\xe2\x82\xac").repeated(1 + i % 7)
            + "</property>" + (i % 500 == 7 ? "<Property/>" : "") + "</device>" + (i % 2 ? "\n" : "\r\n");
    }
    QTest::addRow("characters across blocks") << wide + "</machine>\n";
    // More keys than the reader pools: those beyond are recorded as text, repeated ones too.
    QByteArray keys = "<machine>\n";
    for (int i = 0; i < 300; ++i) {
        keys += "<device udi=\"" + udi(i) + "\">";
        // The step is 1, 2 or 3, which gives 80, 40 or 27 keys. Steps 1 and 2 reach k70 and step 3
        // does not, so the k70 added below is a repeat in two devices out of three.
        for (int k = 0; k < 80; k += 1 + i % 3) {
            keys += "<property key=\"k" + QByteArray::number(k) + "\">v</property>";
        }
        keys += "<property key=\"k70\">again</property><property key=\"interfaces\">Block,Storagevolume</property>"
                "<property key=\"usage\">swap " + QByteArray::number(i % 2) + "</property></device>\n";
    }
    QTest::addRow("keys beyond the pool") << keys + "</machine>\n";
    // Read in pieces, a piece starts at a device tag: tags that are no device elements of the
    // document element, where pieces would start, with problems and line ends of every kind
    // before and after them.
    QByteArray decoys;
    for (int i = 0; i < 300; ++i) {
        decoys += "<device udi=\"" + udi(i) + "\"><property key=\"name\">decoy</property></device>" + (i % 2 ? "\r\n" : "\n");
    }
    // Skips the XML declaration and the ten bytes of "<machine>\n", leaving bare device elements
    // that can be repeated within one document.
    const QByteArray body = many.mid(many.indexOf("<machine>\n") + 10);
    const QByteArray head = "<?xml version=\"1.0\"?>\n<machine>\n";
    QTest::addRow("device tags in a comment") << head + body + "<!--\n" + decoys + "-->\n" + body + "</machine>\n";
    QTest::addRow("device tags in CDATA") << head + body + "<device udi=\"" + udi(9999) + "\"><property key=\"name\"><![CDATA[" + decoys
            + "]]></property></device>\n" + body + "</machine>\n";
    QTest::addRow("device tags in a processing instruction") << head + body + "<?decoys " + decoys + "?>\n" + body + "</machine>\n";
    QTest::addRow("device tags after the document element") << head + body + "</machine>\n<!--\n" + decoys + decoys + decoys + "-->\n";
    // Three copies put the undeclared entity far into the file, and the copy behind it is content
    // that lies beyond the error.
    QTest::addRow("refused in a later piece") << head + body + body + body + "<device udi=\"&undeclared;\"/>\n" + body + "</machine>\n";
    // Replacing the newline of a "\r\n" leaves two returns, which is two line ends, so line
    // numbers here differ from those of the same body elsewhere. The copy is needed because
    // replace() changes its object.
    QTest::addRow("a prefixed document element, lines ended by returns")
        << "<m:machine xmlns:m=\"urn:x\">\r" + QByteArray(body).replace('\n', '\r') + "</m:machine>\r";
}

// The file read in a second thread: the same problems, in the same order, at the same places.
void TestMachineFileConsumers::readingThread()
{
    QFETCH(QByteArray, content);

    using Reading = Backends::Fake::FakeMachineFile::Reading;
    QStringList inThisThread;
    QStringList inSecondThread;
    const QList<MachineChecker::Problem> expected = MachineChecker().check(content, &inThisThread, Reading::InThisThread);
    const QList<MachineChecker::Problem> problems = MachineChecker().check(content, &inSecondThread, Reading::InSecondThread);
    auto text = [](const QList<MachineChecker::Problem> &list) {
        QStringList lines;
        for (const MachineChecker::Problem &p : list) {
            // One string per problem lets a failed comparison print position, kind and message.
            // The last two are filled in by one call, so a "%1" in either text is not taken for a
            // place marker.
            lines << QStringLiteral("%1:%2 %3 %4").arg(p.line).arg(p.column).arg(MachineChecker::kindName(p.kind), p.message);
        }
        return lines;
    };
    QCOMPARE(text(problems), text(expected));
    QCOMPARE(inSecondThread, inThisThread);

    // Read from the file, in the second thread or in pieces a block at a time, the calling
    // thread finding the positions in the blocks handed over.
    const QString path = m_dir.filePath(QStringLiteral("reading.xml"));
    QVERIFY(Hostile::writeFile(path, content));
    // The calling thread's reading is repeated because it now comes from a file, while the
    // expected result came from memory.
    for (Reading reading : {Reading::InThisThread, Reading::InSecondThread, Reading::InPieces}) {
        QList<MachineChecker::Problem> fromFile;
        QStringList loaded;
        QString error;
        QSharedPointer<MachineChecker::Records> records;
        // This has to succeed for refused rows as well: malformed content is a problem in the
        // list, not a failure to check the file.
        QVERIFY2(MachineChecker().checkFile(path, &fromFile, &error, &loaded, reading, &records), qPrintable(error));
        QVERIFY(records);
        QCOMPARE(text(fromFile), text(expected));
        QCOMPARE(loaded, inThisThread);
    }
}

QTEST_GUILESS_MAIN(TestMachineFileConsumers)
#include "tst_machinefileconsumers.moc"
