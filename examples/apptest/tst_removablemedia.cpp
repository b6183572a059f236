// The application's RemovableMedia class, tested against a machine of its own (machine.xml
// beside this file): the simulated backend serves that machine, and the test plugs, unplugs
// and breaks its devices the way hardware would, through Hardel::SimulatedMachine.

#include "removablemedia.h"

#include <Hardel/Device>
#include <Hardel/MachineFileScope>
#include <Hardel/SimulatedMachine>
#include <Hardel/StorageAccess>

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using Hardel::SimulatedMachine;

namespace
{
const QString systemVolume = QStringLiteral("/org/brunto/hardel/fakehw/disk/system");
const QString stick = QStringLiteral("/org/brunto/hardel/fakehw/stick");
const QString backupVolume = QStringLiteral("/org/brunto/hardel/fakehw/stick/backup");
const QString cardReader = QStringLiteral("/org/brunto/hardel/fakehw/cardreader");
const QString photosVolume = QStringLiteral("/org/brunto/hardel/fakehw/cardreader/photos");
}

class TestRemovableMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void offersFileSystemsOfRemovableDrives();
    void followsHotplug_data();
    void followsHotplug();
    void opensByMounting();
    void brokenMediumDoesNotOpen();
};

void TestRemovableMedia::initTestCase()
{
    // The library reads the machine file when a thread first uses it: make that first use here,
    // while the scope names the file.
    const QString machineFile = QFINDTESTDATA("machine.xml");
    QVERIFY(!machineFile.isEmpty());
    const Hardel::MachineFileScope scope(machineFile);
    QVERIFY2(SimulatedMachine().isValid(), "the simulated backend did not load");
    QVERIFY2(Hardel::Device(stick).isValid(), "the machine file was not read");
}

void TestRemovableMedia::offersFileSystemsOfRemovableDrives()
{
    // Not the system volume (its disk is not removable), not the card's partition table.
    const RemovableMedia media;
    QCOMPARE(media.volumes(), QStringList({photosVolume, backupVolume}));
}

void TestRemovableMedia::followsHotplug_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("volume");
    QTest::addRow("USB stick") << stick << backupVolume;
    QTest::addRow("SD card") << cardReader << photosVolume;
}

void TestRemovableMedia::followsHotplug()
{
    QFETCH(QString, drive);
    QFETCH(QString, volume);
    RemovableMedia media;
    QSignalSpy added(&media, &RemovableMedia::volumeAdded);
    QSignalSpy removed(&media, &RemovableMedia::volumeRemoved);
    QVERIFY(added.isValid() && removed.isValid());
    SimulatedMachine machine;

    // The drive goes with its volume, which is announced first, as hardware announces it.
    QVERIFY(machine.unplug(drive, SimulatedMachine::WithDescendants));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), volume);
    QVERIFY(!media.volumes().contains(volume));

    // Back in, drive first: the volume is offered again, after the others.
    QVERIFY(machine.plug(drive, SimulatedMachine::WithDescendants));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), volume);
    QCOMPARE(media.volumes().constLast(), volume);
    QCOMPARE(removed.count(), 1);
}

void TestRemovableMedia::opensByMounting()
{
    RemovableMedia media;
    Hardel::Device device(backupVolume);
    Hardel::StorageAccess *access = device.as<Hardel::StorageAccess>();
    QVERIFY(access);
    QVERIFY(!access->isAccessible());
    QSignalSpy changed(access, &Hardel::StorageAccess::accessibilityChanged);
    QVERIFY(changed.isValid());
    const auto unmount = qScopeGuard([access] { access->teardown(); });

    QCOMPARE(media.open(backupVolume), QStringLiteral("/media/BACKUP"));
    QVERIFY(access->isAccessible());
    // A second open finds it mounted and mounts nothing.
    QCOMPARE(media.open(backupVolume), QStringLiteral("/media/BACKUP"));
    QCOMPARE(changed.count(), 1);
    // A volume that is not offered is not opened, even though it is mounted.
    QCOMPARE(media.open(systemVolume), QString());
}

void TestRemovableMedia::brokenMediumDoesNotOpen()
{
    RemovableMedia media;
    // A broken simulated device refuses every change, mounting included.
    SimulatedMachine machine;
    QVERIFY(machine.setBroken(backupVolume, true));
    const auto repair = qScopeGuard([&machine] { machine.setBroken(backupVolume, false); });
    QCOMPARE(machine.mount(backupVolume).reason(), QStringLiteral("the device is broken"));

    QCOMPARE(media.open(backupVolume), QString());
    QVERIFY(!Hardel::Device(backupVolume).as<Hardel::StorageAccess>()->isAccessible());
}

QTEST_GUILESS_MAIN(TestRemovableMedia)

#include "tst_removablemedia.moc"
