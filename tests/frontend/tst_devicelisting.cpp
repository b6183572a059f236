/*
 * Checks which devices the listing calls return, and in what order, for a type, a predicate or a
 * predicate text, against a simulated machine of seven devices. initTestCase() has to select that
 * machine before the first listing. The table-driven tests compare lists of UDIs, while the others
 * look beneath them at log messages, QObject counts and the records behind the handles. Tests that
 * need a registry without history run their listings in a new thread, collect the results in local
 * variables and check them after the thread has finished.
 */
#include <Hardel/Device>
#include <Hardel/DeviceInterface>
#include <Hardel/DeviceNotifier>
#include <Hardel/Predicate>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/fakemanager.h>

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

#include "messagecapture.h"
#include "predicatetesthelpers.h"
#include "threadmanager.h"

using Hardel::Device;
using Hardel::DeviceInterface;
using Hardel::DeviceNotifier;
using Hardel::Predicate;
using Keep = TestCommon::MessageCapture::Keep;
using PassOn = TestCommon::MessageCapture::PassOn;

// Lets a Predicate be stored in a QVariant, which addColumn() and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Hardel::Predicate)

// Qt's hook table for object tracking tools (declared in its private qhooks_p.h): slot 3 holds a
// function that every QObject constructor calls. Declared here so that the test needs no
// private Qt headers.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

namespace
{
QString fake(const char *name)
{
    return QStringLiteral("/org/brunto/hardel/fakehw/") + QLatin1String(name);
}

// Keeps order and repeats, so comparing the result checks the sequence and the absence of
// duplicates as well as the membership.
QStringList udis(const QList<Device> &devices)
{
    QStringList list;
    for (const Device &device : devices) {
        list << device.udi();
    }
    return list;
}

QStringList fakes(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names) {
        list << fake(name);
    }
    return list;
}

const int addQObjectHook = 3;
using AddQObjectCallback = void (*)(QObject *);

// Counts the QObjects constructed while @p run runs, through Qt's object hooks.
int objectsMade(const std::function<void()> &run)
{
    // Static because the hook must be a plain function pointer and its lambda can capture nothing.
    // The hook serves the whole process, so objects constructed in other threads during a run
    // would be counted too, and two runs must not overlap.
    static int count = 0;
    static quintptr previous = 0;
    count = 0;
    previous = qtHookData[addQObjectHook];
    // The unary plus turns the lambda into a function pointer; a lambda object could not be cast
    // to an integer.
    qtHookData[addQObjectHook] = reinterpret_cast<quintptr>(+[](QObject *object) {
        ++count;
        // A callback installed earlier, for instance by an object tracking tool, still sees every
        // object.
        if (previous) {
            reinterpret_cast<AddQObjectCallback>(previous)(object);
        }
    });
    run();
    // Put back before returning, so objects made between two measurements are not counted.
    qtHookData[addQObjectHook] = previous;
    return count;
}
}

class TestDeviceListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listFromType_data();
    void listFromType();
    void listFromQuery_data();
    void listFromQuery();
    void unparsableText_data();
    void unparsableText();
    void unparsableTextLeavesRegistryAlone();
    void queryAsksOnlyForItsTypes();
    void firstListingKeepsOneRecordPerUdi_data();
    void firstListingKeepsOneRecordPerUdi();
};

void TestDeviceListing::initTestCase()
{
    // Must come before the first listing, because a registry reads the machine file when it is
    // made. The registries of the threads started later depend on the same setting.
    QVERIFY(qputenv("HARDEL_FAKEHW", QByteArray(HARDEL_TEST_DATA "/listing.xml")));
    // The number seven returns in queryAsksOnlyForItsTypes(), where a full listing is expected to
    // cost seven times as much as a single device.
    QCOMPARE(Device::allDevices().size(), 7);
}

void TestDeviceListing::listFromType_data()
{
    QTest::addColumn<DeviceInterface::Type>("type");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("block devices") << DeviceInterface::Block << QString()
                                   << fakes({"b-disk", "c-part", "e-disk", "f-part"});
    // c-part and f-part are in the block list as well. The query rows further down use this
    // overlap to show that a device matching two types is listed once.
    QTest::addRow("volumes") << DeviceInterface::StorageVolume << QString() << fakes({"a-volume", "c-part", "f-part"});
    // f-part is a block device too, but its parent is e-disk, so the parent filter leaves it out.
    QTest::addRow("children of a disk") << DeviceInterface::Block << fake("b-disk") << fakes({"c-part"});
    QTest::addRow("type no device has") << DeviceInterface::Camera << QString() << QStringList();
    // The manager would answer every device for Unknown; it does not offer that type.
    QTest::addRow("type the manager does not offer") << DeviceInterface::Unknown << QString() << QStringList();
    QTest::addRow("type without key") << DeviceInterface::Type(11) << QString() << QStringList();
}

void TestDeviceListing::listFromType()
{
    QFETCH(DeviceInterface::Type, type);
    QFETCH(QString, parent);
    QFETCH(QStringList, expected);
    QCOMPARE(udis(Device::listFromType(type, parent)), expected);
}

// The expected lists are in result order, which for queries follows the types and not the UDIs.
void TestDeviceListing::listFromQuery_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("viaText"); // the printed predicate lists the same

    const QStringList all = fakes({"a-volume", "b-disk", "c-part", "computer", "d-battery", "e-disk", "f-part"});
    const auto parse = [](const char *text) { return Predicate::fromString(QString::fromLatin1(text)); };

    QTest::addRow("interface check") << parse("IS Battery") << QString() << fakes({"d-battery"}) << true;
    // Grouped by the first type that returned each device, types in ascending order, no repeats.
    QTest::addRow("two types") << parse("[IS StorageVolume OR IS Block]") << QString()
                               << fakes({"b-disk", "c-part", "e-disk", "f-part", "a-volume"}) << true;
    // Block is 3 and StorageVolume is 7, so blocks are asked for first and give b-disk, c-part,
    // e-disk, f-part. The volumes are a-volume, c-part and f-part, of which only a-volume is new
    // and goes to the end. Swapping the operands changes nothing.
    QTest::addRow("two types, other order") << parse("[IS Block OR IS StorageVolume]") << QString()
                                            << fakes({"b-disk", "c-part", "e-disk", "f-part", "a-volume"}) << true;
    // Battery comes first in the text, but at 12 it is the highest of the five type values, so
    // d-battery is listed last.
    QTest::addRow("five types")
        << parse("[[IS Battery OR IS StorageVolume] OR [IS StorageDrive OR [IS StorageAccess OR IS Block]]]")
        << QString() << fakes({"b-disk", "c-part", "e-disk", "f-part", "a-volume", "d-battery"}) << true;
    // Being returned for one of the types is not enough, the whole predicate must hold: b-disk and
    // e-disk are no volumes, and a-volume is no block device.
    QTest::addRow("conjunction") << parse("[IS Block AND IS StorageVolume]") << QString()
                                 << fakes({"c-part", "f-part"}) << true;
    QTest::addRow("children only") << parse("[IS Block OR IS StorageVolume]") << fake("e-disk")
                                   << fakes({"f-part"}) << true;
    // Matches all seven devices, so each of them has a generic interface whose objectName is
    // empty.
    QTest::addRow("property check") << parse("GenericInterface.objectName == ''") << QString() << all << true;
    QTest::addRow("type no manager offers") << parse("IS Unknown") << QString() << QStringList() << true;
    // The invalid half of the disjunction drops out and the battery check alone decides. The
    // result is not the full list an invalid predicate gives by itself.
    QTest::addRow("invalid operand") << (Predicate() | Predicate(DeviceInterface::Battery)) << QString()
                                     << fakes({"d-battery"}) << false;
    // Differs from a text that cannot be parsed, for which unparsableText() expects an empty list.
    QTest::addRow("invalid predicate lists every device") << Predicate() << QString() << all << false;
    QTest::addRow("invalid predicate ignores the parent") << Predicate() << fake("b-disk") << all << false;
}

void TestDeviceListing::listFromQuery()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, parent);
    QFETCH(QStringList, expected);
    QFETCH(bool, viaText);

    const QList<Device> devices = Device::listFromQuery(predicate, parent);
    QCOMPARE(udis(devices), expected);
    for (const Device &device : devices) {
        QVERIFY(device.isValid());
    }
    // Printing a predicate and parsing it again must select the same devices in the same order.
    // Rows with an invalid part are exempt.
    if (viaText) {
        QCOMPARE(udis(Device::listFromQuery(predicate.toString(), parent)), expected);
    }
}

void TestDeviceListing::unparsableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("warnings");

    const QStringList syntax{QStringLiteral("ERROR from hardel predicate parser: syntax error")};
    QTest::addRow("empty") << QString() << syntax;
    QTest::addRow("pair without brackets") << QStringLiteral("IS Battery AND IS Block") << syntax;
    // Well formed, but type names are case-sensitive and "battery" is none. The list is empty as
    // for a syntax error, yet nothing is logged.
    QTest::addRow("no such interface") << QStringLiteral("IS battery") << QStringList();
}

void TestDeviceListing::unparsableText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, warnings);

    for (const QString &warning : warnings) {
        // Has to be announced before the query runs. QtTest also fails the test if an announced
        // message does not arrive, so the recorder below must let messages through.
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    }
    // Records every message, so an additional one shows up as a difference, also in the row that
    // expects silence.
    TestCommon::MessageCapture recorder(Keep::Everything);
    QVERIFY(Device::listFromQuery(text).isEmpty());
    QCOMPARE(recorder.texts(), warnings);
}

void TestDeviceListing::unparsableTextLeavesRegistryAlone()
{
    // A thread of its own has no registry yet; making one reads the machine file, which the
    // simulated manager logs.
    TestCommon::MessageCapture recorder(Keep::Everything, PassOn::No);
    QStringList afterBadQuery;
    int found = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Brackets belong around a pair of operands; around a single check they are a syntax
        // error.
        Device::listFromQuery(QStringLiteral("[IS Battery]"));
        // Taken between the two queries, so that whatever the bad one logged can be told from the
        // messages of the good one.
        afterBadQuery = recorder.texts();
        found = Device::listFromQuery(QStringLiteral("IS Battery")).size();
    }));
    thread->start();
    // wait() also makes the variables written by the thread safe to read here.
    QVERIFY(thread->wait());

    QCOMPARE(afterBadQuery, QStringList{QStringLiteral("ERROR from hardel predicate parser: syntax error")});
    QCOMPARE(found, 1);
    const QStringList all = recorder.texts();
    // One message from the parser and one from reading the machine file. Had the bad query made a
    // registry, the second message would already be in `afterBadQuery`.
    QCOMPARE(all.size(), 2);
    QVERIFY2(all.at(1).contains(QLatin1String("Parsing fake computer XML")), qPrintable(all.at(1)));
}

void TestDeviceListing::queryAsksOnlyForItsTypes()
{
    // Listing the batteries by type makes a record per battery and nothing else (the backend
    // object waits for a question); a battery query's check is answered by the device the
    // simulated manager shares, so it makes no more either, in particular nothing for the disks.
    // A thread of its own starts with a registry in which no device is kept alive yet.
    int byType = -1;
    int byQuery = -1;
    int everything = -1;
    QStringList byTypeList;
    QStringList byQueryList;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Created beforehand, so that the notifier's own objects do not end up in the first count.
        DeviceNotifier::instance();
        QList<Device> devices;
        byType = objectsMade([&] { devices = Device::listFromType(DeviceInterface::Battery); });
        byTypeList = udis(devices);
        // The handles must go before the next measurement. A record still held would be used
        // again, and the second listing would then count fewer objects than the first.
        devices.clear();
        byQuery = objectsMade([&] { devices = Device::listFromQuery(Predicate(DeviceInterface::Battery)); });
        byQueryList = udis(devices);
        devices.clear();
        // The count does see the other devices when a query asks for them.
        everything = objectsMade([&] { devices = Device::listFromQuery(Predicate()); });
    }));
    thread->start();
    QVERIFY(thread->wait());

    QCOMPARE(byTypeList, fakes({"d-battery"}));
    QCOMPARE(byQueryList, byTypeList);
    // Without this check a hook that counts nothing would pass the comparisons below as 0 == 0 and
    // 0 == 7 * 0.
    QVERIFY(byType > 0);
    QCOMPARE(byQuery, byType);
    // The battery listing covers one device and the full one seven, at the same number of objects
    // per device.
    QCOMPARE(everything, 7 * byType);
}

void TestDeviceListing::firstListingKeepsOneRecordPerUdi_data()
{
    // How a fresh registry first lists, what follows, and which device that step is about.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("udi");

    // The "query" start lists the volumes, which are a-volume, c-part and f-part. Every row must
    // name one of these, since the test expects its device in the first listing.
    for (const char *first : {"all", "query"}) {
        const auto row = [first](const char *then, const char *name) {
            QTest::addRow("%s, then %s %s", first, then, name) << QString::fromLatin1(first) << QString::fromLatin1(then) << fake(name);
        };
        // Needs no branch in the test: the lookup is what the final loop does for every handle.
        row("look up", "c-part");
        row("look up", "f-part");
        row("list again", "c-part");
        row("query", "c-part");
        row("unplug", "c-part");
        row("unplug", "a-volume");
        row("drop one", "c-part");
        row("drop all", "f-part");
    }
}

void TestDeviceListing::firstListingKeepsOneRecordPerUdi()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(QString, udi);
    using Hardel::DeviceManagerPrivate;
    // Compared by address, since two records for the same UDI would give equal answers to most
    // questions.
    const auto recordOf = [](const Device &device) { return DeviceManagerPrivate::recordHeldBy(device); };

    // A thread of its own starts with a registry that holds no record.
    TestCommon::MessageCapture recorder(Keep::Everything, PassOn::No);
    QString failure;
    // Used in place of QVERIFY, which would merely return from the thread's lambda. Execution goes
    // on after a failure, but the first message is kept, as later ones may just follow from it.
    const auto expect = [&failure](bool holds, const QString &what) {
        if (!holds && failure.isEmpty()) {
            failure = what;
        }
    };
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QList<Device> held = first == QLatin1String("all") ? Device::allDevices()
                                                           : Device::listFromQuery(QStringLiteral("IS StorageVolume"));
        expect(udis(held).contains(udi), QStringLiteral("the device is not listed"));
        auto *manager = threadManager<Hardel::Backends::Fake::FakeManager>();
        if (then == QLatin1String("list again")) {
            // Appended and not assigned, so handles from both listings exist side by side and the
            // loop below compares their records.
            held += Device::allDevices();
        } else if (then == QLatin1String("query")) {
            held += Device::listFromQuery(QStringLiteral("IS Block"));
        } else if (then == QLatin1String("unplug")) {
            // The position identifies the handle from the first listing. A newly made handle would
            // say nothing about whether the old one follows the device.
            const int at = udis(held).indexOf(udi);
            // With an object of its own, which only the registry's hot-plug handling takes away.
            expect(held.at(at).asDeviceInterface(DeviceInterface::GenericInterface), QStringLiteral("no generic interface"));
            manager->unplug(udi);
            expect(!held.at(at).isValid(), QStringLiteral("a listed handle stays valid after its device is unplugged"));
            manager->plug(udi);
            // The old handle has to recover without being looked up again, so it must still belong
            // to the record that the returning device is given.
            expect(held.at(at).isValid(), QStringLiteral("a listed handle stays invalid after its device is plugged back"));
        } else if (then == QLatin1String("drop one")) {
            // Gives up the handle from the first listing while the others stay, then finds the
            // device again by its UDI.
            held.removeAt(udis(held).indexOf(udi));
            expect(Device(udi).isValid(), QStringLiteral("the dropped device is no longer found"));
        } else if (then == QLatin1String("drop all")) {
            // Cleared before the new listing, so that no old handle keeps a record alive while the
            // devices are listed again.
            held.clear();
            held = Device::allDevices();
        }
        // Whatever came first, a UDI has one record: every handle for it is a handle of it.
        for (const Device &device : qAsConst(held)) {
            // The left side finds the record by UDI, the right side is the one the listing gave
            // out. A listing that made records unknown to the lookup would show up here.
            expect(recordOf(Device(device.udi())) == recordOf(device),
                   QStringLiteral("two records for %1").arg(device.udi()));
            expect(device.isValid(), QStringLiteral("%1 is not valid").arg(device.udi()));
        }
        // `held` is still alive here, so this listing meets records already in use and has to hand
        // out those.
        const QList<Device> all = Device::allDevices();
        for (const Device &device : all) {
            expect(recordOf(Device(device.udi())) == recordOf(device), QStringLiteral("two records for %1 listed again").arg(device.udi()));
        }
    }));
    thread->start();
    QVERIFY(thread->wait());
    // Reported from the main thread, after wait(), where a failed check ends the test function as
    // usual.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestDeviceListing)
#include "tst_devicelisting.moc"
