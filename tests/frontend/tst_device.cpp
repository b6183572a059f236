// Device handles and the thread's registry against a small simulated machine: identity, shared
// records, hot-plug seen through DeviceNotifier, and the lifetime of records, backend objects
// and typed interfaces.

#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/GenericInterface>
#include <Hardel/Ifaces/device.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakegenericinterface.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/SimulatedMachine>

#include "messagecapture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
#include <memory>

// Qt's hook table for object tracking tools.
QT_BEGIN_NAMESPACE
extern Q_CORE_EXPORT quintptr qtHookData[];
QT_END_NAMESPACE

using namespace Hardel;

using ChangeMap = QMap<QString, int>;

namespace
{
// Joins without adding a separator, so the tail brings its own slash: "/cpu" gives
// "/org/brunto/hardel/fakehw/cpu".
QString fakeUdi(const char *tail)
{
    return QStringLiteral("/org/brunto/hardel/fakehw") + QLatin1String(tail);
}

// Warnings and worse that reach the log; nothing in these tests may produce one.
std::unique_ptr<TestCommon::MessageCapture> loggedProblems;

// The simulated manager of this thread, reached the way test drivers reach it.
QObject *fakeManager()
{
    return SimulatedMachine().manager();
}

// The slot is called by name because fakeManager() hands out a plain QObject. Within one thread
// the call is direct, so the frontend has dealt with the removal when this returns. A failing
// QVERIFY leaves only this helper; the calling test is marked as failed but goes on.
void unplug(const QString &udi)
{
    QVERIFY(QMetaObject::invokeMethod(fakeManager(), "unplug", Q_ARG(QString, udi)));
}

// The counterpart of unplug(). The simulated machine is shared by the whole run, so a test that
// unplugs a device has to plug it back for those that follow.
void plug(const QString &udi)
{
    QVERIFY(QMetaObject::invokeMethod(fakeManager(), "plug", Q_ARG(QString, udi)));
}

// The record that every handle for the UDI shares; only asked while a handle holds it.
// The QObjects made while @p run runs, counted through the hook that Qt's constructor calls for
// object tracking tools (slot 3 of its hook table, declared in its private qhooks_p.h).
int objectsMade(const std::function<void()> &run)
{
    // Static because the hook is a plain function pointer and its lambda can capture nothing. For
    // the same reason calls must not be nested: an inner call would reset the count of the outer
    // one.
    static int count = 0;
    static quintptr previous = 0;
    count = 0;
    previous = qtHookData[3];
    // The unary plus turns the lambda into a function pointer, which the cast to the table's
    // integer type needs.
    qtHookData[3] = reinterpret_cast<quintptr>(+[](QObject *object) {
        ++count;
        // Passes the object on to a hook that was installed before, so that a tracking tool keeps
        // working during the count.
        if (previous) {
            reinterpret_cast<void (*)(QObject *)>(previous)(object);
        }
    });
    run();
    // Also reached when a check inside the passed function fails, since QVERIFY there returns from
    // that function alone.
    qtHookData[3] = previous;
    return count;
}

// Looks the record up in this thread's registry by UDI and does not read it out of the handle.
// repeatedListing() uses this to check that the registry and the handle name the same record.
DevicePrivate *recordOf(const Device &device)
{
    return DeviceManagerPrivate::instance()->recordForUdi(device.udi());
}

// Delivers pending deleteLater() requests of all objects at once. The tests mostly run without an
// event loop, so such objects stay until this is called, which lets a test look at the state
// before and after.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}

// Receives change maps through a queued connection made by signature text.
class ChangeReceiver : public QObject
{
    Q_OBJECT
public:
    QList<ChangeMap> received;
public Q_SLOTS:
    // Written with the full map type because a connection by signature compares text, and the
    // ChangeMap alias would not match the signal.
    void onChanges(const QMap<QString, int> &changes) { received.append(changes); }
};

// The tests share one registry and one simulated machine and run in the order of their
// declaration. Interfaces stay cached from one test to the next, so the order matters in places,
// such as the battery in backendObjectLifetime().
class TestDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void invalidHandles_data();
    void invalidHandles();
    void identity_data();
    void identity();
    void allDevices();
    void repeatedListing_data();
    void repeatedListing();
    void handlesShareOneRecord();
    void hotPlug();
    void listedRecordFollowsHotPlug_data();
    void listedRecordFollowsHotPlug();
    void listedRecordsAnswerWithoutObjects();
    void backendObjectLifetime();
    void interfacesThroughTemporaryHandle();
    void pendingDeletionRevived();
    void genericInterface();
    void capabilityObjectDestroyed();
};

void TestDevice::initTestCase()
{
    qputenv("HARDEL_FAKEHW", HARDEL_TEST_DATA "/fake-tree.xml");
    // Installed before the first frontend call, so that messages from loading the simulated
    // machine are captured too.
    loggedProblems.reset(new TestCommon::MessageCapture);
    QVERIFY(fakeManager());
    // The notifier that applications see is the registry object itself. hotPlug() relies on this
    // when it calls the registry's slots by name on the notifier.
    QCOMPARE(DeviceNotifier::instance()->metaObject()->className(), "Hardel::DeviceManagerPrivate");
}

void TestDevice::cleanup()
{
    // Comes before the messages are taken, so that a warning from a late deletion still counts
    // against the test that caused it, and no doomed record is left for the next test.
    flushDeferredDeletes();
    const QStringList problems = loggedProblems->take();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestDevice::invalidHandles_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addRow("empty udi") << QString();
    QTest::addRow("udi the simulated machine lacks") << fakeUdi("/nothing");
    QTest::addRow("udi of no backend") << QStringLiteral("/elsewhere/disk");
    // The same path in lower case is a valid device, as identity_data() shows, so only the letter
    // case makes this one invalid.
    QTest::addRow("prefix in other letter case") << QStringLiteral("/ORG/brunto/hardel/fakehw/computer");
}

void TestDevice::invalidHandles()
{
    QFETCH(QString, udi);

    const Device device(udi);
    QVERIFY(!device.isValid());
    // A handle keeps the UDI it was made with even if there is no such device; being invalid does
    // not empty it.
    QCOMPARE(device.udi(), udi);
    QVERIFY(device.parentUdi().isEmpty());
    // The parent of an invalid handle is again a handle, with an empty UDI, so calls can be
    // chained without a check in between.
    QVERIFY(!device.parent().isValid());
    QVERIFY(device.parent().udi().isEmpty());
    QVERIFY(device.vendor().isEmpty());
    QVERIFY(device.product().isEmpty());
    QVERIFY(device.icon().isEmpty());
    QVERIFY(device.emblems().isEmpty());
    QVERIFY(device.displayName().isEmpty());
    QVERIFY(device.description().isEmpty());
    QVERIFY(!device.isDeviceInterface(DeviceInterface::GenericInterface));
    QVERIFY(!device.is<GenericInterface>());
    QCOMPARE(device.asDeviceInterface(DeviceInterface::GenericInterface), nullptr);
    QCOMPARE(device.as<GenericInterface>(), nullptr);

    QVERIFY(!Device().isValid());
    QVERIFY(Device().udi().isEmpty());
}

void TestDevice::identity_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("parentUdi");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("emblems");

    // The root has no parent: an empty parent UDI here makes identity() expect an invalid parent
    // handle.
    QTest::addRow("root") << fakeUdi("/computer") << QString() << "Brunto" << "Computer" << "system" << QStringList();
    QTest::addRow("disk") << fakeUdi("/disk") << fakeUdi("/computer") << "Acme" << "Disk" << "hdd-unmount" << QStringList();
    // The two volumes differ in their mount state, which shows in the emblem alone; the icon is
    // the same for both.
    QTest::addRow("mounted volume") << fakeUdi("/disk/part1") << fakeUdi("/disk") << QString() << "System" << "blockdevice"
                                    << QStringList{QStringLiteral("emblem-mounted")};
    QTest::addRow("unmounted volume") << fakeUdi("/disk/part2") << fakeUdi("/disk") << QString() << "Data"
                                      << "blockdevice" << QStringList{QStringLiteral("emblem-unmounted")};
    QTest::addRow("processor") << fakeUdi("/cpu") << fakeUdi("/computer") << QString() << "CPU" << "cpu" << QStringList();
}

void TestDevice::identity()
{
    QFETCH(QString, udi);
    QFETCH(QString, parentUdi);
    QFETCH(QString, vendor);
    QFETCH(QString, product);
    QFETCH(QString, icon);
    QFETCH(QStringList, emblems);

    const Device device(udi);
    QVERIFY(device.isValid());
    QCOMPARE(device.udi(), udi);
    QCOMPARE(device.parentUdi(), parentUdi);
    QCOMPARE(device.parent().udi(), parentUdi);
    QCOMPARE(device.parent().isValid(), !parentUdi.isEmpty());
    QCOMPARE(device.vendor(), vendor);
    QCOMPARE(device.product(), product);
    // For the devices of this machine the description and the display name are both just the
    // product, so they need no columns of their own.
    QCOMPARE(device.description(), product);
    QCOMPARE(device.displayName(), product);
    QCOMPARE(device.icon(), icon);
    QCOMPARE(device.emblems(), emblems);
    QVERIFY(device.isDeviceInterface(DeviceInterface::GenericInterface));
    // Unknown is a value of the type enumeration but no capability, so even a valid device must
    // deny it.
    QVERIFY(!device.isDeviceInterface(DeviceInterface::Unknown));
}

void TestDevice::allDevices()
{
    QStringList udis;
    const QList<Device> devices = Device::allDevices();
    for (const Device &device : devices) {
        QVERIFY(device.isValid());
        udis.append(device.udi());
    }
    // The comparison includes the order, which is that of the UDIs: "/battery" comes first and a
    // disk stands directly before its partitions.
    const QStringList expected = {fakeUdi("/battery"), fakeUdi("/computer"), fakeUdi("/cpu"),
                                  fakeUdi("/disk"),    fakeUdi("/disk/part1"), fakeUdi("/disk/part2")};
    QCOMPARE(udis, expected);
}

void TestDevice::repeatedListing_data()
{
    QTest::addColumn<QString>("between"); // what happens between the two listings

    QTest::newRow("the first list held") << QStringLiteral("hold");
    QTest::newRow("the first list dropped") << QStringLiteral("drop");
    QTest::newRow("one handle of the first list dropped") << QStringLiteral("drop one");
    QTest::newRow("a device unplugged") << QStringLiteral("unplug");
    QTest::newRow("a device unplugged and plugged back") << QStringLiteral("replug");
}

void TestDevice::repeatedListing()
{
    // A listing finds the records of the previous one again: each handle must still share the
    // one live record of its device, whatever became of the previous list meanwhile.
    QFETCH(QString, between);
    const QString unplugged = fakeUdi("/disk/part2");
    QStringList expected = {fakeUdi("/battery"), fakeUdi("/computer"), fakeUdi("/cpu"),
                            fakeUdi("/disk"),    fakeUdi("/disk/part1"), unplugged};
    // Held through a pointer so that the rows can drop the list at a chosen moment, before the
    // second listing is made.
    auto first = std::make_unique<QList<Device>>(Device::allDevices());
    QList<Device> kept;
    if (between == QLatin1String("drop")) {
        first.reset();
    } else if (between == QLatin1String("drop one")) {
        kept = *first;
        // Index 2 is "/cpu" in the expected order. Its handle goes while copies of the other five
        // keep their records, so the second listing meets both kinds.
        kept.removeAt(2);
        first.reset();
    } else if (between == QLatin1String("unplug") || between == QLatin1String("replug")) {
        // The first list is still held here, so the record of the unplugged device outlives the
        // device and must not turn up in the new listing.
        unplug(unplugged);
        if (between == QLatin1String("replug")) {
            plug(unplugged);
        } else {
            expected.removeAll(unplugged);
        }
    }

    const QList<Device> second = Device::allDevices();
    QStringList udis;
    for (const Device &device : second) {
        udis.append(device.udi());
        QVERIFY(device.isValid());
        // Compares the record inside the handle with the one the registry finds. Two records for
        // one device would otherwise go unnoticed, as both would answer alike.
        QCOMPARE(DeviceManagerPrivate::recordHeldBy(device), recordOf(device));
        QCOMPARE(recordOf(device)->udi(), device.udi());
    }
    QCOMPARE(udis, expected);
    if (between == QLatin1String("unplug")) {
        // Done after the comparison, so that the next row starts with all six devices again.
        plug(unplugged);
    }
}

void TestDevice::handlesShareOneRecord()
{
    const QString udi = fakeUdi("/disk");
    Device first(udi);
    Device second(udi);
    GenericInterface *iface = first.as<GenericInterface>();
    QVERIFY(iface);
    // The interface belongs to the shared record and not to the handle, so two handles made
    // separately return the same pointer. The next two lines check the const and the non-const
    // overload.
    QCOMPARE(second.as<GenericInterface>(), iface);
    QCOMPARE(static_cast<const Device &>(second).asDeviceInterface(DeviceInterface::GenericInterface), iface);
    QCOMPARE(second.asDeviceInterface(DeviceInterface::GenericInterface), iface);
    // Without a QObject parent, the lifetime of the interface rests on the record's cache alone.
    QCOMPARE(iface->parent(), nullptr);

    Device other(fakeUdi("/cpu"));
    // Assignment makes the handle let go of "/cpu" and share the record of "/disk", including the
    // interface already cached there.
    other = first;
    QCOMPARE(other.udi(), udi);
    QCOMPARE(other.as<GenericInterface>(), iface);
    // Assigning a handle to itself must not release the record it holds.
    other = other;
    Device copy(other);
    QCOMPARE(copy.as<GenericInterface>(), iface);
    QCOMPARE(Device(fakeUdi("/cpu")).as<GenericInterface>() == iface, false);
}

void TestDevice::listedRecordFollowsHotPlug_data()
{
    QTest::addColumn<bool>("askedBefore");
    QTest::newRow("never asked before the unplug") << false;
    QTest::newRow("asked before the unplug") << true;
}

void TestDevice::listedRecordFollowsHotPlug()
{
    // A listing's records make their backend objects on the first question: one never asked
    // must still say it is gone while its device is away, and answer again once it is back.
    QFETCH(bool, askedBefore);
    const QString udi = fakeUdi("/disk/part2");
    // Takes a copy of one listed handle. The list ends with the loop, so from then on this copy is
    // what the test holds of it.
    Device listed;
    for (const Device &device : Device::allDevices()) {
        if (device.udi() == udi) {
            listed = device;
        }
    }
    QCOMPARE(listed.udi(), udi);
    // A question before the unplug, for the row that wants one. The other row goes straight to the
    // unplug.
    if (askedBefore) {
        QCOMPARE(listed.product(), QStringLiteral("Data"));
    }
    unplug(udi);
    QVERIFY(!listed.isValid());
    QVERIFY(listed.product().isEmpty());
    // While the device is away no interface may be made or returned, although the record is still
    // there. After plug() the same handle gives one again.
    QCOMPARE(listed.as<GenericInterface>(), nullptr);
    plug(udi);
    QVERIFY(listed.isValid());
    QCOMPARE(listed.product(), QStringLiteral("Data"));
    QVERIFY(listed.as<GenericInterface>());
}

// Until a listed record needs an object of its own, its plain questions are answered by the
// device the simulated manager keeps: the answers of an object of its own, changes seen at once,
// gone with the device, and no object made.
void TestDevice::listedRecordsAnswerWithoutObjects()
{
    auto *manager = qobject_cast<Backends::Fake::FakeManager *>(fakeManager());
    QVERIFY(manager);
    QList<Device> listed;
    // The records made by a listing are QObjects. A count above zero also proves that the hook
    // works, without which the zero expected below would mean nothing.
    QVERIFY(objectsMade([&] { listed = Device::allDevices(); }) > 0);
    QVERIFY(listed.size() > 3);
    using Answers = QList<QVariant>;
    // Collects the six identity answers, then one yes or no for each interface type from Unknown
    // to Last. The list built from the backend object further down must keep the same order,
    // because the two are compared as a whole.
    auto answers = [](const auto &device) {
        Answers all{device.parentUdi(), device.vendor(), device.product(), device.icon(), device.emblems(), device.description()};
        for (int type = DeviceInterface::Unknown; type <= DeviceInterface::Last; ++type) {
            all << device.isDeviceInterface(DeviceInterface::Type(type));
        }
        return all;
    };
    QHash<QString, Answers> asked;
    // Asks every question of every listed device and expects that no QObject is made for it.
    QCOMPARE(objectsMade([&] {
                 for (const Device &device : listed) {
                     QVERIFY(device.isValid());
                     asked.insert(device.udi(), answers(device));
                 }
             }),
             0);
    for (const Device &device : listed) {
        // A separate backend object made just for comparison. The caller owns it, so the smart
        // pointer deletes it at the end of each round.
        const std::unique_ptr<QObject> own(manager->makeDeviceObject(device.udi()));
        auto *backend = qobject_cast<Ifaces::Device *>(own.get());
        QVERIFY(backend);
        Answers fromOwn{backend->parentUdi(), backend->vendor(), backend->product(), backend->icon(), backend->emblems(), backend->description()};
        for (int type = DeviceInterface::Unknown; type <= DeviceInterface::Last; ++type) {
            fromOwn << backend->offersInterface(DeviceInterface::Type(type));
        }
        QCOMPARE(asked.value(device.udi()), fromOwn);
    }

    const QString udi = fakeUdi("/disk/part2");
    Device part(udi);
    // Guards the last comparison: for a missing key, value() would return an empty list and the
    // failure would be hard to read.
    QVERIFY(asked.contains(udi));
    Backends::Fake::FakeDevice *simulated = manager->loadedDevice(udi);
    // Changes the manager's own device, and the handle must show the new name at once. The old
    // name is put back afterwards, since the answers collected above are compared again at the
    // end.
    QVERIFY(simulated->setProperty(QStringLiteral("name"), QStringLiteral("Renamed")));
    QCOMPARE(part.product(), QStringLiteral("Renamed"));
    QVERIFY(simulated->setProperty(QStringLiteral("name"), QStringLiteral("Data")));
    unplug(udi);
    QVERIFY(!part.isValid());
    QVERIFY(part.product().isEmpty());
    QVERIFY(!part.isDeviceInterface(DeviceInterface::StorageVolume));
    plug(udi);
    QCOMPARE(part.product(), QStringLiteral("Data"));
    // Once it has an object of its own, it answers from that.
    QVERIFY(part.as<GenericInterface>());
    // The answers must not depend on where they come from: those of the object made for this
    // record equal those given earlier without one.
    QCOMPARE(answers(part), asked.value(udi));
}

void TestDevice::hotPlug()
{
    const QString udi = fakeUdi("/disk/part2");
    Device kept(udi);
    QPointer<GenericInterface> iface = kept.as<GenericInterface>();
    QVERIFY(iface);
    // These guarded pointers become null when their object is deleted, which is how the test sees
    // that the unplug really destroyed the interface and the backend object.
    QPointer<QObject> oldBackend = recordOf(kept)->attachedBackend();
    QVERIFY(oldBackend);

    QSignalSpy removed(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved);
    QSignalSpy added(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded);
    QVERIFY(removed.isValid() && added.isValid());

    // The record is updated before the application hears of the change.
    struct Seen {
        // The flags start as true, so the checks after the unplug, which expect false, pass only
        // if look() ran during the signal and saw the device gone.
        bool valid = true;
        bool keptValid = true;
        bool ifaceAlive = true;
        bool listed = true;
    } atRemoval, atAddition;
    // Runs inside the signal handler and records what an application could see at that moment: a
    // new handle, the old handle, the old interface and a full listing.
    auto look = [&](Seen &seen, const QString &signalled) {
        QCOMPARE(signalled, udi);
        seen.valid = Device(udi).isValid();
        seen.keptValid = kept.isValid();
        seen.ifaceAlive = !iface.isNull();
        seen.listed = false;
        for (const Device &device : Device::allDevices()) {
            seen.listed = seen.listed || device.udi() == udi;
        }
    };
    const auto removal = connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, this,
                                 [&](const QString &u) { look(atRemoval, u); });
    const auto addition = connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, this,
                                  [&](const QString &u) { look(atAddition, u); });

    unplug(udi);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!atRemoval.valid);
    QVERIFY(!atRemoval.keptValid);
    QVERIFY(!atRemoval.ifaceAlive);
    QVERIFY(!atRemoval.listed);
    QVERIFY(!oldBackend);
    // The handle still knows its UDI, but the product is empty and no interface is offered. It
    // stays tied to the record and can recover.
    QCOMPARE(kept.udi(), udi);
    QVERIFY(kept.product().isEmpty());
    QVERIFY(!kept.isDeviceInterface(DeviceInterface::GenericInterface));
    QCOMPARE(kept.as<GenericInterface>(), nullptr);

    // A handle made while the device is away becomes valid by itself when it comes back.
    const Device madeWhileAway(udi);
    QVERIFY(!madeWhileAway.isValid());
    plug(udi);
    QCOMPARE(added.count(), 1);
    QVERIFY(atAddition.valid);
    QVERIFY(atAddition.keptValid);
    QVERIFY(atAddition.listed);
    QVERIFY(kept.isValid());
    QVERIFY(madeWhileAway.isValid());
    QCOMPARE(kept.product(), QStringLiteral("Data"));
    // A new interface, as the old one was deleted at the unplug. Code that stored the old pointer
    // has to ask the handle again after a device returns.
    GenericInterface *fresh = kept.as<GenericInterface>();
    QVERIFY(fresh);
    // The handle made during the absence and the one from before share a record, so they share the
    // new interface too.
    QCOMPARE(madeWhileAway.as<GenericInterface>(), fresh);

    // An announcement for a record that still has its backend object leaves it in place.
    QPointer<QObject> backend = recordOf(kept)->attachedBackend();
    // Calls the registry's slot directly to repeat an announcement for a device that is already
    // there. The signal goes out a second time, but the backend object and the interface must
    // stay, as callers may hold pointers to them.
    QVERIFY(QMetaObject::invokeMethod(DeviceNotifier::instance(), "_k_deviceAdded", Q_ARG(QString, udi)));
    QCOMPARE(added.count(), 2);
    QVERIFY(backend);
    QCOMPARE(recordOf(kept)->attachedBackend(), backend.data());
    QCOMPARE(kept.as<GenericInterface>(), fresh);

    // Has to happen before the next announcement: look() expects the UDI of the volume and would
    // fail on "/never". The lambdas also refer to local variables, while their context object, the
    // test class, lives on after this function.
    disconnect(removal);
    disconnect(addition);

    // Announcements are passed on for any UDI, known or not.
    QVERIFY(QMetaObject::invokeMethod(DeviceNotifier::instance(), "_k_deviceRemoved", Q_ARG(QString, fakeUdi("/never"))));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(1).at(0).toString(), fakeUdi("/never"));
}

// Rests on no earlier test having cached an interface for the battery, as a cached one would keep
// the record alive. genericInterface() does cache one for this device and so has to run later.
void TestDevice::backendObjectLifetime()
{
    const QString udi = fakeUdi("/battery");
    QPointer<QObject> backend;
    QPointer<DevicePrivate> record;
    {
        const Device device(udi);
        record = recordOf(device);
        backend = record->attachedBackend();
        QVERIFY(backend);
        QCOMPARE(Device(udi).isValid(), true);
        QVERIFY(backend); // a second handle shares the object
    }
    // The last handle of a record without cached interfaces takes everything with it at once.
    QVERIFY(!record);
    QVERIFY(!backend);

    // The old record is gone, so a new handle for the same UDI starts with a new record and a
    // backend object of its own.
    const Device again(udi);
    QVERIFY(again.isValid());
    QVERIFY(recordOf(again)->attachedBackend());
}

void TestDevice::interfacesThroughTemporaryHandle()
{
    const QString udi = fakeUdi("/cpu");
    // The handle is a temporary and gone after this statement. The interface must survive it, as
    // callers often write it this way.
    QPointer<GenericInterface> iface = Device(udi).as<GenericInterface>();
    QVERIFY(iface);
    // The cache keeps the record, its backend object and the interface alive.
    QCOMPARE(iface->property(QStringLiteral("name")), QVariant(QStringLiteral("CPU")));
    QCOMPARE(Device(udi).as<GenericInterface>(), iface.data());

    QPointer<DevicePrivate> record;
    {
        // A short-lived handle, needed because recordOf() takes one. When it goes the record must
        // stay, since the cached interface still needs it.
        const Device probe(udi);
        record = recordOf(probe);
    }
    QVERIFY(record);

    unplug(udi);
    // An unplug deletes the interface at once, but the record that no handle holds waits for a
    // deferred deletion, which the flush below then carries out.
    QVERIFY(!iface);
    QVERIFY(record); // deleted through the event loop
    flushDeferredDeletes();
    QVERIFY(!record);

    plug(udi);
    QVERIFY(Device(udi).isValid());
}

void TestDevice::pendingDeletionRevived()
{
    const QString udi = fakeUdi("/disk/part1");
    QPointer<GenericInterface> iface = Device(udi).as<GenericInterface>();
    QVERIFY(iface);
    QPointer<DevicePrivate> record;
    {
        const Device probe(udi);
        record = recordOf(probe);
    }

    // Dropping the cached interface takes away the last thing that kept the record, so its
    // deletion is now pending.
    unplug(udi);
    QVERIFY(!iface);
    QVERIFY(record);

    // A handle made while the record waits for its deletion receives that record and keeps it.
    {
        Device revived(udi);
        QCOMPARE(recordOf(revived), record.data());
        // Delivers the deletion that was requested before the new handle existed. The record must
        // survive it, or the handle would be left with a dangling pointer.
        flushDeferredDeletes();
        QVERIFY(record);
        // Kept alive but not yet valid: the device is still unplugged, and the handle recovers
        // only with the plug() below.
        QVERIFY(!revived.isValid());
        QCOMPARE(revived.udi(), udi);

        plug(udi);
        QVERIFY(revived.isValid());
        QCOMPARE(revived.product(), QStringLiteral("System"));

        // Cached again and dropped again: the record goes through the same path a second time.
        iface = Device(udi).as<GenericInterface>();
        QVERIFY(iface);
    }
    // The handle has gone with its block, and the interface cached inside it now keeps the record.
    // This is the same starting point as at the top of the test.
    QVERIFY(record);
    QVERIFY(iface);
    unplug(udi);
    QVERIFY(!iface);
    flushDeferredDeletes();
    QVERIFY(!record);
    plug(udi);

    // Without a revival, the last handle deletes the record at once.
    {
        const Device device(udi);
        record = recordOf(device);
    }
    // The interface was dropped by the second unplug and none was cached since, so nothing but the
    // handle held this record.
    QVERIFY(!record);
}

void TestDevice::genericInterface()
{
    const QString udi = fakeUdi("/battery");
    Device device(udi);
    GenericInterface *iface = device.as<GenericInterface>();
    QVERIFY(iface);
    QVERIFY(iface->isValid());
    QCOMPARE(iface->metaObject()->className(), "Hardel::GenericInterface");
    QCOMPARE(GenericInterface::deviceInterfaceType(), DeviceInterface::GenericInterface);
    QCOMPARE(qobject_cast<GenericInterface *>(device.asDeviceInterface(DeviceInterface::GenericInterface)), iface);

    const QMetaEnum codes = QMetaEnum::fromType<GenericInterface::PropertyChange>();
    // Change maps carry these codes as plain ints, so their numbers are part of the interface. The
    // expected maps below use 1 for added and 2 for removed.
    QCOMPARE(codes.keyCount(), 3);
    QCOMPARE(codes.keyToValue("PropertyModified"), 0);
    QCOMPARE(codes.keyToValue("PropertyAdded"), 1);
    QCOMPARE(codes.keyToValue("PropertyRemoved"), 2);

    QCOMPARE(iface->property(QStringLiteral("name")), QVariant(QStringLiteral("Battery")));
    QVERIFY(!iface->property(QStringLiteral("missing")).isValid());
    QVERIFY(iface->propertyExists(QStringLiteral("interfaces")));
    QVERIFY(!iface->propertyExists(QStringLiteral("missing")));
    QCOMPARE(iface->allProperties().value(QStringLiteral("parent")), QVariant(fakeUdi("/computer")));
    // The three are name, parent and interfaces. currentLevel is not among them, which is why
    // setting it below is reported as added.
    QCOMPARE(iface->allProperties().size(), 3);

    // Changes made by a test driver reach the frontend, also through connections by signature.
    QSignalSpy changes(iface, SIGNAL(propertyChanged(QMap<QString,int>)));
    QSignalSpy conditions(iface, &GenericInterface::conditionRaised);
    QVERIFY(changes.isValid() && conditions.isValid());
    ChangeReceiver receiver;
    // A queued connection stores copies of the arguments through Qt's type system, so it works
    // only if the map type is known there. The receiver gets nothing until an event loop runs.
    QVERIFY(connect(iface, SIGNAL(propertyChanged(QMap<QString,int>)), &receiver, SLOT(onChanges(QMap<QString,int>)),
                    Qt::QueuedConnection));

    auto *simulated = qobject_cast<Backends::Fake::FakeManager *>(fakeManager())->loadedDevice(udi);
    QVERIFY(simulated);
    QVERIFY(simulated->setProperty(QStringLiteral("currentLevel"), 20));
    QVERIFY(simulated->removeProperty(QStringLiteral("name")));
    simulated->raiseCondition(QStringLiteral("hot"), QStringLiteral("fan stopped"));

    // The spies are connected directly and have both changes at once, one map for each call.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(0).at(0).value<ChangeMap>(), (ChangeMap{{QStringLiteral("currentLevel"), 1}}));
    QCOMPARE(changes.at(1).at(0).value<ChangeMap>(), (ChangeMap{{QStringLiteral("name"), 2}}));
    QCOMPARE(conditions.count(), 1);
    QCOMPARE(conditions.at(0), (QVariantList{QStringLiteral("hot"), QStringLiteral("fan stopped")}));
    QVERIFY(!iface->propertyExists(QStringLiteral("name")));
    // The product comes from the name property, so removing that key empties it, and an open
    // handle shows this without being renewed.
    QCOMPARE(device.product(), QString());
    // Spins the event loop until both queued maps have arrived or the time limit of the macro is
    // reached.
    QTRY_COMPARE(receiver.received.size(), 2);
    QCOMPARE(receiver.received.at(1), (ChangeMap{{QStringLiteral("name"), 2}}));

    // Puts the name back, since the simulated machine outlives this test.
    QVERIFY(simulated->setProperty(QStringLiteral("name"), QStringLiteral("Battery")));
}

void TestDevice::capabilityObjectDestroyed()
{
    Device device(fakeUdi("/computer"));
    GenericInterface *iface = device.as<GenericInterface>();
    QVERIFY(iface);
    auto *capability = SimulatedMachine::backendObject<Backends::Fake::FakeGenericInterface>(iface);
    QVERIFY(capability);
    // Destroys the backend object without any unplug being announced, so the interface has to
    // notice the loss by itself.
    delete capability;

    // The interface stays in the cache, invalid (tst_interfacedefaults has what it answers then),
    // and the device stays.
    QVERIFY(!iface->isValid());
    // The cached interface is returned again although it is invalid; no new one is made. It stays
    // in the cache after this test, so a later test asking "/computer" for its generic interface
    // would get the dead one.
    QCOMPARE(device.as<GenericInterface>(), iface);
    QVERIFY(device.isValid());
}

QTEST_GUILESS_MAIN(TestDevice)
#include "tst_device.moc"
