/*
 * Runs query strings over a simulated machine and compares the devices found with the expected
 * names. Each query goes two ways, once as a listing from the text and once as a parsed predicate
 * tried on each device, and both must give the same names in the same order. The machine is chosen
 * through the environment before the first device call, and the rows rely on its contents.
 */
#include <Hardel/Device>
#include <Hardel/Predicate>

#include <QtTest/QtTest>

using namespace Hardel;

// Predicates over the enumeration, flag and list properties of the battery, processor, camera,
// media player and network share interfaces, matched against a small simulated machine.
class TestInterfacePredicates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void matching_data();
    void matching();
};

void TestInterfacePredicates::initTestCase()
{
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/interfacepredicates.xml"));
    // Also makes the registry, so a machine file that failed to load shows here and not as a
    // series of empty results.
    QCOMPARE(Device::allDevices().size(), 10);
}

void TestInterfacePredicates::matching_data()
{
    QTest::addColumn<QString>("predicate");
    QTest::addColumn<QStringList>("names"); // last UDI segments, in listing order

    // Skipping empty parts makes "" an empty list, which the rows without a match need; otherwise
    // it would be a list holding one empty string.
    const auto names = [](const char *text) {
        return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    QTest::addRow("battery type by key") << "Battery.type == 'PrimaryBattery'" << names("bat0");
    QTest::addRow("another battery type") << "Battery.type == 'MouseBattery'" << names("mouse");
    // The number finds the same device as the key 'MouseBattery' in the row above.
    QTest::addRow("battery type by number") << "Battery.type == 4" << names("mouse");
    QTest::addRow("charge state") << "Battery.chargeState == 'Discharging'" << names("mouse");
    // One shared bit is enough for a match, so a processor need not have both sets.
    QTest::addRow("instruction sets, any bit of two")
        << "Processor.instructionSets & 'IntelSse|IntelSse2'" << names("cpu0 cpu1");
    QTest::addRow("instruction sets, the alias key of bit 16")
        << "Processor.instructionSets & 'IntelSse41'" << names("cpu1");
    QTest::addRow("instruction sets, a bit no processor has")
        << "Processor.instructionSets & 'IntelSse42'" << names("");
    QTest::addRow("camera drivers") << "Camera.supportedDrivers == {'gphoto'}" << names("camera");
    QTest::addRow("camera protocols") << "Camera.supportedProtocols == {'v4l'}" << names("webcam");
    // Brace lists are stored in reverse order of writing, and list equality is ordered.
    QTest::addRow("player protocols, written last to first")
        << "PortableMediaPlayer.supportedProtocols == {'ums','mtp'}" << names("player");
    // Stored as ums, mtp and therefore unequal to the player's mtp, ums, although the members are
    // the same.
    QTest::addRow("player protocols, written in reading order")
        << "PortableMediaPlayer.supportedProtocols == {'mtp','ums'}" << names("");
    QTest::addRow("share type") << "NetworkShare.type == 'Nfs'" << names("share");
    QTest::addRow("share type, no match") << "NetworkShare.type == 'Cifs'" << names("");
    // The names follow the listing and not the query: cpu2 comes before the mouse although the
    // battery condition is written first.
    QTest::addRow("combined")
        << "[Battery.type == 'MouseBattery' OR Processor.instructionSets & 'Amd3DNow']"
        << names("cpu2 mouse");
}

void TestInterfacePredicates::matching()
{
    QFETCH(QString, predicate);
    QFETCH(QStringList, names);

    // A query that fails to parse stops here, so a row expecting no names cannot pass through a
    // syntax error.
    const Predicate parsed = Predicate::fromString(predicate);
    QVERIFY(parsed.isValid());

    QStringList listed;
    const QList<Device> devices = Device::listFromQuery(predicate);
    for (const Device &device : devices) {
        // Keeps what follows the last slash, such as "bat0".
        listed << device.udi().section(QLatin1Char('/'), -1);
    }
    // Order and duplicates count, so a device listed twice fails the row.
    QCOMPARE(listed, names);

    // Matching device by device agrees with the listing.
    QStringList matched;
    const QList<Device> all = Device::allDevices();
    for (const Device &device : all) {
        if (parsed.matches(device)) {
            matched << device.udi().section(QLatin1Char('/'), -1);
        }
    }
    QCOMPARE(matched, names);
}

QTEST_GUILESS_MAIN(TestInterfacePredicates)
#include "tst_interfacepredicates.moc"
