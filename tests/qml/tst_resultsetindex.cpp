// The index of a result set against a plain walk: the UDI list kept as the set used to keep it
// (scan to add, scan to remove), across plug, unplug, mount, unmount and parent changes.

#include "devicesquery_p.h"
#include "matchgate_p.h"
#include "orderedudiset_p.h"

#include <Hardel/SimulatedMachine>
#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/predicate.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/storageaccess.h>

#include <QtCore/QRandomGenerator>
#include <QtTest/QTest>

using namespace Hardel;

namespace
{
// Puts the shared result set of a query and a plain list through the same device changes and
// compares them after every step, order included. Two more tests take smaller pieces:
// OrderedUdiSet against a QStringList under random and hot-plug traffic, and MatchGate against the
// predicate it was made from. The ordered set needs no device; the other tests share the one
// simulated machine that initTestCase() sets up. Its state carries over from row to row, which is
// why a scenario has to undo its own changes.
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");

// The set as it was before it had an index: every change walks the whole list.
class PlainWalk : public QObject
{
public:
    // Starts from the devices that match now and then follows the notifier. The predicate is asked
    // only when a device is added, so a mount or a parent change leaves the list as it is: after
    // "unmount", a device found by "StorageAccess.accessible == true" stays listed, and the set
    // under test has to keep it too.
    explicit PlainWalk(const QString &query)
        : m_predicate(Predicate::fromString(query))
    {
        for (const Device &device : Device::listFromQuery(m_predicate))
            m_udis.append(device.udi());
        // With this object as the context, the connection ends when the walk is destroyed, so a
        // finished row's walk hears nothing of the next row's changes.
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
            // A UDI already listed keeps its place when it is announced again; the predicate is
            // then not evaluated.
            if (!m_udis.contains(udi) && m_predicate.matches(Device(udi)))
                m_udis.append(udi);
        });
        // The predicate is not asked here: a UDI that was never listed is simply not found.
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, this,
                [this](const QString &udi) { m_udis.removeAll(udi); });
    }

    QStringList udis() const { return m_udis; }

private:
    const Predicate m_predicate;
    // In the order in which the devices came in; one that is unplugged and plugged again moves to
    // the end.
    QStringList m_udis;
};

// Returns false if the device has no StorageAccess interface as well as when setup() or teardown()
// reports failure, so the caller's check covers both.
bool setAccessible(const QString &udi, bool mounted)
{
    auto *access = Device(udi).as<StorageAccess>();
    return access && (mounted ? access->setup() : access->teardown());
}
}

// Qt Test runs the private slots in the order of their declaration, initTestCase() first, and
// repeats a test for each row that the slot of the same name with "_data" adds.
class TestResultSetIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void agreesWithPlainWalk_data();
    void agreesWithPlainWalk();
    void orderedSetAgainstList();
    void gateLetsEveryMatchThrough_data();
    void gateLetsEveryMatchThrough();
};

void TestResultSetIndex::initTestCase()
{
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml"));
    // If this fails, Qt Test runs none of the tests, so they can rely on a machine being there.
    QVERIFY(SimulatedMachine().manager());
}

void TestResultSetIndex::agreesWithPlainWalk_data()
{
    QTest::addColumn<QString>("query");
    // Each step: "plug UDI", "unplug UDI", "mount UDI", "unmount UDI" or "parent UDI NEWPARENT",
    // UDIs without the common prefix. Every scenario leaves the machine as it found it.
    QTest::addColumn<QStringList>("steps");


    const struct {
        const char *name;
        // Separated by a semicolon and one space, exactly as the split below expects. Without the
        // space, "unplug x;plug y" would stay one step whose UDI reads "x;plug".
        const char *steps;
    } scenarios[] = {
        {"stick out and in", "unplug volume_label_USBSTICK; plug volume_label_USBSTICK"},
        {"out of the middle", "unplug volume_uuid_c0ffee; unplug volume_label_HOLIDAY_2023; plug volume_label_HOLIDAY_2023; "
                              "unplug volume_uuid_feedface; plug volume_uuid_c0ffee; plug volume_uuid_feedface"},
        {"mount and unmount", "mount volume_uuid_c0ffee; unplug volume_uuid_c0ffee; plug volume_uuid_c0ffee; "
                              "unmount volume_uuid_c0ffee; unmount volume_label_USBSTICK; mount volume_label_USBSTICK"},
        {"parent changes", "parent volume_label_USBSTICK storage_serial_HD56890I; unplug volume_label_USBSTICK; "
                           "plug volume_label_USBSTICK; parent volume_label_USBSTICK storage_serial_USB0042"},
        {"many devices", "unplug computer; unplug pcie/cpu0; unplug storage_serial_USB0042; unplug volume_label_USBSTICK; "
                         "unplug acpi_BAT0; unplug volume_uuid_feedface; unplug usb_camera_EOS700D; "
                         "plug volume_uuid_feedface; plug computer; plug usb_camera_EOS700D; plug acpi_BAT0; "
                         "plug volume_label_USBSTICK; plug pcie/cpu0; plug storage_serial_USB0042"},
    };
    // Five scenarios times eight queries give 40 rows, each with its own set and walk.
    for (const auto &scenario : scenarios) {
        // The last ones pass the sets' quick test of a device on one operand, or on a value
        // compared as the predicate compares it (an enumeration key, a number given as text).
        for (const char *query : {"IS StorageAccess", "IS Block", "StorageAccess.accessible == true",
                                  "[IS StorageVolume OR IS Processor]", "StorageVolume.label == 'USBSTICK'",
                                  "[IS StorageAccess AND Block.minor == 17]",
                                  "[StorageVolume.usage == 'FileSystem' OR Block.minor == '1']",
                                  "[Block.major & 8 OR IS Battery]"}) {
            QTest::addRow("%s: %s", scenario.name, query)
                << QString::fromLatin1(query) << QString::fromLatin1(scenario.steps).split(QStringLiteral("; "));
        }
    }
}

void TestResultSetIndex::agreesWithPlainWalk()
{
    QFETCH(QString, query);
    QFETCH(QStringList, steps);

    // Made before the first step, like the walk, so both begin with the same machine. Holding the
    // pointer keeps this set alive through all the steps.
    const QSharedPointer<DevicesQueryPrivate> set = DevicesQueryPrivate::sharedSetFor(query);
    const PlainWalk walk(query);
    // Taken before any step, so a device that is unplugged later is still asked about: the set
    // must then deny containing it and give -1 as its row.
    const QStringList all = [] {
        QStringList udis;
        for (const Device &device : Device::allDevices())
            udis.append(device.udi());
        return udis;
    }();

    // Compares the set with the walk in both directions, row to UDI and UDI to row, and then asks
    // about the devices that should not be in it.
    auto check = [&](const QString &after) {
        const QStringList expected = walk.udis();
        // The list comparison includes the order. It comes first because its message names the
        // step after which the two parted.
        QVERIFY2(set->matchingUdis() == expected, qPrintable(after));
        QCOMPARE(set->count(), expected.count());
        for (int row = 0; row < expected.count(); ++row) {
            QCOMPARE(set->udiAt(row), expected.at(row));
            QCOMPARE(set->indexOf(expected.at(row)), row);
        }
        for (const QString &udi : all) {
            QCOMPARE(set->contains(udi), expected.contains(udi));
            if (!expected.contains(udi))
                QCOMPARE(set->indexOf(udi), -1);
        }
    };
    check(QStringLiteral("the start"));
    for (const QString &step : steps) {
        // The verb comes first, then the UDI; only "parent" has a third word, the new parent,
        // which takes the same prefix.
        const QStringList words = step.split(QLatin1Char(' '));
        const QString udi = prefix + words.at(1);
        if (words.first() == QLatin1String("plug"))
            QVERIFY(SimulatedMachine().plug(udi));
        else if (words.first() == QLatin1String("unplug"))
            QVERIFY(SimulatedMachine().unplug(udi));
        else if (words.first() == QLatin1String("mount"))
            QVERIFY2(setAccessible(udi, true), qPrintable(step));
        else if (words.first() == QLatin1String("unmount"))
            QVERIFY2(setAccessible(udi, false), qPrintable(step));
        else if (words.first() == QLatin1String("parent"))
            QVERIFY(SimulatedMachine().setProperty(udi, QStringLiteral("parent"), QString(prefix + words.at(2))));
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        check(step);
        // A failed macro in check() returns from that lambda only, so without this test the
        // remaining steps would still run.
        if (QTest::currentTestFailed())
            return;
    }
}

// Expects a list without duplicates, since indexOf() has to give back the very row that was read.
// A failure returns from this function only; callers that go on afterwards have to ask
// QTest::currentTestFailed().
void checkEveryPosition(const OrderedUdiSet &set, const QStringList &list)
{
    QCOMPARE(set.count(), list.count());
    for (int row = 0; row < list.count(); ++row) {
        QCOMPARE(set.at(row), list.at(row));
        QCOMPARE(set.indexOf(list.at(row)), row);
    }
}

// The ordered set alone, long enough that its holes are squeezed out many times over.
void TestResultSetIndex::orderedSetAgainstList()
{
    // The fixed seed gives the same sequence of operations on every run, so a failure can be
    // repeated.
    QRandomGenerator random(20261225);
    OrderedUdiSet set;
    QStringList list;
    for (int i = 0; i < 20000; ++i) {
        // With 300 possible UDIs in 20000 rounds, each comes up about 67 times, so adding a listed
        // UDI and removing an absent one both happen often.
        const QString udi = prefix + QString::number(random.bounded(300));
        // Values 0, 1 and 2 of 0 to 4 append, so three rounds in five do. The set therefore
        // settles at around 180 of the 300 UDIs.
        if (random.bounded(5) < 3) {
            // append() has to report whether the UDI was new. The list is asked before it is
            // changed below, otherwise the expected answer would come out wrong.
            QCOMPARE(set.append(udi), !list.contains(udi));
            if (!list.contains(udi))
                list.append(udi);
        } else {
            // The list is changed inside the comparison. It holds no duplicates, so removeAll()
            // returns 0 or 1.
            QCOMPARE(set.remove(udi), list.removeAll(udi) > 0);
        }
        QCOMPARE(set.count(), list.count());
        // An empty list has no row to probe, and no random row is drawn for it.
        const int probe = list.isEmpty() ? 0 : int(random.bounded(list.count()));
        if (!list.isEmpty()) {
            QCOMPARE(set.at(probe), list.at(probe));
            QCOMPARE(set.indexOf(list.at(probe)), probe);
        }
        // Covers all outcomes of the round: the last row for a new UDI, the old row for one
        // already listed, -1 for one just removed or never there.
        QCOMPARE(set.indexOf(udi), list.indexOf(udi));
        if (i % 1000 == 0)
            QCOMPARE(set.toList(), list);
        // The full walk runs in 400 of the 20000 rounds; the other rounds check one random row and
        // the UDI just used.
        if (i % 50 == 0)
            checkEveryPosition(set, list);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(set.toList(), list);

    // Hot-plug of one device again and again: out of the front (a hole, squeezed out every so
    // often) or out of the end (no hole left), back at the end.
    for (int i = 0; i < 3 * list.count(); ++i) {
        // Rounds 0 and 1 of every three take the first UDI, round 2 takes the last.
        const QString udi = i % 3 == 2 ? list.takeLast() : list.takeFirst();
        QVERIFY(set.remove(udi));
        QVERIFY(set.append(udi));
        list.append(udi);
        QCOMPARE(set.indexOf(udi), list.count() - 1);
        // After a removal at the front, row 0 has to be the next UDI still present and not the
        // hole.
        QCOMPARE(set.at(0), list.first());
        if (i % 7 == 0)
            checkEveryPosition(set, list);
        if (QTest::currentTestFailed())
            return;
    }
    checkEveryPosition(set, list);
    // The rows just outside either end give an empty string, and a null UDI is refused.
    QCOMPARE(set.at(-1), QString());
    QCOMPARE(set.at(list.count()), QString());
    QVERIFY(!set.append(QString()));
}

void TestResultSetIndex::gateLetsEveryMatchThrough_data()
{
    QTest::addColumn<QString>("query");
    // Whether some device that does not match is turned away without the predicate.
    QTest::addColumn<bool>("turnsAway");
    // Whether some device matches (else the row proves little).
    QTest::addColumn<bool>("someMatch");

    // Forty layers around one comparison; after two rounds the text is "[IS Block AND [IS Block
    // AND StorageVolume.label == 'USBSTICK']]".
    QString nested = QStringLiteral("StorageVolume.label == 'USBSTICK'");
    for (int i = 0; i < 40; ++i)
        nested = QStringLiteral("[IS Block AND %1]").arg(nested);
    // Twenty comparisons, minor 0 to 19, chained by OR; the first round gives "[Block.minor == 1
    // OR Block.minor == 0]".
    QString wide = QStringLiteral("Block.minor == 0");
    for (int i = 1; i < 20; ++i)
        wide = QStringLiteral("[Block.minor == %1 OR %2]").arg(i).arg(wide);

    QTest::newRow("interface") << QStringLiteral("IS Battery") << true << true;
    QTest::newRow("text") << QStringLiteral("StorageVolume.label == 'USBSTICK'") << true << true;
    QTest::newRow("text, other case") << QStringLiteral("StorageVolume.label == 'usbstick'") << true << false;
    QTest::newRow("number as text") << QStringLiteral("Block.minor == '17'") << true << true;
    QTest::newRow("number") << QStringLiteral("Block.minor == 1") << true << true;
    QTest::newRow("truth") << QStringLiteral("StorageAccess.accessible == false") << true << true;
    QTest::newRow("enumeration key") << QStringLiteral("StorageVolume.usage == 'FileSystem'") << true << true;
    QTest::newRow("flag keys") << QStringLiteral("OpticalDisc.availableContent == 'Data|VideoDvd'") << true << true;
    QTest::newRow("enumeration number") << QStringLiteral("StorageVolume.usage == 1") << true << false;
    QTest::newRow("bit mask") << QStringLiteral("Block.major & 8") << true << true;
    QTest::newRow("no such property") << QStringLiteral("StorageVolume.nosuch == 1") << true << false;
    QTest::newRow("and, interface first") << QStringLiteral("[IS StorageAccess AND StorageVolume.label == 'HOLIDAY_2023']") << true << true;
    QTest::newRow("and, never") << QStringLiteral("[IS Processor AND StorageVolume.label == 'USBSTICK']") << true << false;
    QTest::newRow("or") << QStringLiteral("[IS Battery OR StorageVolume.fsType == 'vfat']") << true << true;
    QTest::newRow("or of enumerations") << QStringLiteral("[StorageVolume.usage == 'FileSystem' OR OpticalDisc.discType == 'DvdRecordable']") << true << true;
    QTest::newRow("nested deeply") << nested << true << true;
    // The one row in which the gate is expected to turn nobody away, although not matching is
    // possible: letting a device through is always allowed.
    QTest::newRow("many terms") << wide << false << true;
    QTest::newRow("invalid") << QStringLiteral("IS NoSuchType") << true << false;
}

// The sets' quick test never turns away a device that matches, whether it reads the device
// first or after other sets did.
void TestResultSetIndex::gateLetsEveryMatchThrough()
{
    QFETCH(QString, query);
    QFETCH(bool, turnsAway);
    QFETCH(bool, someMatch);
    const Predicate predicate = Predicate::fromString(query);
    const MatchGate gate(predicate);
    // Reads a volume label and a block minor, which several of the queries under test read as
    // well.
    const MatchGate other(Predicate::fromString(QStringLiteral("[StorageVolume.label == 'x' OR Block.minor == 2]")));
    bool turnedAway = false;
    int matching = 0;
    for (const Device &device : Device::allDevices()) {
        MatchGate::Readings fresh(device);
        MatchGate::Readings shared(device);
        // The answer is of no interest; the call is made so that the gate under test meets
        // readings another gate has already used.
        other.mayMatch(shared);
        const bool mayMatch = gate.mayMatch(fresh);
        QCOMPARE(gate.mayMatch(shared), mayMatch);
        // An exact gate must agree with the predicate both ways. Any other gate may let a device
        // through that does not match, but not the reverse.
        if (gate.isExact())
            QCOMPARE(mayMatch, predicate.matches(device));
        if (predicate.matches(device)) {
            ++matching;
            QVERIFY2(mayMatch, qPrintable(device.udi()));
        } else if (!mayMatch) {
            turnedAway = true;
        }
    }
    // A gate that let everything through would pass the loop above; this comparison is what
    // catches it.
    QCOMPARE(turnedAway, turnsAway);
    QCOMPARE(matching > 0, someMatch);

    // A gate makes no interface object that the predicate would not make: an AND whose first
    // operand fails leaves the second operand's interface unmade.
    DeviceManagerPrivate *registry = DeviceManagerPrivate::instance();
    // Collects, in ascending order, the type numbers from 0 to 15 that have a cached interface, so
    // two results can be compared as lists.
    auto made = [registry](const Device &device) {
        QList<DeviceInterface::Type> types;
        for (int type = 0; type < 16; ++type) {
            if (registry->recordForUdi(device.udi())->cachedInterface(DeviceInterface::Type(type)))
                types.append(DeviceInterface::Type(type));
        }
        return types;
    };
    // Attaching the backend device again is meant to leave the record without interface objects;
    // otherwise the second measurement would still see those of the first.
    auto forget = [registry](const Device &device) {
        registry->recordForUdi(device.udi())->attachBackend(registry->backendDeviceFor(device.udi()));
    };
    for (const Device &device : Device::allDevices()) {
        forget(device);
        predicate.matches(device);
        const QList<DeviceInterface::Type> byPredicate = made(device);
        forget(device);
        MatchGate::Readings readings(device);
        // The predicate runs only for a device the gate lets through, so the comparison covers
        // gate and predicate together against the predicate alone.
        if (gate.mayMatch(readings))
            predicate.matches(device);
        QCOMPARE(made(device), byPredicate);
    }
}

QTEST_GUILESS_MAIN(TestResultSetIndex)

#include "tst_resultsetindex.moc"
