// Sixteen threads at once, each with its own registry and its own copy of the simulated
// machine: they load it, list, query, mount and unmount, look up paths and hot-plug, round after
// round, while other threads start and end around them. Built with ThreadSanitizer this shows
// that the state they share (thread-local slots, the error type's id, the logging category,
// record reference counts) is shared safely; in any build that no thread sees another's
// hot-plug and that nothing is lost.

#include "hostileinput.h"

#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/StorageAccess>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace Hardel;
using namespace Hostile;

namespace
{
const int threadCount = 16;
const int rounds = 200;
const int disks = 4;
const int partitionsPerDisk = 4;
const int volumes = disks * partitionsPerDisk;
const int deviceCount = 1 + disks + volumes + 2 + 1; // computer, disks, volumes, batteries, cpu

QString udi(const QString &tail)
{
    return QStringLiteral("/org/brunto/hardel/fakehw/") + tail;
}

QString diskUdi(int disk)
{
    return udi(QStringLiteral("disk%1").arg(disk));
}

QString partitionUdi(int disk, int partition)
{
    return diskUdi(disk) + QStringLiteral("/part%1").arg(partition);
}

// Lets every thread through at once, so that the registries are made at the same moment. A
// standard mutex: ThreadSanitizer cannot see inside Qt's.
class StartLine
{
public:
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (++m_arrived == threadCount) {
            m_open.notify_all();
        }
        m_open.wait(lock, [this] { return m_arrived >= threadCount; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    int m_arrived = 0;
};

// What one thread saw; compared by the main thread after all have ended.
struct Outcome {
    QStringList problems;
    int added = 0;
    int removed = 0;
    int accessibilityChanges = 0;
    int roundsDone = 0;
};

void check(Outcome *outcome, bool ok, const QString &what)
{
    if (!ok && outcome->problems.size() < 20) {
        outcome->problems.append(what);
    }
}

void stress(int index, const QString &mountRoot, StartLine *start, Outcome *outcome)
{
    start->arriveAndWait();
    DeviceNotifier *notifier = DeviceNotifier::instance();
    QObject::connect(notifier, &DeviceNotifier::deviceAdded, [outcome](const QString &) { ++outcome->added; });
    QObject::connect(notifier, &DeviceNotifier::deviceRemoved, [outcome](const QString &) { ++outcome->removed; });
    QObject *manager = simulatedManager();
    check(outcome, manager, QStringLiteral("no simulated manager"));
    if (!manager) {
        return;
    }

    for (int round = 0; round < rounds; ++round) {
        const QString tag = QStringLiteral("thread %1 round %2: ").arg(index).arg(round);
        check(outcome, Device::allDevices().size() == deviceCount, tag + QStringLiteral("device count"));

        const QList<Device> accessible = Device::listFromQuery(QStringLiteral("IS StorageAccess"));
        check(outcome, accessible.size() == volumes, tag + QStringLiteral("storage accesses"));
        for (Device device : accessible) {
            StorageAccess *access = device.as<StorageAccess>();
            if (!access) {
                check(outcome, false, tag + QStringLiteral("no storage access on ") + device.udi());
                continue;
            }
            const QMetaObject::Connection changed = QObject::connect(
                access, &StorageAccess::accessibilityChanged, [outcome](bool, const QString &) { ++outcome->accessibilityChanges; });
            check(outcome, access->setup() && access->isAccessible(), tag + QStringLiteral("setup of ") + device.udi());
            check(outcome, Device::storageAccessFromPath(access->filePath()).udi() == device.udi(),
                  tag + QStringLiteral("path look-up of ") + access->filePath());
            check(outcome, access->teardown() && !access->isAccessible(), tag + QStringLiteral("teardown of ") + device.udi());
            QObject::disconnect(changed);
        }

        // A missing path: the look-up's warning, through the shared logging category.
        check(outcome, !Device::storageAccessFromPath(mountRoot + QStringLiteral("/missing")).isValid(),
              tag + QStringLiteral("look-up of a missing path"));

        // Hot-plug one partition of this thread's machine; a handle kept across it follows.
        const QString victim = partitionUdi((index + round) % disks, round % partitionsPerDisk);
        const Device kept(victim);
        QMetaObject::invokeMethod(manager, "unplug", Q_ARG(QString, victim));
        check(outcome, !kept.isValid() && Device::allDevices().size() == deviceCount - 1, tag + QStringLiteral("unplug"));
        check(outcome, Device::listFromQuery(QStringLiteral("IS StorageAccess")).size() == volumes - 1,
              tag + QStringLiteral("query after unplug"));
        QMetaObject::invokeMethod(manager, "plug", Q_ARG(QString, victim));
        check(outcome, kept.isValid() && kept.parentUdi() == diskUdi((index + round) % disks), tag + QStringLiteral("plug"));

        check(outcome, Device::listFromQuery(QStringLiteral("[IS Battery OR Processor.number == 3]")).size() == 3,
              tag + QStringLiteral("compound query"));
        ++outcome->roundsDone;
    }
}
}

class TestThreadStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sixteenRegistries();

private:
    QTemporaryDir m_dir;
};

void TestThreadStress::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QByteArray xml = "<machine>\n<device udi=\"" + udi(QStringLiteral("computer")).toUtf8()
        + "\"><property key=\"name\">Computer</property></device>\n";
    for (int disk = 0; disk < disks; ++disk) {
        xml += "<device udi=\"" + diskUdi(disk).toUtf8() + "\"><property key=\"parent\">" + udi(QStringLiteral("computer")).toUtf8()
            + "</property><property key=\"interfaces\">Block,StorageDrive</property></device>\n";
        for (int partition = 0; partition < partitionsPerDisk; ++partition) {
            const QString mountPoint = m_dir.filePath(QStringLiteral("disk%1-part%2").arg(disk).arg(partition));
            QVERIFY(QDir().mkpath(mountPoint));
            xml += "<device udi=\"" + partitionUdi(disk, partition).toUtf8() + "\"><property key=\"parent\">" + diskUdi(disk).toUtf8()
                + "</property><property key=\"interfaces\">Block,StorageVolume,StorageAccess</property>"
                  "<property key=\"usage\">filesystem</property><property key=\"isMounted\">false</property>"
                  "<property key=\"mountPoint\">" + mountPoint.toHtmlEscaped().toUtf8() + "</property></device>\n";
        }
    }
    for (int battery = 0; battery < 2; ++battery) {
        xml += "<device udi=\"" + udi(QStringLiteral("battery%1").arg(battery)).toUtf8() + "\"><property key=\"parent\">"
            + udi(QStringLiteral("computer")).toUtf8() + "</property><property key=\"interfaces\">Battery</property></device>\n";
    }
    xml += "<device udi=\"" + udi(QStringLiteral("cpu")).toUtf8() + "\"><property key=\"parent\">" + udi(QStringLiteral("computer")).toUtf8()
        + "</property><property key=\"interfaces\">Processor</property><property key=\"number\">3</property></device>\n</machine>\n";
    const QString path = m_dir.filePath(QStringLiteral("machine.xml"));
    QVERIFY(writeFile(path, xml));
    qputenv("HARDEL_FAKEHW", QFile::encodeName(path));
}

void TestThreadStress::sixteenRegistries()
{
    WarningLog log;
    StartLine start;
    std::vector<Outcome> outcomes(threadCount);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back(QThread::create(stress, i, m_dir.path(), &start, &outcomes[i]));
        threads.back()->start();
    }
    for (const auto &thread : threads) {
        QVERIFY(thread->wait());
    }

    for (int i = 0; i < threadCount; ++i) {
        const Outcome &outcome = outcomes[i];
        QCOMPARE(outcome.problems, QStringList());
        QCOMPARE(outcome.roundsDone, rounds);
        // Each thread heard its own hot-plug only, and every mount and unmount of its own.
        QCOMPARE(outcome.removed, rounds);
        QCOMPARE(outcome.added, rounds);
        QCOMPARE(outcome.accessibilityChanges, rounds * volumes * 2);
    }
    const QString missing = QStringLiteral("Couldn't get StorageAccess for \"\"%1/missing\"\" - File doesn't exist").arg(m_dir.path());
    const QStringList warnings = log.take();
    QCOMPARE(warnings.size(), threadCount * rounds);
    QCOMPARE(warnings.count(missing), threadCount * rounds);
}

QTEST_GUILESS_MAIN(TestThreadStress)
#include "tst_threadstress.moc"
