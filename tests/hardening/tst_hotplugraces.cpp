// Hot-plug from inside the signals that hot-plug and changes send: a slot that plugs back what
// was just removed, removes what was just added, or removes the device whose change it is
// hearing. The objects that sent the signal may be gone when it returns; nothing may touch
// them afterwards, and the machine must end in the state the last call asked for.

#include "hostileinput.h"

#include <Hardel/Battery>
#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/GenericInterface>
#include <Hardel/StorageAccess>
#include <Hardel/private/fakebattery.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/SimulatedMachine>
#include <Hardel/private/fakemanager.h>

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;
using Hostile::simulatedManager;

namespace
{
const QString part1 = QStringLiteral("/org/brunto/hardel/fakehw/disk/part1");
const QString part2 = QStringLiteral("/org/brunto/hardel/fakehw/disk/part2");
const QString battery = QStringLiteral("/org/brunto/hardel/fakehw/battery");

void unplug(const QString &udi)
{
    QMetaObject::invokeMethod(simulatedManager(), "unplug", Q_ARG(QString, udi));
}

void plug(const QString &udi)
{
    QMetaObject::invokeMethod(simulatedManager(), "plug", Q_ARG(QString, udi));
}
}

class TestHotplugRaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void plugBackWhileRemoving();
    void removeWhileAdding();
    void removeWhileHearingAPropertyChange_data();
    void removeWhileHearingAPropertyChange();
    void removeWhileMounting();
    void removeWhileChargeChanges();
    void removeEverythingWhileHearingOneRemoval();
};

void TestHotplugRaces::initTestCase()
{
    qputenv("HARDEL_FAKEHW", HARDEL_TEST_DATA "/fake-tree.xml");
    QVERIFY(simulatedManager());
    QCOMPARE(Device::allDevices().size(), 6);
}

void TestHotplugRaces::cleanup()
{
    // Every test leaves the whole machine present again.
    disconnect(DeviceNotifier::instance(), nullptr, this, nullptr);
    for (const QString &udi : {part1, part2, battery}) {
        plug(udi);
    }
    QCOMPARE(Device::allDevices().size(), 6);
}

void TestHotplugRaces::plugBackWhileRemoving()
{
    Device kept(part1);
    QStringList heard;
    connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, this, [&](const QString &udi) {
        heard << QStringLiteral("removed ") + udi;
        plug(udi);
    });
    connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, this, [&](const QString &udi) {
        heard << QStringLiteral("added ") + udi + (Device(udi).isValid() ? QStringLiteral(" valid") : QStringLiteral(" invalid"));
    });
    unplug(part1);
    QCOMPARE(heard, (QStringList{QStringLiteral("removed ") + part1, QStringLiteral("added ") + part1 + QStringLiteral(" valid")}));
    QVERIFY(kept.isValid());
    QVERIFY(simulatedManager()->loadedDevice(part1));
    QVERIFY(kept.as<StorageAccess>());
}

void TestHotplugRaces::removeWhileAdding()
{
    unplug(part2);
    Device kept(part2);
    connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, this, [](const QString &udi) { unplug(udi); });
    QSignalSpy removed(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved);
    QVERIFY(removed.isValid());
    plug(part2);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!kept.isValid());
    QVERIFY(!simulatedManager()->loadedDevice(part2));
    QCOMPARE(Device::listFromType(DeviceInterface::StorageAccess).size(), 1);
}

void TestHotplugRaces::removeWhileHearingAPropertyChange_data()
{
    QTest::addColumn<bool>("throughTheTableDevice");

    // The test driver changes the property through the manager's own device, which the unplug
    // destroys, or through a copy of its own, which survives it.
    QTest::addRow("change through the manager's device") << true;
    QTest::addRow("change through a copy") << false;
}

void TestHotplugRaces::removeWhileHearingAPropertyChange()
{
    QFETCH(bool, throughTheTableDevice);

    Device device(part1);
    GenericInterface *generic = device.as<GenericInterface>();
    QVERIFY(generic);
    QPointer<GenericInterface> guard(generic);
    int heard = 0;
    connect(generic, &GenericInterface::propertyChanged, this, [&](const QMap<QString, int> &) {
        ++heard;
        unplug(part1);
    });
    QScopedPointer<QObject> copy(throughTheTableDevice ? nullptr : simulatedManager()->makeDeviceObject(part1));
    FakeDevice *driver = throughTheTableDevice ? simulatedManager()->loadedDevice(part1) : qobject_cast<FakeDevice *>(copy.data());
    QVERIFY(driver);
    QVERIFY(driver->setProperty(QStringLiteral("label"), QStringLiteral("changed")));
    QCOMPARE(heard, 1);
    QVERIFY(!guard);
    QVERIFY(!device.isValid());
    plug(part1);
    // The change was made before the unplug stored the device, so it came back with it.
    QCOMPARE(Device(part1).as<GenericInterface>()->property(QStringLiteral("label")).toString(), QStringLiteral("changed"));
}

void TestHotplugRaces::removeWhileMounting()
{
    Device device(part2);
    StorageAccess *access = device.as<StorageAccess>();
    QVERIFY(access);
    QPointer<StorageAccess> guard(access);
    connect(access, &StorageAccess::accessibilityChanged, this, [](bool, const QString &udi) { unplug(udi); });
    // The mount succeeded; the device went away while announcing it.
    QVERIFY(access->setup());
    QVERIFY(!guard);
    QVERIFY(!device.isValid());
    plug(part2);
    QVERIFY(Device(part2).as<StorageAccess>()->isAccessible());
    QVERIFY(Device(part2).as<StorageAccess>()->teardown());
}

void TestHotplugRaces::removeWhileChargeChanges()
{
    Device device(battery);
    Battery *frontend = device.as<Battery>();
    QVERIFY(frontend);
    connect(frontend, &Battery::chargePercentChanged, this, [](int, const QString &udi) { unplug(udi); });
    // The test driver drives the battery object behind the frontend's, as the tool's shell does;
    // the unplug destroys it while it announces the change.
    QPointer<FakeBattery> control(SimulatedMachine::backendObject<FakeBattery>(frontend));
    QVERIFY(control);
    QVERIFY(QMetaObject::invokeMethod(control.data(), "setChargeLevel", Q_ARG(int, 10)));
    QVERIFY(!device.isValid());
    QVERIFY(!control);
    plug(battery);
    QCOMPARE(Device(battery).as<GenericInterface>()->property(QStringLiteral("currentLevel")).toInt(), 10);
}

void TestHotplugRaces::removeEverythingWhileHearingOneRemoval()
{
    // The first removal removes every other device from inside its own announcement.
    QStringList heard;
    connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, this, [&](const QString &udi) {
        heard << udi;
        for (const QString &other : simulatedManager()->allUdis()) {
            unplug(other);
        }
    });
    const QList<Device> all = Device::allDevices();
    unplug(battery);
    QCOMPARE(heard.size(), 6);
    QCOMPARE(Device::allDevices().size(), 0);
    for (const Device &device : all) {
        QVERIFY(!device.isValid());
    }
    disconnect(DeviceNotifier::instance(), nullptr, this, nullptr);
    for (const Device &device : all) {
        plug(device.udi());
    }
    for (const Device &device : all) {
        QVERIFY(device.isValid());
    }
}

QTEST_GUILESS_MAIN(TestHotplugRaces)
#include "tst_hotplugraces.moc"
