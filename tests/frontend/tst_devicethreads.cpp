// Every thread has its own registry, managers and simulated machine; the environment is read
// when a thread's registry is made; a registry ends with its thread, and handles that outlive
// it are merely invalid.

#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/GenericInterface>
#include <Hardel/SimulatedMachine>
#include <Hardel/private/fakemanager.h>

#include "machineenvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtTest/QTest>

#include <functional>

using namespace Hardel;

namespace
{
// Kept as raw bytes because qputenv() takes them as they are; the expected log texts decode them
// with fromLocal8Bit().
const QByteArray machine = HARDEL_TEST_DATA "/fake-tree.xml";

QString fakeUdi(const char *tail)
{
    return QStringLiteral("/org/brunto/hardel/fakehw") + QLatin1String(tail);
}

// Asks for the calling thread's manager, so the same call gives different answers in different
// threads. A null manager becomes an empty list, which lets callers count it with size() or fetch
// it with value(0), null when there is none.
QList<QObject *> managers()
{
    QObject *manager = SimulatedMachine().manager();
    return manager ? QList<QObject *>{manager} : QList<QObject *>();
}

// Keeps the order of the listing, so comparing two results compares the order of the devices as
// well.
QStringList udisOf(const QList<Device> &devices)
{
    QStringList udis;
    for (const Device &device : devices) {
        udis.append(device.udi());
    }
    return udis;
}

// Runs @p work in a new thread to its end; the thread's registry is gone when this returns.
void runInThread(const std::function<void()> &work)
{
    // wait() has no time limit, and once it returns the thread can no longer touch anything. That
    // is why the callers' lambdas may capture locals by reference and the callers may read them
    // straight afterwards without a lock.
    QScopedPointer<QThread> thread(QThread::create(work));
    thread->start();
    QVERIFY(thread->wait());
}

}

class TestDeviceThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void environment_data();
    void environment();
    void separateRegistries();
    void registryEndsWithItsThread();
    void handleOutlivesItsRegistry();
};

void TestDeviceThreads::initTestCase()
{
    // Has to precede the first device call of the main thread, since the variable is looked at
    // when that thread's registry is made.
    qputenv("HARDEL_FAKEHW", machine);
    // An expected message must be registered before the code that logs it, and the test fails if
    // it never comes, so this also proves that the file was parsed. The inner quotes are part of
    // the text, as qDebug() prints a QString quoted.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("void Hardel::Backends::Fake::FakeManager::parseMachineFile() "
                                                               "Parsing fake computer XML:  \"%1\"")
                                                    .arg(QString::fromLocal8Bit(machine))));
    // This first query makes the main thread's registry. Six is the count the later tests build
    // on: still 6 here after other threads ran, 5 in a thread that unplugged one device.
    QCOMPARE(Device::allDevices().size(), 6);
}

// The first two rows share a null value and differ in "set": a variable that is absent and one
// that is present but empty both give no manager. A path that cannot be opened still gives a
// manager, just one without devices.
void TestDeviceThreads::environment_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("managerCount");

    QTest::addRow("unset") << false << QByteArray() << 0;
    QTest::addRow("empty") << true << QByteArray() << 0;
    QTest::addRow("missing file") << true << QByteArray("/no/such/machine.xml") << 1;
}

void TestDeviceThreads::environment()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(int, managerCount);

    // A manager exists only in the row with a path, so only that row may expect the warning; an
    // expected message that never arrives would fail the others.
    if (managerCount) {
        QTest::ignoreMessage(QtWarningMsg, "void Hardel::Backends::Fake::FakeManager::parseMachineFile() "
                                           "Error while opening  \"/no/such/machine.xml\"");
    }
    // Start values that fail the checks below, so a lambda that never ran cannot pass for an empty
    // machine.
    int managersSeen = -1;
    int devicesSeen = -1;
    bool anyValid = true;
    {
        // Must stay in scope for the thread's whole run, because the new registry reads the
        // variable inside it. A missing optional stands for the unset case.
        const TestCommon::MachineEnvironment environment(set ? std::optional<QByteArray>(value) : std::nullopt);
        runInThread([&] {
            managersSeen = managers().size();
            devicesSeen = Device::allDevices().size();
            anyValid = Device(fakeUdi("/computer")).isValid() || Device(fakeUdi("/disk")).isValid();
        });
    }
    // The lambda only records and the checks wait until here: a failing QCOMPARE returns from the
    // function it stands in, which would be the lambda and not the test.
    QCOMPARE(managersSeen, managerCount);
    QCOMPARE(devicesSeen, 0);
    QVERIFY(!anyValid);

    // The main thread's registry was made earlier and keeps its machine.
    QCOMPARE(Device::allDevices().size(), 6);
}

void TestDeviceThreads::separateRegistries()
{
    const QString udi = fakeUdi("/disk/part1");
    // Taken before the thread starts, as the main thread's side of each comparison below.
    QObject *mainNotifier = DeviceNotifier::instance();
    QObject *mainManager = managers().value(0);
    GenericInterface *mainIface = Device(udi).as<GenericInterface>();
    QVERIFY(mainIface);

    QObject *threadNotifier = nullptr;
    QObject *threadManager = nullptr;
    GenericInterface *threadIface = nullptr;
    QStringList threadUdis;
    QStringList afterUnplug;
    QString threadName;
    runInThread([&] {
        // The new registry parses the file again, so the debug line comes a second time and is
        // expected before this thread's first device call.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("void Hardel::Backends::Fake::FakeManager::parseMachineFile() "
                                                                   "Parsing fake computer XML:  \"%1\"")
                                                        .arg(QString::fromLocal8Bit(machine))));
        threadNotifier = DeviceNotifier::instance();
        threadManager = managers().value(0);
        threadUdis = udisOf(Device::allDevices());
        threadIface = Device(udi).as<GenericInterface>();
        // Hot-plug here is this thread's own business.
        QMetaObject::invokeMethod(threadManager, "unplug", Q_ARG(QString, udi));
        // No event loop runs in this thread, so the list can be shorter here only if the unplug
        // call was carried out directly and not queued.
        afterUnplug = udisOf(Device::allDevices());
        threadName = Device(fakeUdi("/disk")).product();
    });

    // The thread's objects are gone by now; these pointers are compared as addresses and must not
    // be followed.
    QVERIFY(threadNotifier && threadNotifier != mainNotifier);
    QVERIFY(threadManager && threadManager != mainManager);
    QVERIFY(threadIface && threadIface != mainIface);
    QCOMPARE(threadUdis, udisOf(Device::allDevices()));
    // Six devices less the unplugged partition.
    QCOMPARE(afterUnplug.size(), 5);
    QVERIFY(!afterUnplug.contains(udi));
    QCOMPARE(threadName, QStringLiteral("Disk"));
    // The main thread still knows the partition and hands out the same interface object as before,
    // so the other thread's unplug did not reach its record.
    QVERIFY(Device(udi).isValid());
    QCOMPARE(Device(udi).as<GenericInterface>(), mainIface);
}

void TestDeviceThreads::registryEndsWithItsThread()
{
    // A QPointer turns null when its object is destroyed, which makes the end of the registry
    // visible from outside the thread.
    QPointer<DeviceNotifier> notifier;
    QPointer<QObject> manager;
    QPointer<GenericInterface> cachedOnly;
    runInThread([&] {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("void Hardel::Backends::Fake::FakeManager::parseMachineFile() "
                                                                   "Parsing fake computer XML:  \"%1\"")
                                                        .arg(QString::fromLocal8Bit(machine))));
        notifier = DeviceNotifier::instance();
        manager = managers().value(0);
        // Kept alive only by the record's cache, through a temporary handle.
        cachedOnly = Device(fakeUdi("/cpu")).as<GenericInterface>();
    });
    QVERIFY(!notifier);
    QVERIFY(!manager);
    QVERIFY(!cachedOnly);
}

void TestDeviceThreads::handleOutlivesItsRegistry()
{
    // Declared outside the lambda so that the handles live on after the thread. An interface is
    // requested for one of them and not for the other, which covers records with and without a
    // cached interface.
    Device survivor;
    Device cachedSurvivor;
    Device root;
    QPointer<GenericInterface> iface;
    runInThread([&] {
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("void Hardel::Backends::Fake::FakeManager::parseMachineFile() "
                                                                   "Parsing fake computer XML:  \"%1\"")
                                                        .arg(QString::fromLocal8Bit(machine))));
        survivor = Device(fakeUdi("/disk"));
        cachedSurvivor = Device(fakeUdi("/battery"));
        iface = cachedSurvivor.as<GenericInterface>();
        root = survivor.parent();
    });

    // Invalid handles on records the registry no longer knows: no freed memory behind them.
    for (const Device *device : {&survivor, &cachedSurvivor, &root}) {
        QVERIFY(!device->isValid());
        QVERIFY(device->product().isEmpty());
        QVERIFY(device->parentUdi().isEmpty());
        QVERIFY(!device->isDeviceInterface(DeviceInterface::GenericInterface));
        QCOMPARE(device->as<GenericInterface>(), nullptr);
    }
    // The UDI is the one thing such a handle still answers. The root's was fetched through
    // parent() while the registry was alive.
    QCOMPARE(survivor.udi(), fakeUdi("/disk"));
    QCOMPARE(root.udi(), fakeUdi("/computer"));
    QVERIFY(!iface);

    // Copying and assigning have to work on these handles too: the copy keeps the battery's UDI
    // after its source is overwritten, then gives it up for the disk's.
    Device copy = cachedSurvivor;
    cachedSurvivor = Device();
    QCOMPARE(copy.udi(), fakeUdi("/battery"));
    copy = survivor;
    QCOMPARE(copy.udi(), fakeUdi("/disk"));
}

QTEST_GUILESS_MAIN(TestDeviceThreads)
#include "tst_devicethreads.moc"
