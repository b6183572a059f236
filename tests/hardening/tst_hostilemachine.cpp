// Machine description files written to hurt: entity bombs, external entities, deep nesting,
// bytes that are not text, a very large machine and values that no getter expects. Each file is
// either loaded whole and intact or refused whole with the one malformed-file warning.

#include "hostileinput.h"

#include <Hardel/Device>
#include <Hardel/GenericInterface>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemachinefile.h>
#include <Hardel/private/fakemanager.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtTest/QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Hardel;
using namespace Hardel::Backends::Fake;
using namespace Hostile;

namespace
{
// The two UDIs that machineWithName writes by default. Its file puts the victim first, but
// hostileFiles expects the bystander first, so the manager's list is compared in UDI order and not
// in file order.
const QString victim = QString::fromLatin1(fakeUdi("victim"));
const QString bystander = QString::fromLatin1(fakeUdi("bystander"));

// Every key some simulated interface reads, beside "interfaces" and "parent".
const QStringList readKeys = {
    QStringLiteral("vendor"), QStringLiteral("name"), QStringLiteral("isMounted"), QStringLiteral("major"),
    QStringLiteral("minor"), QStringLiteral("device"), QStringLiteral("bus"), QStringLiteral("driveType"),
    QStringLiteral("isRemovable"), QStringLiteral("isHotpluggable"), QStringLiteral("size"), QStringLiteral("isIgnored"),
    QStringLiteral("usage"), QStringLiteral("fsType"), QStringLiteral("label"), QStringLiteral("uuid"),
    QStringLiteral("mountPoint"), QStringLiteral("isEncrypted"), QStringLiteral("supportedMedia"),
    QStringLiteral("readSpeed"), QStringLiteral("writeSpeed"), QStringLiteral("writeSpeeds"),
    QStringLiteral("availableContent"), QStringLiteral("discType"), QStringLiteral("isAppendable"),
    QStringLiteral("isBlank"), QStringLiteral("isRewritable"), QStringLiteral("capacity"),
    QStringLiteral("batteryType"), QStringLiteral("chargeState"), QStringLiteral("currentLevel"),
    QStringLiteral("lastFullLevel"), QStringLiteral("energy"), QStringLiteral("energyFull"),
    QStringLiteral("energyFullDesign"), QStringLiteral("energyRate"), QStringLiteral("isPowerSupply"),
    QStringLiteral("isPresent"), QStringLiteral("isRechargeable"), QStringLiteral("remainingTime"),
    QStringLiteral("serial"), QStringLiteral("technology"), QStringLiteral("temperature"),
    QStringLiteral("timeToEmpty"), QStringLiteral("timeToFull"), QStringLiteral("voltage"),
    QStringLiteral("number"), QStringLiteral("maxSpeed"), QStringLiteral("canChangeFrequency"),
    QStringLiteral("instructionSets"), QStringLiteral("supportedProtocols"), QStringLiteral("supportedDrivers"),
    QStringLiteral("accessMethod"), QStringLiteral("gphotoSupport"), QStringLiteral("type"), QStringLiteral("url"),
};
// The interface list of the "every" device in hostileValues. GenericInterface is not named here,
// yet that test asks the device for it and fails if it gets none.
const QString everyInterface = QStringLiteral(
    "Processor,Block,StorageAccess,StorageDrive,OpticalDrive,StorageVolume,OpticalDisc,Camera,"
    "PortableMediaPlayer,Battery,NetworkShare");

// Makes a value fit for element text and for a double-quoted attribute: "<", ">", "&" and the
// double quote become entities that XML predefines, so no DTD is needed. The single quote, tabs
// and line feeds go through as they are.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Decodes the UTF-8 first and then writes each 16-bit unit low byte first, after the mark ff fe.
// "ü", two bytes in UTF-8, is U+00FC and comes out as fc 00. A character outside the basic plane
// is two units in a QString and so becomes four bytes. No XML declaration is added, so the mark
// alone tells the encoding.
QByteArray utf16WithByteOrderMark(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xff\xfe");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xff);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// The large machine: device number @p i has these properties. Text of every kind: markup
// characters, non-Latin letters, a character outside the basic plane, white space, CDATA.
QVariantMap largeDeviceProperties(int i)
{
    const QString n = QString::number(i);
    // One block is about 50 UTF-16 units and the loop stops at the first length of 1800 or more,
    // so the blob stays below the 1900 reserved. Blocks end in blanks, which makes trimmed or
    // collapsed white space show up in the comparison. The text must not contain "]]>", because
    // largeDeviceElement also writes it as CDATA.
    QString blob;
    blob.reserve(1900);
    while (blob.size() < 1800) {
        blob += QStringLiteral("block %1 <&> \"quoted\" 'single' Grüße € \U0001F600 \t tab  ").arg(n);
    }
    QVariantMap properties;
    properties.insert(QStringLiteral("parent"), QStringLiteral("/org/brunto/hardel/fakehw/computer"));
    // Devices 0, 3, 6 and so on are volumes and the others batteries. The battery count and the
    // size query in fiftyMegabyteMachine both rest on this split.
    properties.insert(QStringLiteral("interfaces"),
                      i % 3 == 0 ? QStringLiteral("Block,StorageVolume,StorageAccess") : QStringLiteral("Battery"));
    properties.insert(QStringLiteral("name"), QString(QStringLiteral("Device ") + n));
    properties.insert(QStringLiteral("vendor"), QString(QStringLiteral("Vendor & Sons <") + n + QLatin1Char('>')));
    // Distinct for each device, so a size picks out a single one: 12288 is 3 * 4096, device 3.
    // Like the other values it is kept as text, the form in which the file carries it.
    properties.insert(QStringLiteral("size"), QString::number(qint64(i) * 4096));
    properties.insert(QStringLiteral("mountPoint"), QString(QStringLiteral("/media/volume") + n));
    properties.insert(QStringLiteral("blob"), blob);
    return properties;
}


// Writes the element from the same map that the test later compares with, so the file and the
// expectation cannot drift apart. The map iterates in key order, so "blob" comes before the other
// properties in the file.
QByteArray largeDeviceElement(int i)
{
    const QVariantMap properties = largeDeviceProperties(i);
    QByteArray xml = "<device udi=\"" + fakeUdi("large/" + QByteArray::number(i)) + "\">\n";
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Odd devices carry the blob raw in a CDATA section and even ones carry it escaped. Both
        // spellings must load as the same string, since largeDeviceProperties makes no difference
        // between them.
        const QByteArray value = it.key() == QLatin1String("blob") && i % 2
            ? "<![CDATA[" + it.value().toString().toUtf8() + "]]>"
            : escaped(it.value().toString());
        xml += "  <property key=\"" + it.key().toUtf8() + "\">" + value + "</property>\n";
    }
    return xml + "</device>\n";
}
}

// QtTest runs init and cleanup around every data row, so each row starts with an empty log. A test
// takes the warnings it expects out of m_log, and cleanup fails on what is left; a test that
// expects a warning must therefore take it before it returns. The directory lives as long as the
// test object, so rows that use the default file name overwrite one another's machine.xml.
class TestHostileMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void hostileFiles_data();
    void hostileFiles();
    void externalEntitiesAreNeverRead();
    void refusedFileThroughTheFrontend();
    void hostileValues_data();
    void hostileValues();
    void fiftyMegabyteMachine();
    void notAMachineFile_data();
    void notAMachineFile();
    void encodingErrorPosition_data();
    void encodingErrorPosition();

private:
    QTemporaryDir m_dir;
    QScopedPointer<WarningLog> m_log;
    QString write(const QByteArray &content, const QString &name = QStringLiteral("machine.xml"));
};

void TestHostileMachine::init()
{
    QVERIFY(m_dir.isValid());
    // Made after the directory check, so m_log stays null if that check fails, which is why
    // cleanup tests the pointer. From here on warnings from any thread are caught, including those
    // of managers built on worker threads.
    m_log.reset(new WarningLog);
}

void TestHostileMachine::cleanup()
{
    // Whatever a test did not take was not expected.
    if (m_log) {
        // The log is emptied and destroyed before the comparison, because QCOMPARE returns from
        // the function on failure and anything after it would be skipped, leaving the capture
        // installed.
        const QStringList left = m_log->take();
        m_log.reset();
        QCOMPARE(left, QStringList());
    }
}

// Returns the full path, or an empty string if the file could not be opened or was written short.
// An existing file of that name is replaced.
QString TestHostileMachine::write(const QByteArray &content, const QString &name)
{
    const QString path = m_dir.filePath(name);
    return writeFile(path, content) ? path : QString();
}

void TestHostileMachine::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("name"); // the victim's name when the file is loaded

    // Nine levels: lol1 is ten times "lol", 30 characters, and each level multiplies by ten, so
    // the single reference to lol9 stands for 3,000,000,000 characters in a file of about a
    // kilobyte.
    QTest::addRow("billion laughs") << billionLaughs() << false << QString();
    // No nesting here, only repetition: 4000 * 3000 is 12,000,000 characters. A limit on entity
    // depth or on the length of one entity would not stop it; the total has to be counted. The
    // next two rows reach the same total through an attribute and through a declaration that
    // itself comes out of a parameter entity.
    QTest::addRow("one 4000-character entity named 3000 times") << quadraticBlowup(4000, 3000) << false << QString();
    const QByteArray bigEntity = "<!DOCTYPE machine [\n<!ENTITY big \"" + QByteArray(4000, 'x') + "\">\n]>\n";
    QTest::addRow("one entity named 3000 times in an attribute")
        << machineWithName("x", bigEntity, fakeUdi(QByteArray("&big;").repeated(3000))) << false << QString();
    QTest::addRow("large entity declared through a parameter entity")
        << machineWithName(QByteArray("&big;").repeated(3000),
                           "<!DOCTYPE machine [\n<!ENTITY % pe \"<!ENTITY big '" + QByteArray(4000, 'x') + "'>\">\n%pe;\n]>\n")
        << false << QString();
    // The accepted side of the limit: 4000 * 200 is 800,000 characters, below 1,048,576, and the
    // name must arrive complete.
    QTest::addRow("entities that add less than a mebibyte are expanded")
        << quadraticBlowup(4000, 200) << true << QString(800000, QLatin1Char('x'));
    // nestedElements counts the machine, device and property elements, so 256 means 253 nested "a"
    // elements around the text. This row and the next pin the limit from both sides; change them
    // together with it.
    QTest::addRow("256 levels deep is read") << nestedElements(256) << true << QStringLiteral("core");
    QTest::addRow("257 levels deep is refused") << nestedElements(257) << false << QString();
    QTest::addRow("100000 levels deep is refused") << nestedElements(100000) << false << QString();
    // Text from nested elements is joined in document order, and the blank between the two
    // elements is kept, giving "a b". The next row checks that a value of nothing but a blank is
    // kept too.
    QTest::addRow("blank between nested elements") << machineWithName("<b>a</b> <i>b</i>") << true << QStringLiteral("a b");
    QTest::addRow("blank character reference") << machineWithName("&#32;") << true << QStringLiteral(" ");
    // The explicit length matters: built from the literal alone, the QByteArray would end at the
    // NUL and hold just "a", and the file would be well-formed.
    QTest::addRow("NUL byte in a value") << machineWithName(QByteArray("a\0b", 3)) << false << QString();
    QTest::addRow("NUL byte in a UDI") << machineWithName("x", QByteArray(), fakeUdi(QByteArray("a\0b", 3))) << false << QString();
    QTest::addRow("NUL character reference") << machineWithName("a&#0;b") << false << QString();
    // The byte c3 opens a two-byte sequence, but 28 is an opening parenthesis and not a
    // continuation byte. In the rows below, ff and fe occur nowhere in UTF-8, and ed a0 80 would
    // decode to the surrogate U+D800, which UTF-8 does not allow.
    QTest::addRow("invalid UTF-8 in a value") << machineWithName("bad \xc3\x28 byte") << false << QString();
    QTest::addRow("invalid UTF-8 in a UDI") << machineWithName("x", QByteArray(), fakeUdi("\xff\xfe")) << false << QString();
    QTest::addRow("UTF-8 encoded surrogate") << machineWithName("\xed\xa0\x80") << false << QString();
    // Large enough to be read beside the calling thread: what was stored as it came goes again.
    QByteArray devices;
    // Entries are about 90 bytes, so reaching 2,097,152 bytes takes more than 20,000 good devices
    // before the bad one. The row expects no device at all afterwards.
    for (int i = 0; devices.size() < (2 << 20); ++i) {
        devices += "<device udi=\"" + fakeUdi("n" + QByteArray::number(i)) + "\"><property key=\"name\">n</property></device>\n";
    }
    QTest::addRow("invalid UTF-8 after two mebibytes of devices")
        << "<machine>\n" + devices + "<device udi=\"" + fakeUdi("bad") + "\"><property key=\"name\">\xc3\x28</property></device>\n</machine>\n"
        << false << QString();
    QTest::addRow("unsupported encoding")
        << machineWithName("x", "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n") << false << QString();
    // The lone byte e9 is "é" in ISO-8859-1 but a broken sequence in UTF-8, so this loads only if
    // the declared encoding is honoured.
    QTest::addRow("declared Latin-1 is text")
        << machineWithName("caf\xe9", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") << true << QStringLiteral("café");
    QTest::addRow("UTF-16 with byte order mark")
        << utf16WithByteOrderMark(machineWithName("Grüße")) << true << QStringLiteral("Grüße");
}

void TestHostileMachine::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(QString, name);

    const QString path = write(content);
    QVERIFY(!path.isEmpty());
    FakeManager manager(nullptr, path);
    // A refused file must give exactly one warning and an empty list. The bystander is sound in
    // itself, so finding it here would mean that part of a refused file was kept.
    if (!loaded) {
        QCOMPARE(m_log->take(), QStringList{malformedWarning()});
        QCOMPARE(manager.allUdis(), QStringList());
        return;
    }
    QCOMPARE(m_log->take(), QStringList());
    QCOMPARE(manager.allUdis(), (QStringList{bystander, victim}));
    FakeDevice *device = manager.loadedDevice(victim);
    QVERIFY(device);
    QCOMPARE(device->property(QStringLiteral("name")).toString(), name);
    QCOMPARE(manager.loadedDevice(bystander)->property(QStringLiteral("name")).toString(), QStringLiteral("Bystander"));
}

void TestHostileMachine::externalEntitiesAreNeverRead()
{
    // The process id makes the text differ between runs, so a match further down can hardly come
    // from anything but the files written here.
    const QByteArray secret = "TOP-SECRET-" + QByteArray::number(QCoreApplication::applicationPid()) + "-do-not-leak";
    const QString secretPath = write(secret, QStringLiteral("secret.txt"));
    const QString dtdPath = write("<!ENTITY fromdtd \"" + secret + "\">\n<!ENTITY % inner \"<!ENTITY frompe '" + secret + "'>\">\n",
                                  QStringLiteral("secret.dtd"));
    QVERIFY(!secretPath.isEmpty() && !dtdPath.isEmpty());
    const QByteArray url = QUrl::fromLocalFile(secretPath).toEncoded();
    const QByteArray dtdUrl = QUrl::fromLocalFile(dtdPath).toEncoded();

    // A general entity by file URL and by plain path, an external parameter entity, and an
    // external subset: none of them may bring the secret into the machine.
    const QByteArray doctype = "<!DOCTYPE machine SYSTEM \"" + dtdUrl + "\" [\n"
                               "<!ENTITY byurl SYSTEM \"" + url + "\">\n"
                               "<!ENTITY bypath SYSTEM \"" + QFile::encodeName(secretPath) + "\">\n"
                               "<!ENTITY % pe SYSTEM \"" + dtdUrl + "\">\n"
                               "%pe;\n"
                               "]>\n";
    // The brackets make the result telling: "[]" shows that the property was loaded and the
    // reference expanded to nothing, while an empty string could also mean a missing property. The
    // entity fromdtd is declared only in the external file, so its reference can resolve to text
    // only if that file is read.
    const QByteArray xml = doctype + "<machine>\n<device udi=\"" + fakeUdi("a") + "\">\n"
                           "<property key=\"name\">[&byurl;]</property>\n"
                           "<property key=\"vendor\">[&bypath;]</property>\n"
                           "<property key=\"label\">[&fromdtd;]</property>\n"
                           "</device>\n"
                           "<device udi=\"" + fakeUdi("b") + "\"><property key=\"name\">b</property></device>\n"
                           "</machine>\n";
    FakeManager manager(nullptr, write(xml));
    QCOMPARE(m_log->take(), QStringList());
    // The file itself is well-formed and loads; each reference stands for nothing.
    QCOMPARE(manager.allUdis(), (QStringList{QString::fromLatin1(fakeUdi("a")), QString::fromLatin1(fakeUdi("b"))}));
    FakeDevice *device = manager.loadedDevice(QString::fromLatin1(fakeUdi("a")));
    QVERIFY(device);
    for (const char *key : {"name", "vendor", "label"}) {
        QCOMPARE(device->property(QLatin1String(key)).toString(), QStringLiteral("[]"));
    }
    const QString leaked = QString::fromLatin1(secret);
    // Looks beyond the three properties above, at UDIs, keys and values of both devices, so that a
    // secret landing in an unexpected place is found as well.
    for (const QString &udi : manager.allUdis()) {
        QVERIFY(!udi.contains(leaked));
        const QVariantMap properties = manager.loadedDevice(udi)->allProperties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            QVERIFY2(!it.key().contains(leaked) && !it.value().toString().contains(leaked), qPrintable(it.key()));
        }
    }
}

void TestHostileMachine::refusedFileThroughTheFrontend()
{
    const QString path = write(billionLaughs());
    // Both results start with values the test would reject, so work that never ran cannot pass.
    // runInThread waits for the thread, which is why plain references suffice. The victim declares
    // a Battery interface, so a partly loaded file would make the query count 1 instead of 0. The
    // single warning expected covers the listing, the query and the look-up together.
    QStringList listed{QStringLiteral("not run")};
    bool victimValid = true;
    QVERIFY(runInThread([&] {
        const MachineEnvironment environment(path);
        listed.clear();
        for (const Device &device : Device::allDevices()) {
            listed.append(device.udi());
        }
        listed += QStringList{QString::number(Device::listFromQuery(QStringLiteral("IS Battery")).size())};
        victimValid = Device(victim).isValid();
    }));
    QCOMPARE(m_log->take(), QStringList{malformedWarning()});
    QCOMPARE(listed, QStringList{QStringLiteral("0")});
    QVERIFY(!victimValid);
}

void TestHostileMachine::hostileValues_data()
{
    QTest::addColumn<QString>("value");

    QTest::addRow("empty") << QString();
    QTest::addRow("blank") << QStringLiteral(" ");
    QTest::addRow("minus one") << QStringLiteral("-1");
    // One below the smallest 32-bit int, -2147483648. The next two rows are 2^32 and 2^64, the
    // first values that no longer fit an unsigned 32-bit and an unsigned 64-bit integer.
    QTest::addRow("below int") << QStringLiteral("-2147483649");
    QTest::addRow("above uint") << QStringLiteral("4294967296");
    QTest::addRow("above 64 bits") << QStringLiteral("18446744073709551616");
    QTest::addRow("thirty digits") << QStringLiteral("999999999999999999999999999999");
    QTest::addRow("largest double") << QStringLiteral("1.7976931348623157e308");
    QTest::addRow("beyond double") << QStringLiteral("1e309");
    QTest::addRow("below double") << QStringLiteral("-1e309");
    QTest::addRow("nan") << QStringLiteral("nan");
    QTest::addRow("inf") << QStringLiteral("-inf");
    QTest::addRow("hexadecimal") << QStringLiteral("0x7fffffff");
    QTest::addRow("padded number") << QStringLiteral("  42  ");
    QTest::addRow("commas only") << QStringLiteral(",,,");
    QTest::addRow("word list with gaps") << QStringLiteral("usb,,ide, sata,");
    QTest::addRow("markup characters") << QStringLiteral("<a href=\"x\">&amp;</a> 'q'");
    QTest::addRow("non-Latin and astral") << QStringLiteral("Grüße € \U0001F600 \u202E reversed");
    QTest::addRow("line breaks") << QStringLiteral("\n\tline one\nline two\n");
    QTest::addRow("100 KiB") << QString(100 * 1024, QLatin1Char('w'));
}

// Conversions of the odd values inside the getters must neither log anything nor change what is
// stored; the log and the texts read back are checked once the thread has ended.
void TestHostileMachine::hostileValues()
{
    QFETCH(QString, value);

    // One device reads the value under every key through every interface; one takes it as
    // its interface list; one as its parent.
    QByteArray xml = "<machine>\n<device udi=\"" + fakeUdi("every") + "\">\n<property key=\"interfaces\">"
        + everyInterface.toUtf8() + "</property>\n";
    for (const QString &key : readKeys) {
        xml += "<property key=\"" + key.toUtf8() + "\">" + escaped(value) + "</property>\n";
    }
    xml += "</device>\n<device udi=\"" + fakeUdi("list") + "\"><property key=\"interfaces\">" + escaped(value)
        + "</property></device>\n<device udi=\"" + fakeUdi("child") + "\"><property key=\"parent\">" + escaped(value)
        + "</property></device>\n</machine>\n";
    const QString path = write(xml);

    QStringList kept;
    // readEverything returns nine identity lines per device, so the three devices give 27 even
    // when no interface answers. More than 3 * 9 lines means that interface properties were read
    // too.
    QStringList walked;
    QVERIFY(runInThread([&] {
        const MachineEnvironment environment(path);
        for (const Device &device : Device::allDevices()) {
            walked += readEverything(device);
        }
        Device every(QString::fromLatin1(fakeUdi("every")));
        const GenericInterface *generic = every.as<GenericInterface>();
        // Leaving early keeps the list empty, so the comparison at the end fails on the test's own
        // thread.
        if (!generic) {
            return;
        }
        for (const QString &key : readKeys) {
            kept.append(generic->property(key).toString());
        }
    }));
    QCOMPARE(m_log->take(), QStringList());
    // Every getter answered, and the stored text is what the file said, unchanged.
    QVERIFY(walked.size() > 3 * 9);
    QStringList expected;
    for (int i = 0; i < readKeys.size(); ++i) {
        expected.append(value);
    }
    QCOMPARE(kept, expected);
}

void TestHostileMachine::fiftyMegabyteMachine()
{
    // Written in pieces: the test itself need not hold the file.
    const QString path = m_dir.filePath(QStringLiteral("large.xml"));
    int devices = 0;
    {
        // The inner scope closes the file, and so flushes it, before a manager opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<machine>\n<device udi=\"" + fakeUdi("computer")
                   + "\"><property key=\"name\">Computer</property></device>\n");
        // One value of 8 MiB, then devices until the file holds 50 MiB.
        file.write("<device udi=\"" + fakeUdi("huge") + "\"><property key=\"name\">" + QByteArray(8 << 20, 'h')
                   + "</property></device>\n");
        // Stops at the first size of 52,428,800 bytes or more, so the number of devices follows
        // from their length and is counted, not fixed. The totals below add 2 for "computer" and
        // "huge".
        while (file.size() < (50 << 20)) {
            QVERIFY(file.write(largeDeviceElement(devices)) > 0);
            ++devices;
        }
        file.write("</machine>\n");
    }

    {
        // Scoped so that this manager and its copy of the machine are gone before the frontend
        // loads the file again.
        FakeManager manager(nullptr, path);
        QCOMPARE(m_log->take(), QStringList());
        QCOMPARE(manager.allUdis().size(), devices + 2);
        QCOMPARE(manager.loadedDevice(QString::fromLatin1(fakeUdi("huge")))->property(QStringLiteral("name")).toString(),
                 QString(8 << 20, QLatin1Char('h')));
        // Nothing lost, nothing altered, on any device.
        int differing = 0;
        for (int i = 0; i < devices; ++i) {
            const FakeDevice *device = manager.loadedDevice(QString::fromLatin1(fakeUdi("large/" + QByteArray::number(i))));
            // Whole maps are compared, so an extra property counts as a difference just like a
            // lost or altered one, and a missing device counts too.
            if (!device || device->allProperties() != largeDeviceProperties(i)) {
                ++differing;
            }
        }
        QCOMPARE(differing, 0);
        // Multiples of three below the device count, zero included, number (devices + 2) / 3 in
        // integer division. With 10 devices these are 0, 3, 6 and 9, which is 12 / 3 = 4, leaving
        // 6 batteries. "huge" has no parent and no interfaces, so it does not enter the count.
        QCOMPARE(manager.selectUdis(QString::fromLatin1(fakeUdi("computer")), DeviceInterface::Battery).size(),
                 devices - (devices + 2) / 3);
    }

    // Through the frontend, in a registry of its own: every device listed and read.
    int listed = 0;
    int sized = -1;
    QVERIFY(runInThread([&] {
        const MachineEnvironment environment(path);
        const QList<Device> all = Device::allDevices();
        listed = all.size();
        // The returned lines are dropped; the walk is there to make every getter run, and the
        // empty log afterwards shows that none of them warned.
        for (const Device &device : all) {
            readEverything(device);
        }
        sized = Device::listFromQuery(QStringLiteral("StorageVolume.size == 12288")).size();
    }));
    QCOMPARE(m_log->take(), QStringList());
    QCOMPARE(listed, devices + 2);
    QCOMPARE(sized, 1); // device 3
}

void TestHostileMachine::notAMachineFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("warning"); // after the signature and before the path

    const QString notRegular = QStringLiteral("Error while opening a file that is not a regular file: ");
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends,
    // so these kinds must be told apart before any ordinary open and read.
    QTest::addRow("FIFO without a writer") << QStringLiteral("fifo") << notRegular;
    QTest::addRow("directory") << QStringLiteral("directory") << notRegular;
    QTest::addRow("/dev/zero") << QStringLiteral("/dev/zero") << notRegular;
    QTest::addRow("symbolic link to a FIFO") << QStringLiteral("link to fifo") << notRegular;
    QTest::addRow("one byte over the size limit")
        << QStringLiteral("oversize") << QStringLiteral("Error while opening a file larger than %1 bytes: ").arg(FakeMachineFile::maximumFileSize);
}

void TestHostileMachine::notAMachineFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, warning);

    // A directory of its own per row, because machine.xml is a different kind of object each time
    // and could not simply be overwritten.
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A kind that begins with a slash is itself the path to open; the others use machine.xml in
    // the new directory.
    QString path = kind.startsWith(QLatin1Char('/')) ? kind : dir.filePath(QStringLiteral("machine.xml"));
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo") || kind == QLatin1String("link to fifo")) {
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        if (kind == QLatin1String("link to fifo")) {
            QVERIFY(::symlink(fifo.constData(), name.constData()) == 0);
        } else {
            // The plain case opens the FIFO directly. In the link case the path stays machine.xml,
            // so the warning has to name the link and not its target.
            path = QFile::decodeName(fifo);
        }
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("machine.xml")));
    } else if (kind == QLatin1String("oversize")) {
        // Sparse: no disk space, and nothing of it may be read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(FakeMachineFile::maximumFileSize + 1));
    }

    // Bounded by a wait rather than by the test runner: a reader stuck on the FIFO is released
    // by a writer that comes and goes, and the test fails.
    QStringList listed{QStringLiteral("not run")};
    QScopedPointer<QThread> thread(QThread::create([&] {
        FakeManager manager(nullptr, path);
        listed = manager.allUdis();
    }));
    thread->start();
    const bool finished = thread->wait(30000);
    if (!finished) {
        // O_NONBLOCK keeps the test from getting stuck in turn: with no reader on the FIFO the
        // open fails instead of waiting. If the manager is blocked there, the open succeeds and
        // the close gives it end of file.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
        // Waits without a limit, because the worker uses path and listed by reference and a
        // QThread must not be destroyed while it runs. The failure is reported only after this.
        thread->wait();
    }
    QVERIFY2(finished, "the manager blocked on the file");
    // The warning text ends in a blank and another one is added before the quoted path, the form
    // QDebug gives a streamed QString, so the two blanks in a row are intended.
    QCOMPARE(m_log->take(), QStringList{QLatin1String(parseSignature()) + warning + QLatin1Char(' ') + QLatin1Char('"') + path + QLatin1Char('"')});
    QCOMPARE(listed, QStringList());
}

void TestHostileMachine::encodingErrorPosition_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column"); // characters before the bad one on its line

    const QByteArray head = "<machine>\n<device udi=\"" + fakeUdi("a") + "\">\n";
    QTest::addRow("bad byte on line 3") << head + "<property key=\"name\">bad \xff</property></device></machine>\n" << 3 << 25;
    QTest::addRow("first byte") << QByteArray("\xff<machine/>") << 1 << 0;
    // Columns are characters, not bytes: "Grüß" is four characters in six bytes, so the position
    // is 21 + 4 = 25 and not 27.
    QTest::addRow("truncated sequence after text with two-byte characters")
        << head + "<property key=\"name\">Gr\xc3\xbc\xc3\x9f\xc3\x28</property></device></machine>\n" << 3 << 25;
    QTest::addRow("after 5000 lines, past the reader's first chunk")
        << head + QByteArray("<!-- padding -->\r\n").repeated(5000) + "<property key=\"name\">\xed\xa0\x80</property></device></machine>\n"
        << 5003 << 21;
}

void TestHostileMachine::encodingErrorPosition()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, column);

    FakeMachineFile::Refusal refusal;
    // Calls the reader directly, with a callback that drops the devices, since only the refusal
    // matters. It reports through that object alone: a logged warning would be left in m_log and
    // fail cleanup.
    QVERIFY(!FakeMachineFile::read(content, [](const QString &, const QMap<QString, QVariant> &) {}, &refusal));
    QCOMPARE(refusal.reason, QStringLiteral("Encountered incorrectly encoded content"));
    QCOMPARE(refusal.line, qint64(line));
    QCOMPARE(refusal.column, qint64(column));
}

QTEST_GUILESS_MAIN(TestHostileMachine)
#include "tst_hostilemachine.moc"
