// The simulated device: shared state of copies, change notifications, lock and broken flags,
// identity, icon and emblem rules, its interface factory and the generic interface it offers.

#include "interfacetypes.h"

#include <Hardel/genericinterface.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakedevice_p.h>
#include <Hardel/private/fakegenericinterface.h>

#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QSharedPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

using ChangeMap = QMap<QString, int>;
using TestCommon::allTypeValues;

namespace
{
// Devices here are built straight from a property map, without a manager or a machine file, so
// this name can be given to many devices at once.
const QString udi = QStringLiteral("/org/brunto/hardel/fakehw/device");

}

// The tests keep no members and build their devices afresh. Those with a _data() partner run once
// per row, with the device made from the row's properties.
class TestFakeDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void offeredInterfaces_data();
    void offeredInterfaces();
    void offeredInterfacesInTurns();
    void identity();
    void icon_data();
    void icon();
    void iconsInTurns();
    void emblems_data();
    void emblems();
    void changeCodes();
    void copiesShareState();
    void brokenDevice();
    void lockAndUnlock();
    void slotsByName();
    void interfaceObjects();
    void genericInterface();
};

// Runs before a device has been created by these tests, so the names and the registration have to
// be in place without one.
void TestFakeDevice::initTestCase()
{
    // Class names are compared with their full scope, since look-ups through the meta-object
    // system go by this text.
    QCOMPARE(FakeDevice::Private::staticMetaObject.className(), "Hardel::Backends::Fake::FakeDevice::Private");
    QCOMPARE(FakeDevice::staticMetaObject.className(), "Hardel::Backends::Fake::FakeDevice");
    // Queued deliveries and signal spies look argument types up by name; a change map unknown
    // there could not be recorded.
    QVERIFY(QMetaType::type("QMap<QString,int>") != QMetaType::UnknownType);
}

// The property is a comma-separated text of type names. GenericInterface appears in every row, as
// a device offers it whatever the text says.
void TestFakeDevice::offeredInterfaces_data()
{
    QTest::addColumn<QVariant>("interfaces");
    QTest::addColumn<QList<DeviceInterface::Type>>("offered");

    using T = QList<DeviceInterface::Type>;
    // An empty piece matches every value without a name.
    const T noNames{DeviceInterface::Type(11), DeviceInterface::Type(13), DeviceInterface::Type(15)};
    QTest::addRow("bare comma") << QVariant(QStringLiteral("Block,StorageVolume"))
                                << T{DeviceInterface::GenericInterface, DeviceInterface::Block, DeviceInterface::StorageVolume};
    // The text is cut at the comma alone, leaving " StorageVolume" with its blank, which equals no
    // type name.
    QTest::addRow("blank after comma is part of the name") << QVariant(QStringLiteral("Block, StorageVolume"))
                                                           << T{DeviceInterface::GenericInterface, DeviceInterface::Block};
    // The blanks are tidied before the text is cut: it becomes "Battery ,Camera". The first piece
    // keeps one blank at its end and matches nothing, the second matches Camera.
    QTest::addRow("outer blanks are removed, inner runs kept as one")
        << QVariant(QStringLiteral("  Battery\t\n,Camera  ")) << T{DeviceInterface::GenericInterface, DeviceInterface::Camera};
    QTest::addRow("absent") << QVariant() << T{DeviceInterface::GenericInterface} + noNames;
    QTest::addRow("empty") << QVariant(QString()) << T{DeviceInterface::GenericInterface} + noNames;
    // Cutting "Processor," gives "Processor" and an empty piece, so the named type and the
    // nameless ones are both offered.
    QTest::addRow("trailing comma") << QVariant(QStringLiteral("Processor,"))
                                    << T{DeviceInterface::GenericInterface, DeviceInterface::Processor} + noNames;
    QTest::addRow("letter case counts") << QVariant(QStringLiteral("battery,BLOCK")) << T{DeviceInterface::GenericInterface};
    QTest::addRow("Unknown and Last are names too")
        << QVariant(QStringLiteral("Unknown,Last")) << T{DeviceInterface::Unknown, DeviceInterface::GenericInterface, DeviceInterface::Last};
}

void TestFakeDevice::offeredInterfaces()
{
    QFETCH(QVariant, interfaces);
    QFETCH(QList<DeviceInterface::Type>, offered);

    QMap<QString, QVariant> properties{{QStringLiteral("name"), QStringLiteral("x")}};
    // An invalid variant in the row means that the key is left out altogether, which is a
    // different case from an empty text.
    if (interfaces.isValid()) {
        properties.insert(QStringLiteral("interfaces"), interfaces);
    }
    FakeDevice device(udi, properties);
    for (DeviceInterface::Type type : allTypeValues()) {
        // Comparing the two answers for the whole range of types also catches one that is offered
        // without being listed.
        QVERIFY2(device.offersInterface(type) == offered.contains(type), qPrintable(QString::number(type)));
    }
}

// The devices differ in their text, so an answer kept for one text and given for another shows up
// as a wrong type.
void TestFakeDevice::offeredInterfacesInTurns()
{
    // Answers are kept for the texts asked last: devices of more kinds than are kept, each made
    // before any is asked and asked in turns, still answer their own text.
    using T = QList<DeviceInterface::Type>;
    const T pool{DeviceInterface::Processor, DeviceInterface::Block, DeviceInterface::StorageAccess,
                 DeviceInterface::StorageVolume, DeviceInterface::Camera, DeviceInterface::Battery};
    QList<QSharedPointer<FakeDevice>> devices;
    QList<T> offered;
    // Each bit of the mask stands for one entry of the pool. Steps of 3 from 1 to 61 give 21
    // different combinations: mask 1 is Processor alone, mask 7 is Processor, Block and
    // StorageAccess.
    for (int mask = 1; mask < (1 << pool.size()); mask += 3) {
        QStringList names;
        T types{DeviceInterface::GenericInterface};
        for (int bit = 0; bit < pool.size(); ++bit) {
            if (mask & (1 << bit)) {
                names << DeviceInterface::typeToString(pool.at(bit));
                types << pool.at(bit);
            }
        }
        devices << QSharedPointer<FakeDevice>::create(udi + QString::number(mask),
                                                      QMap<QString, QVariant>{{QStringLiteral("interfaces"), names.join(QLatin1Char(','))}});
        offered << types;
    }
    // Guards the test itself: with a smaller pool or a wider step, the devices could become too
    // few to push older answers out.
    QVERIFY(devices.size() > 16);
    // The second round comes back to texts whose answers may have been replaced since, so they
    // have to be worked out again correctly.
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < devices.size(); ++n) {
            for (DeviceInterface::Type type : allTypeValues()) {
                QVERIFY2(devices.at(n)->offersInterface(type) == offered.at(n).contains(type),
                         qPrintable(QStringLiteral("device %1, type %2").arg(n).arg(type)));
            }
        }
    }
}

// The name property supplies product, description and display name together, while vendor and
// parent have keys of their own.
void TestFakeDevice::identity()
{
    FakeDevice device(udi, {{QStringLiteral("name"), QStringLiteral("Disk")},
                            {QStringLiteral("vendor"), QStringLiteral("Acme")},
                            {QStringLiteral("parent"), QStringLiteral("/org/brunto/hardel/fakehw/computer")}});
    QCOMPARE(device.udi(), udi);
    QCOMPARE(device.vendor(), QStringLiteral("Acme"));
    QCOMPARE(device.product(), QStringLiteral("Disk"));
    QCOMPARE(device.description(), QStringLiteral("Disk"));
    QCOMPARE(device.displayName(), QStringLiteral("Disk"));
    QCOMPARE(device.parentUdi(), QStringLiteral("/org/brunto/hardel/fakehw/computer"));
    // The parent UDI is just a text from the properties; it does not give the object a QObject
    // parent, and so no owner.
    QCOMPARE(device.parent(), nullptr);

    // Missing keys give empty strings from the named getters and an invalid variant from
    // property(). An empty UDI is accepted as well.
    FakeDevice bare(QString(), {{QStringLiteral("x"), QStringLiteral("y")}});
    QVERIFY(bare.udi().isEmpty());
    QVERIFY(bare.vendor().isEmpty());
    QVERIFY(bare.product().isEmpty());
    QVERIFY(bare.parentUdi().isEmpty());
    QVERIFY(!bare.property(QStringLiteral("missing")).isValid());
}

// The rows fix the order in which the rules are tried. Where several interfaces compete, the
// winner stands last in the text, so taking the first name found would fail. Media player goes
// before camera, camera before processor, processor before storage drive and storage drive before
// block.
void TestFakeDevice::icon_data()
{
    QTest::addColumn<QString>("interfaces");
    QTest::addColumn<bool>("hasParent");
    QTest::addColumn<QString>("icon");

    // A device without a parent gets the "system" icon before its interfaces are looked at.
    QTest::addRow("no parent wins over everything") << "OpticalDrive,Processor" << false << "system";
    QTest::addRow("optical drive before storage drive") << "Block,StorageDrive,OpticalDrive" << true << "cdrom-unmount";
    QTest::addRow("media player before camera") << "Camera,PortableMediaPlayer" << true << "ipod-unmount";
    QTest::addRow("camera before processor") << "Processor,Camera" << true << "camera-unmount";
    QTest::addRow("processor before storage drive") << "StorageDrive,Processor" << true << "cpu";
    QTest::addRow("storage drive before block") << "Block,StorageDrive" << true << "hdd-unmount";
    QTest::addRow("block") << "Block,StorageVolume" << true << "blockdevice";
    // The fallback for a device with a parent whose interfaces have no icon rule.
    QTest::addRow("anything else") << "Battery" << true << "hwinfo";
}

void TestFakeDevice::icon()
{
    QFETCH(QString, interfaces);
    QFETCH(bool, hasParent);
    QFETCH(QString, icon);

    QMap<QString, QVariant> properties{{QStringLiteral("interfaces"), interfaces}};
    // Having a parent means having the property; the device it names does not exist in this test.
    if (hasParent) {
        properties.insert(QStringLiteral("parent"), QStringLiteral("/org/brunto/hardel/fakehw/computer"));
    }
    FakeDevice device(udi, properties);
    QCOMPARE(device.icon(), icon);
}

// Ten texts, each used twice, make 20 devices. Different texts may share an icon, as the two block
// kinds do.
void TestFakeDevice::iconsInTurns()
{
    // Icons are kept for the interface texts asked last: devices of more kinds than are kept,
    // each text with and without a parent, asked in turns, still get their own icon.
    const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("OpticalDrive,StorageDrive,Block"), QStringLiteral("cdrom-unmount")},
        {QStringLiteral("PortableMediaPlayer"), QStringLiteral("ipod-unmount")},
        {QStringLiteral("Camera"), QStringLiteral("camera-unmount")},
        {QStringLiteral("Processor"), QStringLiteral("cpu")},
        {QStringLiteral("StorageDrive,Block"), QStringLiteral("hdd-unmount")},
        {QStringLiteral("Block,StorageVolume"), QStringLiteral("blockdevice")},
        {QStringLiteral("Block"), QStringLiteral("blockdevice")},
        {QStringLiteral("Battery"), QStringLiteral("hwinfo")},
        {QStringLiteral("StorageAccess"), QStringLiteral("hwinfo")},
        {QString(), QStringLiteral("hwinfo")},
    };
    QList<QSharedPointer<FakeDevice>> devices;
    QStringList icons;
    for (const auto &kind : kinds) {
        // The two devices of a pair have the same interface text but need different icons. Device
        // 0 expects "cdrom-unmount" and device 1 "system", so an icon kept by text alone, without
        // regard to the parent, would be caught.
        for (const bool hasParent : {true, false}) {
            QMap<QString, QVariant> properties{{QStringLiteral("interfaces"), kind.first}};
            if (hasParent) {
                properties.insert(QStringLiteral("parent"), QStringLiteral("/org/brunto/hardel/fakehw/computer"));
            }
            devices << QSharedPointer<FakeDevice>::create(udi + QString::number(devices.size()), properties);
            icons << (hasParent ? kind.second : QStringLiteral("system"));
        }
    }
    // Going round again asks for icons that other texts may have displaced in between.
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < devices.size(); ++n) {
            QCOMPARE(devices.at(n)->icon(), icons.at(n));
        }
    }
}

// The emblem depends on two things: StorageAccess has to be offered, and isMounted is read as a
// bool. Text follows the rule of QVariant, where an empty text, "0" and "false" in any letter case
// are false and other text is true.
void TestFakeDevice::emblems_data()
{
    QTest::addColumn<QString>("interfaces");
    QTest::addColumn<QVariant>("isMounted");
    QTest::addColumn<QStringList>("emblems");

    const QStringList mounted{QStringLiteral("emblem-mounted")};
    const QStringList unmounted{QStringLiteral("emblem-unmounted")};
    QTest::addRow("mounted") << "Block,StorageAccess" << QVariant(QStringLiteral("true")) << mounted;
    QTest::addRow("any other text counts as true") << "StorageAccess" << QVariant(QStringLiteral("yes")) << mounted;
    QTest::addRow("false in capitals") << "StorageAccess" << QVariant(QStringLiteral("FALSE")) << unmounted;
    QTest::addRow("zero") << "StorageAccess" << QVariant(QStringLiteral("0")) << unmounted;
    // A missing property reads as false, so the volume counts as unmounted and still gets an
    // emblem.
    QTest::addRow("absent") << "StorageAccess" << QVariant() << unmounted;
    QTest::addRow("a stored bool") << "StorageAccess" << QVariant(true) << mounted;
    // Without StorageAccess the list is empty, even though isMounted says true.
    QTest::addRow("no storage access") << "Block,StorageVolume" << QVariant(QStringLiteral("true")) << QStringList();
}

void TestFakeDevice::emblems()
{
    QFETCH(QString, interfaces);
    QFETCH(QVariant, isMounted);
    QFETCH(QStringList, emblems);

    QMap<QString, QVariant> properties{{QStringLiteral("interfaces"), interfaces}};
    // Leaves the key out for the absent row, so that the default is tested and not a stored
    // invalid value.
    if (isMounted.isValid()) {
        properties.insert(QStringLiteral("isMounted"), isMounted);
    }
    FakeDevice device(udi, properties);
    QCOMPARE(device.emblems(), emblems);
}

// Follows one key through its life and compares the recorded codes at the end. Seven attempts lead
// to five notifications when the failed removal and the final existence check are left aside from
// the writes.
void TestFakeDevice::changeCodes()
{
    FakeDevice device(udi, {{QStringLiteral("name"), QStringLiteral("x")}});
    QSignalSpy spy(&device, &FakeDevice::propertyChanged);
    QVERIFY(spy.isValid());
    const QString key = QStringLiteral("label");

    // Every receiver already reads the new state.
    QVariant seen;
    // Reads the property from inside the signal, which shows that the map is updated before the
    // receivers are told.
    connect(&device, &FakeDevice::propertyChanged, this, [&] { seen = device.property(key); });

    QVERIFY(device.setProperty(key, QStringLiteral("one")));
    QCOMPARE(seen, QVariant(QStringLiteral("one")));
    // Storing an equal value is still announced as modified; receivers cannot take the signal as
    // proof of a different value.
    QVERIFY(device.setProperty(key, QStringLiteral("one")));
    // The new value replaces the text together with its type, and nothing is converted to the old
    // one.
    QVERIFY(device.setProperty(key, 7));
    QCOMPARE(device.property(key).userType(), int(QMetaType::Int));
    QVERIFY(device.removeProperty(key));
    QVERIFY(!seen.isValid());
    // Removing a missing key returns false and must not add to the recorded signals.
    QVERIFY(!device.removeProperty(key));
    // An invalid value is stored like another one. The key then exists although property() returns
    // an invalid variant, so propertyExists() is the way to tell this from a missing key. As the
    // key was removed before, the code is PropertyAdded.
    QVERIFY(device.setProperty(key, QVariant()));
    QVERIFY(device.propertyExists(key));

    const QList<ChangeMap> expected = {
        {{key, GenericInterface::PropertyAdded}},    {{key, GenericInterface::PropertyModified}},
        {{key, GenericInterface::PropertyModified}}, {{key, GenericInterface::PropertyRemoved}},
        {{key, GenericInterface::PropertyAdded}},
    };
    // The count comes first, so that the loop below does not index past the recorded signals.
    QCOMPARE(spy.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(spy.at(i).at(0).value<ChangeMap>(), expected.at(i));
    }
}

// A copy is a second handle on the same simulated hardware, with its own QObject identity and its
// own connections.
void TestFakeDevice::copiesShareState()
{
    auto *original = new FakeDevice(udi, {{QStringLiteral("name"), QStringLiteral("x")}});
    FakeDevice copy(*original);
    QCOMPARE(copy.parent(), nullptr);
    QSignalSpy originalSpy(original, &FakeDevice::propertyChanged);
    QSignalSpy copySpy(&copy, &FakeDevice::propertyChanged);
    QSignalSpy conditionSpy(&copy, &FakeDevice::conditionRaised);
    QVERIFY(originalSpy.isValid() && copySpy.isValid() && conditionSpy.isValid());

    // One write through the copy is seen by both objects and announced once by each of them.
    QVERIFY(copy.setProperty(QStringLiteral("vendor"), QStringLiteral("Acme")));
    QCOMPARE(original->vendor(), QStringLiteral("Acme"));
    QCOMPARE(originalSpy.count(), 1);
    QCOMPARE(copySpy.count(), 1);

    QVERIFY(original->lock(QStringLiteral("mine")));
    QVERIFY(copy.isLocked());
    QCOMPARE(copy.lockReason(), QStringLiteral("mine"));
    original->setBroken(true);
    QVERIFY(copy.isBroken());

    // Raised on a device that is broken at this point, and received through the other copy.
    original->raiseCondition(QStringLiteral("overheat"), QStringLiteral("fan"));
    QCOMPARE(conditionSpy.count(), 1);
    QCOMPARE(conditionSpy.at(0), (QVariantList{QStringLiteral("overheat"), QStringLiteral("fan")}));

    // The state lives as long as any sharer; a receiver may even drop the last other one.
    delete original;
    // The broken flag set through the deleted original still holds in the shared state. Without
    // clearing it the write below would be refused.
    copy.setBroken(false);
    QVERIFY(copy.setProperty(QStringLiteral("vendor"), QStringLiteral("Other")));
    QCOMPARE(copy.vendor(), QStringLiteral("Other"));
    // One signal from the first vendor change and one from this write; setting or clearing the
    // broken flag adds none.
    QCOMPARE(copySpy.count(), 2);

    // A receiver may delete the very device that announces the change, even its last sharer.
    auto *victim = new FakeDevice(udi, {{QStringLiteral("name"), QStringLiteral("x")}});
    QPointer<FakeDevice> victimGuard(victim);
    // The object is destroyed while its own setProperty() is still running. The call must
    // therefore take its result and whatever else it needs from something that outlives the device
    // once the signal is out.
    connect(victim, &FakeDevice::propertyChanged, this, [victim] { delete victim; });
    // The result is still true after the deletion, and the guard below proves that the object
    // really went.
    QVERIFY(victim->setProperty(QStringLiteral("vendor"), QStringLiteral("Third")));
    QVERIFY(!victimGuard);
}

// Broken refuses changes of properties and of the lock, while reading goes on working and the old
// state stays as it was.
void TestFakeDevice::brokenDevice()
{
    FakeDevice device(udi, {{QStringLiteral("name"), QStringLiteral("x")}});
    QSignalSpy changes(&device, &FakeDevice::propertyChanged);
    QSignalSpy conditions(&device, &FakeDevice::conditionRaised);
    QVERIFY(changes.isValid() && conditions.isValid());

    // Locked before it is broken, so the refused unlock() below can be put down to the broken flag
    // and not to a missing lock.
    QVERIFY(device.lock(QStringLiteral("held")));
    device.setBroken(true);
    QVERIFY(device.isBroken());
    // An existing key, a new key and a removal are tried separately, since they end in different
    // kinds of change. None may leave a trace or a signal.
    QVERIFY(!device.setProperty(QStringLiteral("name"), QStringLiteral("y")));
    QVERIFY(!device.setProperty(QStringLiteral("new"), QStringLiteral("y")));
    QVERIFY(!device.removeProperty(QStringLiteral("name")));
    QVERIFY(!device.unlock());
    QVERIFY(!device.lock(QStringLiteral("again")));
    QCOMPARE(device.property(QStringLiteral("name")).toString(), QStringLiteral("x"));
    QVERIFY(!device.propertyExists(QStringLiteral("new")));
    QVERIFY(device.isLocked());
    QCOMPARE(device.lockReason(), QStringLiteral("held"));
    QCOMPARE(changes.count(), 0);

    // Conditions are reports from the hardware and not changes of its state, so a broken device
    // can still raise them.
    device.raiseCondition(QStringLiteral("c"), QStringLiteral("r"));
    QCOMPARE(conditions.count(), 1);

    // Clearing the flag brings the device back with its lock intact, which is why unlock()
    // succeeds now.
    device.setBroken(false);
    QVERIFY(device.unlock());
    QVERIFY(device.setProperty(QStringLiteral("name"), QStringLiteral("y")));
    QCOMPARE(changes.count(), 1);
}

// The lock has a single holder and does not count: a second lock() is refused and keeps the first
// reason, and one unlock() frees the device.
void TestFakeDevice::lockAndUnlock()
{
    FakeDevice device(udi, {{QStringLiteral("name"), QStringLiteral("x")}});
    QVERIFY(!device.isLocked());
    QVERIFY(!device.unlock());
    QVERIFY(device.lock(QStringLiteral("first")));
    QVERIFY(!device.lock(QStringLiteral("second")));
    QCOMPARE(device.lockReason(), QStringLiteral("first"));
    // The lock guards nothing else.
    QVERIFY(device.setProperty(QStringLiteral("name"), QStringLiteral("y")));
    QVERIFY(device.unlock());
    QVERIFY(device.lockReason().isEmpty());
    QVERIFY(!device.isLocked());
    QVERIFY(!device.unlock());
    // An empty reason is a valid lock. The locked state is kept apart from the reason, so an empty
    // lockReason() does not mean that the device is free.
    QVERIFY(device.lock(QString()));
    QVERIFY(device.isLocked());
}

void TestFakeDevice::slotsByName()
{
    // Test drivers reach the run-time controls through the meta-object system.
    FakeDevice device(udi, {{QStringLiteral("name"), QStringLiteral("x")}});
    bool ok = false;
    // Two results are involved: invokeMethod() tells whether a slot with this name and these
    // argument types was found, and ok receives what the slot itself returned.
    QVERIFY(QMetaObject::invokeMethod(&device, "setProperty", Q_RETURN_ARG(bool, ok), Q_ARG(QString, QStringLiteral("k")),
                                      Q_ARG(QVariant, QVariant(5))));
    QVERIFY(ok);
    QCOMPARE(device.property(QStringLiteral("k")), QVariant(5));
    QVERIFY(QMetaObject::invokeMethod(&device, "lock", Q_RETURN_ARG(bool, ok), Q_ARG(QString, QStringLiteral("r"))));
    QVERIFY(ok);
    QVERIFY(QMetaObject::invokeMethod(&device, "setBroken", Q_ARG(bool, true)));
    QVERIFY(device.isBroken());
    QString vendor;
    // Getters can be called by name too, and this one still answers on a device that has just been
    // broken.
    QVERIFY(QMetaObject::invokeMethod(&device, "product", Q_RETURN_ARG(QString, vendor)));
    QCOMPARE(vendor, QStringLiteral("x"));
}

// Covers what the factory returns and who owns it.
void TestFakeDevice::interfaceObjects()
{
    // Declared outside the inner block, so it can be checked after the device has been destroyed.
    QPointer<QObject> generic;
    {
        FakeDevice device(udi, {{QStringLiteral("interfaces"), QStringLiteral("Block")}});
        // The type exists but is not in the device's text, so the factory returns null. Callers
        // have to test the result.
        QCOMPARE(device.makeInterfaceObject(DeviceInterface::Battery), nullptr);
        QCOMPARE(device.makeInterfaceObject(DeviceInterface::Unknown), nullptr);
        QCOMPARE(device.makeInterfaceObject(DeviceInterface::Type(11)), nullptr); // offered, but no class

        generic = device.makeInterfaceObject(DeviceInterface::GenericInterface);
        // A second request gives a new object and not the one handed out before.
        QObject *second = device.makeInterfaceObject(DeviceInterface::GenericInterface);
        QVERIFY(generic && second);
        QVERIFY(generic != second);
        // The device is the QObject parent, which ties the lifetime of the object to it.
        QCOMPARE(generic->parent(), &device);
        QVERIFY(generic->qt_metacast("org.brunto.Hardel.Ifaces.GenericInterface/0.1"));
        // The caller may delete an object; the rest go with the device.
        delete second;
    }
    QVERIFY(!generic);
}

void TestFakeDevice::genericInterface()
{
    FakeDevice device(udi, {{QStringLiteral("name"), QStringLiteral("x")}});
    // Declared after the device, so it is destroyed first and the device no longer finds it among
    // its children.
    QScopedPointer<QObject> object(device.makeInterfaceObject(DeviceInterface::GenericInterface));
    auto *generic = qobject_cast<FakeGenericInterface *>(object.data());
    QVERIFY(generic);

    QCOMPARE(generic->metaObject()->className(), "Hardel::Backends::Fake::FakeGenericInterface");
    // The contract is a separate base class, and its address may differ from that of the object.
    // The look-ups by name have to return this adjusted pointer, so it is compared as well as
    // tested for null.
    auto *contract = static_cast<Ifaces::GenericInterface *>(generic);
    for (const char *name : {"Hardel::Ifaces::GenericInterface", "org.brunto.Hardel.Ifaces.GenericInterface/0.1"}) {
        QCOMPARE(generic->qt_metacast(name), static_cast<void *>(contract));
    }
    for (const char *name : {"Hardel::Backends::Fake::FakeDeviceInterface", "Hardel::Ifaces::DeviceInterface",
                             "org.brunto.Hardel.Ifaces.DeviceInterface/0.1"}) {
        QVERIFY2(generic->qt_metacast(name), name);
    }
    // Asking for the interface of another kind of device has to give null, or casts to the wrong
    // contract would succeed.
    QCOMPARE(generic->qt_metacast("org.brunto.Hardel.Ifaces.Battery/0.3"), nullptr);

    QCOMPARE(contract->property(QStringLiteral("name")), QVariant(QStringLiteral("x")));
    QVERIFY(!contract->property(QStringLiteral("missing")).isValid());
    QVERIFY(contract->propertyExists(QStringLiteral("name")));
    QVERIFY(!contract->propertyExists(QStringLiteral("missing")));
    QCOMPARE(contract->allProperties(), device.allProperties());

    // Changes made through another copy are relayed once.
    FakeDevice copy(device);
    // The signals are found by their text at run time, so the check for valid spies below catches
    // one that is missing or declared differently.
    QSignalSpy changes(generic, SIGNAL(propertyChanged(QMap<QString,int>)));
    QSignalSpy conditions(generic, SIGNAL(conditionRaised(QString,QString)));
    QVERIFY(changes.isValid() && conditions.isValid());
    QVERIFY(copy.removeProperty(QStringLiteral("name")));
    copy.raiseCondition(QStringLiteral("c"), QStringLiteral("r"));
    // Exactly one: a relay that was connected twice, or to both copies, would give more.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<ChangeMap>(), (ChangeMap{{QStringLiteral("name"), GenericInterface::PropertyRemoved}}));
    QCOMPARE(conditions.count(), 1);
    QCOMPARE(conditions.at(0), (QVariantList{QStringLiteral("c"), QStringLiteral("r")}));
}

QTEST_GUILESS_MAIN(TestFakeDevice)
#include "tst_fakedevice.moc"
