// Device::storageAccessFromPath over the mount points of tests/data/storage-mounts.xml, laid
// out inside a temporary directory so that the paths asked about exist.

#include "messagecapture.h"
#include "mountedstoragecheck.h"
#include "storagetesthelpers.h"

#include <Hardel/Device>
#include <Hardel/StorageAccess>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/storageaccessindex_p.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>

using namespace Hardel;
using MessageLog = TestCommon::MessageCapture;

namespace
{
// The tables below give devices by the part of the UDI that follows this, such as b_home.
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");
}

// initTestCase() builds a directory tree and a machine file whose mount points lie in it. The
// look-up tests then question the unchanged machine on the main thread, while
// indexAgreesWithWalk() changes mounts, properties and devices in a separate thread for each row,
// so those changes do not reach the other tests.
class TestStorageAccessLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lookup_data();
    void lookup();
    void missingPath_data();
    void missingPath();
    void indexAgreesWithWalk_data();
    void indexAgreesWithWalk();

private:
    // Turns the placeholders of the tables and of the machine file into real paths.
    QString expand(QString path) const;

    // Holds the tree and the machine file, and deletes both when the test object goes. It has to
    // outlive every look-up, because a path that does not exist is refused.
    QTemporaryDir m_dir;
};

QString TestStorageAccessLookup::expand(QString path) const
{
    // With a temporary directory /tmp/x, "@ROOT@/home" becomes "/tmp/x/root/home" and "@TMP@"
    // becomes "/tmp/x". The argument is taken by value because replace() edits the string in
    // place.
    return path.replace(QLatin1String("@ROOT@"), m_dir.path() + QLatin1String("/root"))
        .replace(QLatin1String("@TMP@"), m_dir.path());
}

void TestStorageAccessLookup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir dir(m_dir.path());
    // mkpath creates the parents too, so root/home and root/home/user exist as well. The name
    // disk2 begins with disk on purpose: a bare string comparison would put it below the other
    // mount point.
    for (const char *sub : {"root/home/user/secret", "root/media/disk", "root/media/disk2", "root/net/x"}) {
        QVERIFY(dir.mkpath(QLatin1String(sub)));
    }
    QFile file(expand(QStringLiteral("@ROOT@/home/user/file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file stays empty; the look-up only needs it to exist.
    file.close();

    QFile source(QStringLiteral(HARDEL_TEST_DATA "/storage-mounts.xml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QFile machine(m_dir.filePath(QStringLiteral("machine.xml")));
    QVERIFY(machine.open(QIODevice::WriteOnly));
    machine.write(expand(QString::fromUtf8(source.readAll())).toUtf8());
    // Closed so that the text is written out before the first Device makes the backend read it.
    machine.close();
    qputenv("HARDEL_FAKEHW", QFile::encodeName(machine.fileName()));

    // The first Device on this thread, made only after the variable points to the finished file.
    QVERIFY(Device(prefix + QLatin1String("a_root")).isValid());
}

void TestStorageAccessLookup::lookup_data()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // the device's name after the prefix; empty: none

    // The file lies below the mount points of both a_root and b_home, and the deeper one has to
    // win.
    QTest::addRow("below two nested mount points") << s("@ROOT@/home/user/file.txt") << s("b_home");
    QTest::addRow("mount point without trailing separator") << s("@ROOT@/home") << s("b_home");
    QTest::addRow("mount point with trailing separator") << s("@ROOT@/home/") << s("b_home");
    QTest::addRow("mount path without separator, outer") << s("@ROOT@") << s("a_root");
    QTest::addRow("directory of the outer volume") << s("@ROOT@/media") << s("a_root");
    // "/media/disk2" starts with the text "/media/disk" but is not inside it, so the answer falls
    // back to the outer volume.
    QTest::addRow("sibling sharing a prefix") << s("@ROOT@/media/disk2") << s("a_root");
    // c_disk and d_disk_again are mounted at the same path, so depth cannot decide and the order
    // of listing does.
    QTest::addRow("equal mount paths: first listed wins") << s("@ROOT@/media/disk") << s("c_disk");
    QTest::addRow("partition table skipped") << s("@ROOT@/home/user") << s("b_home");
    QTest::addRow("encrypted container skipped") << s("@ROOT@/home/user/secret") << s("b_home");
    QTest::addRow("access without a volume counts") << s("@ROOT@/net/x") << s("g_share");
    // An unmounted volume, taken as mounted at "/", used to claim every path no deeper mount held.
    QTest::addRow("unmounted volume without mount path claims nothing") << s("@TMP@") << s("");
    QTest::addRow("file system root: nothing mounted there") << s("/") << s("");
    QTest::addRow("unmounted volume keeps its mount path but holds nothing") << s("@ROOT@/media") << s("a_root");
    // "." exists, but it is compared as it stands and so matches no absolute mount path.
    QTest::addRow("relative path is not made absolute") << s(".") << s("");
}

void TestStorageAccessLookup::lookup()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    // Records every kind of message and keeps it off the test output, so that the last check can
    // demand complete silence.
    MessageLog messages(MessageLog::Keep::Everything, MessageLog::PassOn::No);
    const Device found = Device::storageAccessFromPath(expand(path));
    if (expected.isEmpty()) {
        // A path that exists but belongs to no mounted volume gives an invalid Device without a
        // warning, unlike the missing paths tested below.
        QVERIFY(!found.isValid());
    } else {
        QCOMPARE(found.udi(), prefix + expected);
        QVERIFY(found.isValid());
    }
    QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.dump()));
}

void TestStorageAccessLookup::missingPath_data()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted"); // the path as the debug stream quotes it

    QTest::addRow("missing file") << s("@ROOT@/home/nothing") << s("\"@ROOT@/home/nothing\"");
    // The path holds a real quote and a real tab. The debug stream writes them as a backslash with
    // a quote and a backslash with a t, and adds quotes around the whole.
    QTest::addRow("quote and tab escaped") << s("@ROOT@/a\"b\tc") << s("\"@ROOT@/a\\\"b\\tc\"");
    QTest::addRow("empty path") << s("") << s("\"\"");
}

void TestStorageAccessLookup::missingPath()
{
    QFETCH(QString, path);
    QFETCH(QString, quoted);

    MessageLog messages(MessageLog::Keep::Everything, MessageLog::PassOn::No);
    const Device found = Device::storageAccessFromPath(expand(path));
    QVERIFY(!found.isValid());
    QCOMPARE(found.udi(), QString());

    // Exactly one message, so the failure is neither silent nor reported twice.
    QCOMPARE(messages.entries().size(), 1);
    const MessageLog::Entry entry = messages.entries().first();
    QCOMPARE(entry.type, QtWarningMsg);
    QCOMPARE(entry.category, QStringLiteral("bx.hardel.frontend.devicemanager"));
    // The message has quotes of its own around a path that the debug stream has already quoted.
    // For the empty path that makes four quotes in a row before the dash.
    QCOMPARE(entry.text, QStringLiteral("Couldn't get StorageAccess for \"") + expand(quoted)
                             + QStringLiteral("\" - File doesn't exist"));
}

void TestStorageAccessLookup::indexAgreesWithWalk_data()
{
    // Steps: "unplug X", "plug X", "mount X", "unmount X", "set X key value" (a test driver's
    // change of a property), X a device name after the prefix.
    QTest::addColumn<QStringList>("steps");

    // Lets each row list its steps as plain literals; placeholders stay in them until the row
    // runs.
    const auto steps = [](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *step : list) {
            result.append(QString::fromUtf8(step));
        }
        return result;
    };
    QTest::addRow("nothing changes") << steps({});
    QTest::addRow("inner mount unplugged") << steps({"unplug b_home"});
    QTest::addRow("inner mount unplugged and plugged back") << steps({"unplug b_home", "plug b_home"});
    QTest::addRow("first of equal mount paths unplugged") << steps({"unplug c_disk"});
    // The replugged device must end up where a full walk finds it, since listing order decides
    // between c_disk and d_disk_again.
    QTest::addRow("first of equal mount paths plugged back") << steps({"unplug c_disk", "plug c_disk"});
    QTest::addRow("both at one mount path unplugged") << steps({"unplug d_disk_again", "unplug c_disk"});
    QTest::addRow("access without a volume unplugged") << steps({"unplug g_share", "plug g_share"});
    QTest::addRow("catch-all unplugged") << steps({"unplug h_unmounted"});
    QTest::addRow("unmounted and mounted") << steps({"unmount b_home", "mount h_unmounted", "mount b_home"});
    QTest::addRow("mount path set anew") << steps({"set h_unmounted mountPoint @ROOT@/media/disk2"});
    QTest::addRow("mount path moved over another")
        << steps({"set d_disk_again mountPoint @ROOT@/home", "unplug b_home"});
    // The trailing space matters: splitting at spaces then gives an empty fourth word, and the
    // mount path is set to the empty string.
    QTest::addRow("mount path removed") << steps({"set b_home mountPoint "});
    QTest::addRow("usage no longer a file system") << steps({"set b_home usage partitiontable"});
    QTest::addRow("usage becomes a file system") << steps({"set f_crypt usage filesystem"});
    // Changes the parents and leaves the mount paths alone, so an index that depends on the device
    // tree has to follow this as well.
    QTest::addRow("parent changed") << steps({"set c_disk parent /org/brunto/hardel/fakehw/b_home",
                                              "set b_home parent /org/brunto/hardel/fakehw/g_share"});
    QTest::addRow("parent changed, then unplugged and plugged")
        << steps({"set d_disk_again parent /org/brunto/hardel/fakehw/a_root", "unplug c_disk",
                  "unplug a_root", "plug c_disk", "plug a_root"});
}

void TestStorageAccessLookup::indexAgreesWithWalk()
{
    QFETCH(QStringList, steps);

    // Every probe is asked again after every step. They cover a file, nested and sibling
    // directories, the mount points, places outside the simulated tree and a relative path.
    const QStringList probes = {expand(QStringLiteral("@ROOT@/home/user/file.txt")),
                                expand(QStringLiteral("@ROOT@/home/user/secret")),
                                expand(QStringLiteral("@ROOT@/home")),
                                expand(QStringLiteral("@ROOT@/media/disk")),
                                expand(QStringLiteral("@ROOT@/media/disk2")),
                                expand(QStringLiteral("@ROOT@/net/x")),
                                expand(QStringLiteral("@ROOT@")),
                                m_dir.path(),
                                QStringLiteral("/"),
                                QStringLiteral(".")};
    // The thread only collects its findings here. The QtTest macros return from the function they
    // stand in, so they are left to the main thread, which reads both lists once the thread has
    // ended.
    QStringList mismatches;
    QStringList faults;

    // A thread of its own: a fresh registry and simulated machine for every row.
    QScopedPointer<QThread> thread(QThread::create([&] {
        const auto compareAll = [&](const QString &after) {
            for (const QString &path : probes) {
                // walk() and scan() are given a path ending in a separator, so that
                // "/media/disk2/" cannot match a mount at "/media/disk/". The root already ends in
                // one and stays as it is.
                const QString probe = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
                const QString indexed = Device::storageAccessFromPath(path).udi();
                const QString walked = StorageAccessIndex::walk(probe).udi();
                // The manager's own list of mounted storage, which the first look-up reads.
                const QString scanned = StorageAccessIndex::scan(probe).udi();
                // The walk is the yardstick: the index and the scan are each compared with it, and
                // all three results go into the report.
                if (indexed != walked || scanned != walked) {
                    mismatches.append(QStringLiteral("after %1: %2: index %3, scan %4, walk %5")
                                          .arg(after, path, indexed, scanned, walked));
                }
            }
            if (const Backends::Fake::FakeManager *manager = StorageTest::fakeManager()) {
                // Compares the manager's own record of mounted storage with what the devices
                // answer when asked one by one, which can show a stale entry that none of the
                // probes would hit.
                const QStringList listed = MountedStorageCheck::listed(*manager);
                const QStringList asked = MountedStorageCheck::asked(*manager);
                if (listed != asked) {
                    mismatches.append(QStringLiteral("after %1: the manager lists\n  %2\nthe devices say\n  %3")
                                          .arg(after, listed.join(QLatin1String("\n  ")), asked.join(QLatin1String("\n  "))));
                }
            }
        };
        // The first look-up walks, the second builds the index that the steps must keep right.
        compareAll(QStringLiteral("loading"));
        for (const QString &step : qAsConst(steps)) {
            // "set b_home usage partitiontable" becomes four words: the action, the device, the
            // property and the value.
            const QStringList words = expand(step).split(QLatin1Char(' '));
            const QString udi = prefix + words.value(1);
            Backends::Fake::FakeManager *manager = StorageTest::fakeManager();
            bool done = false;
            if (words.first() == QLatin1String("unplug") || words.first() == QLatin1String("plug")) {
                // Plugging needs a device that is not loaded, unplugging one that is. "plug
                // b_home" with b_home still loaded gives true != true, so the step counts as
                // failed and is not carried out.
                done = manager && (words.first() == QLatin1String("plug")) != bool(manager->loadedDevice(udi));
                if (done) {
                    // The step's first word is also the name of the slot to call.
                    QMetaObject::invokeMethod(manager, qPrintable(words.first()), Q_ARG(QString, udi));
                }
            } else if (words.first() == QLatin1String("mount") || words.first() == QLatin1String("unmount")) {
                Device device(udi);
                StorageAccess *access = device.as<StorageAccess>();
                // Goes through the frontend, which refuses to mount twice or to unmount what is
                // not mounted, so a step that would change nothing is reported.
                done = access && (words.first() == QLatin1String("mount") ? access->setup() : access->teardown());
            } else if (words.first() == QLatin1String("set")) {
                Backends::Fake::FakeDevice *device = manager ? manager->loadedDevice(udi) : nullptr;
                // The value is everything from the fourth word on, joined again so that spaces
                // inside it survive.
                done = device && device->setProperty(words.value(2), words.mid(3).join(QLatin1Char(' ')));
            }
            if (!done) {
                // Later steps build on earlier ones, so the row stops at the first that fails.
                faults.append(QStringLiteral("step failed: ") + step);
                return;
            }
            compareAll(step);
        }
    }));
    thread->start();
    // The thread's function uses this function's locals by reference, so it has to end before they
    // are read or destroyed.
    QVERIFY(thread->wait());
    // Checked first, because a failed step ends the row early and leaves the list of mismatches
    // incomplete.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestStorageAccessLookup)
#include "tst_storageaccesslookup.moc"
