// The live backend's actions through UDisks2 and its batteries through UPower: a umockdev laptop,
// a private system bus with python-dbusmock services, and a mount table the test rewrites.

#include "../../common/privatesystembus.h"
#include "../../common/upowermock.h"
#include "../../common/threadmanager.h"
#include "testbed.h"

#include "actioncommands.h"

#include <Hardel/Battery>
#include <Hardel/Device>
#include <Hardel/OpticalDrive>
#include <Hardel/StorageAccess>
#include <Hardel/Ifaces/device.h>
#include <Hardel/DeviceNotifier>
#include <Hardel/private/linuxmanager.h>
#include <Hardel/private/linuxopticaldrive.h>
#include <Hardel/private/linuxstorageaccess.h>
#include <Hardel/private/udisks2actions.h>
#include <Hardel/private/udisks2client.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Hardel;
using Hardel::Backends::Linux::LinuxManager;
using Hardel::Backends::Linux::LinuxOpticalDrive;
using Hardel::Backends::Linux::LinuxStorageAccess;
using Hardel::Backends::Linux::UDisks2Actions;
using Hardel::Backends::Linux::UDisks2Client;

namespace
{
const QString prefix = QStringLiteral("/org/brunto/hardel/linux");
// Builds a full UDI from its tail: "block/sda1" becomes "/org/brunto/hardel/linux/block/sda1".
QString udi(const char *name)
{
    return prefix + QLatin1Char('/') + QLatin1String(name);
}
const QString udisks = QStringLiteral("org.freedesktop.UDisks2");
const QString upower = QStringLiteral("org.freedesktop.UPower");
const QString stickBlock = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda1");
const QString dvdDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/DVD");
// The parameters for the UDisks2 mock: each block device name with the object path of the drive it
// belongs to. Mount and Unmount are answered at the block's path, Eject at the drive's.
const QByteArray udisksBlocks = "{\"blocks\": {\"sda1\": \"/org/freedesktop/UDisks2/drives/Stick\","
                                " \"sr0\": \"/org/freedesktop/UDisks2/drives/DVD\"}}";

// A table without device 8:1, which is the stick unmounted.
const QByteArray rootOnly = "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n";
// Built from rootOnly, so it has to stay below it: constants in one source file are initialised
// from top to bottom.
const QByteArray stickMounted = rootOnly + "40 22 8:1 / /media/hardel/sda1 rw,nosuid shared:4 - vfat /dev/sda1 rw\n";
}

// Two separate mount tables are in play. The managers made by makeStick and eject read the file
// m_mountInfo, which writeMounts replaces, while toolCommands goes through the frontend and reads
// the testbed's /proc/self/mountinfo. The UDisks2 mock is shared and reset by init before each
// test. A typical test sets the mock's answer, starts an action, changes the table and compares
// the log of signals.
class TestLiveActions : public QObject
{
    Q_OBJECT

private:
    Testbed m_testbed;
    PrivateSystemBus m_bus;
    // Null while no mock runs; init then starts a new one, so a test that stops the mock has to
    // clear this.
    QProcess *m_udisks = nullptr;
    QTemporaryDir m_dir;
    QString m_mountInfo;

    // Sends a command to the mock's own steering interface and blocks for the reply. The event
    // loop does not run meanwhile, so signals and file notifications for the code under test stay
    // queued until the test next waits.
    QDBusMessage steer(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(udisks, QStringLiteral("/org/brunto/HardelTest"),
                                                           QStringLiteral("org.brunto.HardelTest.UDisks2"), method);
        call.setArguments(arguments);
        return m_bus.control().call(call);
    }
    bool writeMounts(const QByteArray &text)
    {
        // Replaced in one step, as the kernel's table changes.
        QSaveFile file(m_mountInfo);
        // The text goes to a temporary file that commit renames over the old one, so a reader sees
        // the old table or the new one and never half of it. If a step fails, the old table stays.
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    }

    // The stick's storage access on a manager of its own, with every signal written to a log in
    // the order it arrived, and what the object answered at that moment.
    struct Stick {
        // Members are destroyed from last to first, so the device goes before the manager that
        // made it. Keep this order.
        std::unique_ptr<LinuxManager> manager;
        std::unique_ptr<QObject> device;
        // A plain pointer to the device's interface object, which this struct does not delete.
        LinuxStorageAccess *access = nullptr;
        QStringList log;
    };
    // Fills a struct of the caller because QVERIFY needs a function returning void. A failed check
    // leaves just this method, so each caller has to look at currentTestFailed before it uses
    // stick.access.
    void makeStick(Stick &stick)
    {
        stick.manager = std::make_unique<LinuxManager>(nullptr, m_mountInfo);
        stick.device.reset(stick.manager->makeDeviceObject(udi("block/sda1")));
        QVERIFY(stick.device);
        QObject *object = qobject_cast<Ifaces::Device *>(stick.device.get())->makeInterfaceObject(DeviceInterface::StorageAccess);
        stick.access = qobject_cast<LinuxStorageAccess *>(object);
        QVERIFY(stick.access);
        // The lambdas outlive this call, so they hold plain pointers to the object and the log.
        // The caller's Stick must therefore stay where it is.
        LinuxStorageAccess *access = stick.access;
        QStringList *log = &stick.log;
        connect(access, &LinuxStorageAccess::setupRequested, this, [log](const QString &u) { *log << QStringLiteral("setupRequested ") + u; });
        connect(access, &LinuxStorageAccess::teardownRequested, this,
                [log](const QString &u) { *log << QStringLiteral("teardownRequested ") + u; });
        // Asking the object inside the slot shows that its state is already up to date when the
        // signal is sent, and not just some time later.
        connect(access, &LinuxStorageAccess::accessibilityChanged, this, [log, access](bool accessible, const QString &) {
            *log << (accessible ? QStringLiteral("accessible ") + access->filePath() : QStringLiteral("inaccessible"));
        });
        // The two-argument arg fills %2 and %3 in one go, so a percent sign in a service message
        // is not taken for a placeholder. Success carries no data and leaves two blanks:
        // "setupDone 0  <udi> accessible=1".
        connect(access, &LinuxStorageAccess::setupDone, this, [log, access](ErrorType error, const QVariant &data, const QString &u) {
            *log << QStringLiteral("setupDone %1 %2 %3 accessible=%4").arg(int(error)).arg(data.toString(), u).arg(access->isAccessible());
        });
        connect(access, &LinuxStorageAccess::teardownDone, this, [log, access](ErrorType error, const QVariant &data, const QString &u) {
            *log << QStringLiteral("teardownDone %1 %2 %3 accessible=%4").arg(int(error)).arg(data.toString(), u).arg(access->isAccessible());
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the preload the backend would look at the real machine instead of the testbed.
        if (!Testbed::preloaded())
            QSKIP("not running under umockdev's preload; the testbed would not be seen");
        const QString missing = PrivateSystemBus::missingTools();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
        UPowerMock::registerTypes();
        QVERIFY(m_testbed.addFile(QStringLiteral(HARDEL_TEST_DATA "/linux/laptop.umockdev")));
        // This table serves the frontend's manager; the managers built with m_mountInfo do not
        // look at it.
        QVERIFY(m_testbed.writeFile(QStringLiteral("/proc/self/mountinfo"), rootOnly));
        QVERIFY(m_dir.isValid());
        m_mountInfo = m_dir.filePath(QStringLiteral("mountinfo"));
    }

    void init()
    {
        // Written before a test makes its manager, so a mount left by the test before is not seen.
        QVERIFY(writeMounts(rootOnly));
        // True for the first test and again after serviceAbsent has stopped the mock.
        if (!m_udisks) {
            m_udisks = m_bus.startMock(QStringLiteral(HARDEL_TEST_DATA "/dbusmock/udisks2.py"), udisks, udisksBlocks);
            QVERIFY2(m_udisks, qPrintable(m_bus.errorString()));
        }
        // Drops the answers and call counts of the test before. The reply also shows that the mock
        // is up.
        QCOMPARE(steer(QStringLiteral("Reset")).type(), QDBusMessage::ReplyMessage);
    }

    // The mount table shows the mount before the service's reply arrives.
    void setupReplySlowerThanMountTable()
    {
        Stick stick;
        makeStick(stick);
        QVERIFY(!QTest::currentTestFailed());
        // The arguments are the object path, the method, whether to hold the reply until Release,
        // and an error name with its message. Without an error name the call succeeds.
        steer(QStringLiteral("SetAnswer"), {stickBlock, QStringLiteral("Mount"), true, QString(), QString()});
        QVERIFY(stick.access->setup());
        // setupRequested is sent from inside setup(), so it is in the log before any event is
        // processed.
        QCOMPARE(stick.log, QStringList{QStringLiteral("setupRequested ") + udi("block/sda1")});
        // Makes sure the call has reached the service and is held there, so the table below really
        // changes during the request.
        QTRY_COMPARE(steer(QStringLiteral("Held")).arguments().value(0).toUInt(), 1u);
        QVERIFY(writeMounts(stickMounted));
        // The new mount is announced on its own, while the reply is still held back; setupDone has
        // to wait for Release.
        QTRY_COMPARE(stick.log.size(), 2);
        QCOMPARE(stick.log.at(1), QStringLiteral("accessible /media/hardel/sda1"));
        steer(QStringLiteral("Release"));
        QTRY_COMPARE(stick.log.size(), 3);
        QCOMPARE(stick.log.at(2), QStringLiteral("setupDone 0  %1 accessible=1").arg(udi("block/sda1")));
    }

    // The reply comes first: setupDone still follows the change of accessibility.
    void setupReplyFasterThanMountTable()
    {
        Stick stick;
        makeStick(stick);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(stick.access->setup());
        UDisks2Client *client = UDisks2Actions::clientOf(stick.manager.get());
        // No pending call means the reply has come in and been handled, although the table still
        // shows no mount.
        QTRY_COMPARE(client->pendingCount(), 0);
        QCOMPARE(stick.log.size(), 1); // the success waits for the mount table
        QVERIFY(writeMounts(stickMounted));
        // The table is what completes the setup here: its change brings both the accessibility
        // signal and the setupDone that was waiting for it.
        QTRY_COMPARE(stick.log.size(), 3);
        QCOMPARE(stick.log, (QStringList{QStringLiteral("setupRequested ") + udi("block/sda1"),
                                         QStringLiteral("accessible /media/hardel/sda1"),
                                         QStringLiteral("setupDone 0  %1 accessible=1").arg(udi("block/sda1"))}));
    }

    // The table changed before the reply, but its notification is still queued behind it.
    void setupReplyBeforeTheTableNotification()
    {
        Stick stick;
        makeStick(stick);
        QVERIFY(!QTest::currentTestFailed());
        steer(QStringLiteral("SetAnswer"), {stickBlock, QStringLiteral("Mount"), true, QString(), QString()});
        QVERIFY(stick.access->setup());
        QTRY_COMPARE(steer(QStringLiteral("Held")).arguments().value(0).toUInt(), 1u);
        QVERIFY(writeMounts(stickMounted));
        steer(QStringLiteral("Release")); // no event processed between the two
        // The order has to be the same as with a slow reply: a listener that gets setupDone can
        // already ask for the path.
        QTRY_COMPARE(stick.log.size(), 3);
        QCOMPARE(stick.log.at(1), QStringLiteral("accessible /media/hardel/sda1"));
        QCOMPARE(stick.log.at(2), QStringLiteral("setupDone 0  %1 accessible=1").arg(udi("block/sda1")));
        stick.manager->reloadMountTable(); // as the late notification does: nothing new
        QCOMPARE(stick.log.size(), 3);
    }

    void teardownBusy()
    {
        // Written before makeStick, so the manager starts with the stick mounted and no
        // accessibility signal is logged for it.
        QVERIFY(writeMounts(stickMounted));
        Stick stick;
        makeStick(stick);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(stick.access->isAccessible());
        steer(QStringLiteral("SetAnswer"), {stickBlock, QStringLiteral("Unmount"), false,
                                            QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                            QStringLiteral("target is busy")});
        // true says only that the request was taken; the refusal comes later through teardownDone.
        QVERIFY(stick.access->teardown());
        QTRY_COMPARE(stick.log.size(), 2);
        // A failed unmount leaves no "inaccessible" entry and the stick still reports itself
        // accessible. The message in the signal is the service's own text.
        QCOMPARE(stick.log, (QStringList{QStringLiteral("teardownRequested ") + udi("block/sda1"),
                                         QStringLiteral("teardownDone %1 target is busy %2 accessible=1")
                                             .arg(int(DeviceBusy))
                                             .arg(udi("block/sda1"))}));
    }

    void teardownSuccess()
    {
        QVERIFY(writeMounts(stickMounted));
        Stick stick;
        makeStick(stick);
        QVERIFY(!QTest::currentTestFailed());
        steer(QStringLiteral("SetAnswer"), {stickBlock, QStringLiteral("Unmount"), true, QString(), QString()});
        QVERIFY(stick.access->teardown());
        QTRY_COMPARE(steer(QStringLiteral("Held")).arguments().value(0).toUInt(), 1u);
        // The mount goes away while the reply is held, and Release follows with no event processed
        // in between, so table change and reply are both waiting when the test goes on.
        QVERIFY(writeMounts(rootOnly));
        steer(QStringLiteral("Release"));
        QTRY_COMPARE(stick.log.size(), 3);
        // As with setup, the change of state is announced before the action is reported as done.
        QCOMPARE(stick.log.at(1), QStringLiteral("inaccessible"));
        QCOMPARE(stick.log.at(2), QStringLiteral("teardownDone 0  %1 accessible=0").arg(udi("block/sda1")));
        QVERIFY(stick.access->filePath().isEmpty());
    }

    void eject()
    {
        // Declared before the device so that it is destroyed after it.
        LinuxManager manager(nullptr, m_mountInfo);
        std::unique_ptr<QObject> device(manager.makeDeviceObject(udi("block/sr0")));
        QVERIFY(device);
        auto *drive = qobject_cast<LinuxOpticalDrive *>(
            qobject_cast<Ifaces::Device *>(device.get())->makeInterfaceObject(DeviceInterface::OpticalDrive));
        QVERIFY(drive);
        QStringList log;
        connect(drive, &LinuxOpticalDrive::ejectRequested, this, [&log](const QString &u) { log << QStringLiteral("ejectRequested ") + u; });
        connect(drive, &LinuxOpticalDrive::ejectDone, this, [&log](ErrorType error, const QVariant &, const QString &u) {
            log << QStringLiteral("ejectDone %1 %2").arg(int(error)).arg(u);
        });
        QVERIFY(drive->eject());
        QTRY_COMPARE(log.size(), 2);
        QCOMPARE(log, (QStringList{QStringLiteral("ejectRequested ") + udi("block/sr0"), QStringLiteral("ejectDone 0 ") + udi("block/sr0")}));
        // The call is counted at the drive's object path: UDisks2 ejects drives, not block
        // devices.
        QCOMPARE(steer(QStringLiteral("Calls"), {dvdDrive, QStringLiteral("Eject")}).arguments().value(0).toUInt(), 1u);
    }

    // The tool's commands on the live backend wait for the service's answer and report it.
    void toolCommands()
    {
        using Hardel::Tools::ActionCommands;
        const QString stick = udi("block/sda1");
        // Device goes through the frontend, so here the testbed's table decides, which still has
        // just the root mount.
        QVERIFY(!Device(stick).as<StorageAccess>()->isAccessible());
        steer(QStringLiteral("SetAnswer"), {stickBlock, QStringLiteral("Mount"), false,
                                            QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"),
                                            QStringLiteral("Not authorized to perform operation")});
        // perform returns only once the service has answered. On failure its text is the service's
        // message with the name of the error in parentheses.
        ActionCommands::Outcome outcome = ActionCommands::perform(QStringLiteral("mount"), stick);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.text, QStringLiteral("Not authorized to perform operation (UnauthorizedOperation)"));

        // The kernel's table (the testbed's) shows the mount by the time the service answers.
        steer(QStringLiteral("Reset"));
        QVERIFY(m_testbed.writeFile(QStringLiteral("/proc/self/mountinfo"), stickMounted));
        outcome = ActionCommands::perform(QStringLiteral("mount"), stick);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        QCOMPARE(outcome.text, QStringLiteral("mounted %1 at /media/hardel/sda1").arg(stick));

        // The frontend drive forwards the live drive's ejectRequested, so the tool waits for ejectDone.
        OpticalDrive *drive = Device(udi("block/sr0")).as<OpticalDrive>();
        QVERIFY(drive);
        // The spies sit on the frontend object, so each signal has to pass from the backend
        // through the frontend exactly once.
        QSignalSpy requested(drive, &OpticalDrive::ejectRequested);
        QSignalSpy done(drive, &OpticalDrive::ejectDone);
        outcome = ActionCommands::perform(QStringLiteral("eject"), udi("block/sr0"));
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        QCOMPARE(outcome.text, QStringLiteral("ejected %1").arg(udi("block/sr0")));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).value<ErrorType>(), NoError);
        // init rewrites only m_mountInfo, so the testbed's table has to be put back here or the
        // stick would stay mounted for later users of the frontend.
        QVERIFY(m_testbed.writeFile(QStringLiteral("/proc/self/mountinfo"), rootOnly));
    }

    // Last of the UDisks2 cases: the service leaves, and the actions refuse at once, silently.
    void serviceAbsent()
    {
        m_bus.stopMock(m_udisks);
        m_udisks = nullptr;
        Stick stick;
        makeStick(stick);
        QVERIFY(!QTest::currentTestFailed());
        UDisks2Client *client = UDisks2Actions::clientOf(stick.manager.get());
        // Until the client knows that the service is gone it still accepts requests and reports
        // their failure later, so the refusals below need this wait.
        QTRY_VERIFY(client->isKnownUnavailable());
        // ignoreMessage also fails the test if the warning never comes. One is enough for the two
        // refused calls, since the client gives the reason only once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Hardel: UDisks2.*not on the D-Bus system bus")));
        QVERIFY(!stick.access->setup());
        QVERIFY(!stick.access->teardown());
        // Lets queued signals arrive, so that an empty log means that none was sent.
        QTest::qWait(0);
        QVERIFY(stick.log.isEmpty());
    }

    // UPower's values reach a frontend Battery listener as pushes, and stop the kernel's timer;
    // when UPower leaves, the kernel's reading and its timer are back.
    void batteryFromUPower()
    {
        LinuxManager *manager = threadManager<LinuxManager>();
        QVERIFY(manager);
        Device device(udi("power_supply/BAT0"));
        Battery *battery = device.as<Battery>();
        QVERIFY(battery);
        QCOMPARE(battery->chargePercent(), 60); // the kernel's reading: no UPower yet
        // While the kernel is the source, its values have to be read again on a timer; the manager
        // tells whether that timer runs.
        QVERIFY(manager->isRefreshingPowerSupplies());
        QList<int> percents;
        QList<qlonglong> remaining;
        // The lambdas below write to local lists. Declared after them, this object is destroyed
        // first and takes the connections with it, so a later push cannot reach a list that is
        // gone.
        QObject context;
        // Records the signal's value and then what the getter returns at that moment, so one push
        // of 42 adds 42 twice. A getter still on the old value would show as 42, 60.
        connect(battery, &Battery::chargePercentChanged, &context, [&](int value) { percents << value << battery->chargePercent(); });
        connect(battery, &Battery::remainingTimeChanged, &context, [&](qlonglong value) { remaining << value << battery->remainingTime(); });

        QProcess *mock = m_bus.startMock(QStringLiteral("upower"), upower);
        QVERIFY2(mock, qPrintable(m_bus.errorString()));
        // NativePath names the kernel's power supply and ties this object to the BAT0 device
        // above. The C++ types matter because they decide the D-Bus types: 2u is sent as an
        // unsigned 32-bit value and qlonglong as a signed 64-bit one.
        const QString error = UPowerMock::addDevice(m_bus.control(), QStringLiteral("battery_BAT0"),
                                                    {{QStringLiteral("NativePath"), QStringLiteral("BAT0")},
                                                     {QStringLiteral("Type"), 2u},
                                                     {QStringLiteral("PowerSupply"), true},
                                                     {QStringLiteral("Percentage"), 42.0},
                                                     {QStringLiteral("State"), 2u},
                                                     {QStringLiteral("TimeToEmpty"), qlonglong(4000)}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTRY_COMPARE(percents, (QList<int>{42, 42}));
        // Compared without waiting: the remaining time has to be there by the time the charge is.
        QCOMPARE(remaining, (QList<qlonglong>{4000, 4000}));
        QCOMPARE(battery->energy(), 30.0); // what UPower does not give stays the kernel's
        QVERIFY(!manager->isRefreshingPowerSupplies());

        // setProperties returns an error text, so an empty one means success.
        QVERIFY(UPowerMock::setProperties(m_bus.control(), QStringLiteral("battery_BAT0"), {{QStringLiteral("Percentage"), 43.0}}).isEmpty());
        QTRY_COMPARE(percents, (QList<int>{42, 42, 43, 43}));

        m_bus.stopMock(mock, true);
        // The fallback is pushed as well: the listener hears the kernel's 60 again without having
        // to ask.
        QTRY_COMPARE(percents, (QList<int>{42, 42, 43, 43, 60, 60}));
        QVERIFY(manager->isRefreshingPowerSupplies());
    }
};

QTEST_GUILESS_MAIN(TestLiveActions)
#include "tst_liveactions.moc"
