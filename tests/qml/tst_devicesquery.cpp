// The result set shared by Devices elements, tested directly: its meta-object and the table of
// shared sets that keeps one live set per query text.

#include "devicesquery_p.h"

#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/SimulatedMachine>
#include <Hardel/private/fakemanager.h>

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Hardel;

// QtTest runs the private slots in declaration order on one object, and all of them work on one
// simulated machine. A test that unplugs a device or changes a label therefore puts it back before
// it ends, because other tests count on finding two batteries and the old label.
class TestDevicesQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void metaObject();
    void oneSetPerQueryText();
    void deviceAnnouncedAgainIsListedOnce();
    void setsHearHotPlugInOrder();
    void laterSetsSeeTheDeviceAsChanged_data();
    void laterSetsSeeTheDeviceAsChanged();

private:
    QObject *manager() const;
};

void TestDevicesQuery::initTestCase()
{
    // Set before manager() makes this program's first call into the library, so the path is in
    // place whenever the library comes to read it.
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/qmldevices.xml"));
    QVERIFY(manager());
}

QObject *TestDevicesQuery::manager() const
{
    // The SimulatedMachine is a temporary, gone once this returns, so callers rely on the manager
    // outliving it.
    return SimulatedMachine().manager();
}

void TestDevicesQuery::metaObject()
{
    const QMetaObject &mo = DevicesQueryPrivate::staticMetaObject;
    QCOMPARE(mo.className(), "Hardel::DevicesQueryPrivate");
    QCOMPARE(mo.superClass(), &QObject::staticMetaObject);
    // The order matters: moc numbers signals before slots, each in declaration order, and the loop
    // below compares by index.
    const QList<QPair<QMetaMethod::MethodType, QByteArray>> methods{
        {QMetaMethod::Signal, "deviceAdded(QString)"},
        {QMetaMethod::Signal, "deviceRemoved(QString)"},
        {QMetaMethod::Slot, "addDevice(QString)"},
        {QMetaMethod::Slot, "removeDevice(QString)"},
    };
    // methodCount() includes what QObject declares and methodOffset() is the index of the first
    // method of the class itself, so the difference is 4 only if nothing else was added.
    QCOMPARE(mo.methodCount() - mo.methodOffset(), methods.count());
    for (int i = 0; i < methods.count(); ++i) {
        const QMetaMethod method = mo.method(mo.methodOffset() + i);
        QCOMPARE(method.methodSignature(), methods.at(i).second);
        QCOMPARE(method.methodType(), methods.at(i).first);
        QCOMPARE(method.access(), QMetaMethod::Public);
        QCOMPARE(method.parameterNames(), QList<QByteArray>{"udi"});
    }
    // Equal values mean that the class declares no property of its own.
    QCOMPARE(mo.propertyCount(), mo.propertyOffset());
}

void TestDevicesQuery::oneSetPerQueryText()
{
    const QString query = QStringLiteral("IS Battery");
    QSharedPointer<DevicesQueryPrivate> first = DevicesQueryPrivate::sharedSetFor(query);
    QSharedPointer<DevicesQueryPrivate> second = DevicesQueryPrivate::sharedSetFor(query);
    QVERIFY(first);
    QCOMPARE(second.data(), first.data());
    QCOMPARE(first->query(), query);
    QCOMPARE(first->count(), 2);
    // Two spaces instead of one: the query means the same, but sets are shared by exact text, so
    // this must be another object.
    QSharedPointer<DevicesQueryPrivate> other = DevicesQueryPrivate::sharedSetFor(QStringLiteral("IS  Battery"));
    QVERIFY(other.data() != first.data());
    // A QObject parent would be a second owner beside the shared pointers and could delete the set
    // under them.
    QVERIFY(!first->parent());

    // A QPointer owns nothing and turns null when its object dies. The set must survive the first
    // reset because second still holds it, and die at the second, which shows that the table
    // itself keeps no set alive.
    QPointer<DevicesQueryPrivate> watch = first.data();
    first.reset();
    QVERIFY(watch);
    second.reset();
    QVERIFY(!watch);
    // The text was used before, so this lookup must yield a new, filled set and not the entry of
    // the dead one.
    QSharedPointer<DevicesQueryPrivate> fresh = DevicesQueryPrivate::sharedSetFor(query);
    QVERIFY(fresh);
    QCOMPARE(fresh->count(), 2);
    QCOMPARE(DevicesQueryPrivate::sharedSetFor(query).data(), fresh.data());
}

void TestDevicesQuery::deviceAnnouncedAgainIsListedOnce()
{
    // Reading the machine file again announces every present device once more.
    QSharedPointer<DevicesQueryPrivate> set = DevicesQueryPrivate::sharedSetFor(QStringLiteral("IS Battery"));
    const QStringList before = set->matchingUdis();
    QCOMPARE(before.count(), 2);
    QSignalSpy added(set.data(), &DevicesQueryPrivate::deviceAdded);
    QVERIFY(added.isValid());
    QVERIFY(QMetaObject::invokeMethod(manager(), "parseMachineFile"));
    QCOMPARE(added.count(), 0);
    QCOMPARE(set->matchingUdis(), before);
}

// Sets hear hot-plug in the order they were made, all of them checking the same device record; a
// set dropped while a notification runs is not told, one made then hears only the next.
void TestDevicesQuery::setsHearHotPlugInOrder()
{
    const QString udi = QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT1");
    // Four different texts that each match a battery. Two equal texts would give one set, and its
    // changes would be noted under two indexes.
    const QStringList queries{QStringLiteral("IS Battery"), QStringLiteral("[IS Processor OR IS Battery]"),
                              QStringLiteral("[IS Battery OR IS Processor]"), QStringLiteral("IS  Battery")};
    QList<QSharedPointer<DevicesQueryPrivate>> sets;
    for (const QString &query : queries)
        sets.append(DevicesQueryPrivate::sharedSetFor(query));
    QSharedPointer<DevicesQueryPrivate> late;
    QStringList heard;
    // Holds addresses, so it ends with one entry only if each listener was given the same record.
    QSet<const void *> records;
    for (int i = 0; i < sets.count(); ++i) {
        // i is copied because the loop variable is gone by the time a signal arrives; the rest is
        // captured by reference and outlives the connections made here.
        const auto note = [&, i](const QString &what) {
            heard.append(QStringLiteral("%1 %2").arg(what).arg(i));
            records.insert(DeviceManagerPrivate::instance()->recordForUdi(udi));
        };
        connect(sets.at(i).data(), &DevicesQueryPrivate::deviceAdded, this, [&, i, note] {
            note(QStringLiteral("added"));
            if (i == 0) {
                // Only the pointer is cleared, the list keeps its length, so indexes 2 and 3 still
                // name the same sets.
                sets[1].reset(); // the last holder: the set goes at once
                late = DevicesQueryPrivate::sharedSetFor(QStringLiteral("[IS Battery AND IS Battery]"));
            }
        });
        connect(sets.at(i).data(), &DevicesQueryPrivate::deviceRemoved, this,
                [&, i] { heard.append(QStringLiteral("removed %1").arg(i)); });
    }

    SimulatedMachine machine;
    QVERIFY(machine.unplug(udi));
    QCOMPARE(heard, QStringLiteral("removed 0|removed 1|removed 2|removed 3").split(QLatin1Char('|')));
    heard.clear();
    QVERIFY(machine.plug(udi));
    // "added 1" is missing because set 1 went while set 0 was being told.
    QCOMPARE(heard, QStringLiteral("added 0|added 2|added 3").split(QLatin1Char('|')));
    QCOMPARE(records.count(), 1);
    QVERIFY(late);
    // The new set lists both batteries: the one just plugged in is neither missed nor entered
    // twice.
    QCOMPARE(late->count(), 2);
    QVERIFY(late->contains(udi));

    QSignalSpy lateRemoved(late.data(), &DevicesQueryPrivate::deviceRemoved);
    heard.clear();
    QVERIFY(machine.unplug(udi));
    QCOMPARE(heard, QStringLiteral("removed 0|removed 2|removed 3").split(QLatin1Char('|')));
    QCOMPARE(lateRemoved.count(), 1);
    // Restores the machine. Set 0's listener runs once more, harmlessly: sets[1] is already null,
    // and the lookup finds the set that late still holds.
    QVERIFY(machine.plug(udi));
}

void TestDevicesQuery::laterSetsSeeTheDeviceAsChanged_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("listed");
    QTest::newRow("the new value") << QStringLiteral("StorageVolume.label == 'renamed'") << true;
    QTest::newRow("the old value") << QStringLiteral("StorageVolume.label == 'root'") << false;
}

// What a set's listeners do to an added device is seen by the sets after it, although the
// sets before read the device as it was.
void TestDevicesQuery::laterSetsSeeTheDeviceAsChanged()
{
    QFETCH(QString, query);
    QFETCH(bool, listed);
    const QString udi = QStringLiteral("/org/brunto/hardel/fakehw/volume_uuid_root");
    SimulatedMachine machine;
    // The order of these three lines is the test: reader is told before the label changes,
    // changer's listener changes it, and later is told afterwards. The reader's label matches
    // neither value, so it never lists the volume.
    const QSharedPointer<DevicesQueryPrivate> reader = DevicesQueryPrivate::sharedSetFor(QStringLiteral("StorageVolume.label == 'none'"));
    const QSharedPointer<DevicesQueryPrivate> changer = DevicesQueryPrivate::sharedSetFor(QStringLiteral("IS StorageVolume"));
    const QSharedPointer<DevicesQueryPrivate> later = DevicesQueryPrivate::sharedSetFor(query);
    connect(changer.data(), &DevicesQueryPrivate::deviceAdded, this, [&](const QString &added) {
        // The query matches any storage volume, so others are left alone.
        if (added == udi)
            QVERIFY(machine.setProperty(udi, QStringLiteral("label"), QStringLiteral("renamed")));
    });

    QVERIFY(machine.unplug(udi));
    // The volume comes back as 'root', and changer's listener renames it during the announcement.
    // By the time later checks it the label is 'renamed', so the first row's query matches and the
    // second's does not.
    QVERIFY(machine.plug(udi));
    QVERIFY(changer->contains(udi));
    QCOMPARE(later->contains(udi), listed);
    QVERIFY(!reader->contains(udi));
    // The label goes back to 'root' for the next data row, which starts from the same machine.
    disconnect(changer.data(), nullptr, this, nullptr);
    QVERIFY(machine.setProperty(udi, QStringLiteral("label"), QStringLiteral("root")));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDevicesQuery)

#include "tst_devicesquery.moc"
