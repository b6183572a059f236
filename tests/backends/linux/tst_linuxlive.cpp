// The live backend on the machine the tests run on, compared with what util-linux's lsblk and
// findmnt say about the same machine.

#include <Hardel/Block>
#include <Hardel/Device>
#include <Hardel/StorageAccess>
#include <Hardel/StorageDrive>
#include <Hardel/StorageVolume>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

using namespace Hardel;

namespace
{
// The JSON a tool prints, or an empty document when it cannot run.
QJsonDocument run(const QString &tool, const QStringList &arguments)
{
    // Looked up on PATH first, so a machine without the tool gives a null document and the caller
    // can skip its test.
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        return QJsonDocument();
    }
    QProcess process;
    process.start(tool, arguments);
    // waitForFinished also returns false when the process could not start, so that case, a run of
    // over 30 seconds and a non-zero exit code all end as a null document.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QJsonDocument();
    }
    // Output that is not valid JSON gives a null document too, so the callers need just one isNull
    // check for every way a run can fail.
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

QString blockUdi(const QString &kernelName)
{
    return QStringLiteral("/org/brunto/hardel/linux/block/") + kernelName;
}
}

// initTestCase reads lsblk once into m_blocks and both tests work from that list. A QSKIP there
// skips the whole class, so the tests can rely on a list with entries.
class TestLinuxLive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void blockDevicesAsLsblk();
    void mountsAsFindmnt();

private:
    // The rows of lsblk, each with kname, maj:min and size; mountsAsFindmnt also uses them to turn
    // device numbers into names.
    QJsonArray m_blocks;
};

void TestLinuxLive::initTestCase()
{
    // With --list the partitions are rows of their own instead of children nested under their
    // disk, and with --bytes a size is a plain count and not text such as "1G".
    const QJsonDocument lsblk = run(QStringLiteral("lsblk"), {QStringLiteral("--json"), QStringLiteral("--bytes"), QStringLiteral("--list"),
                                                               QStringLiteral("-o"), QStringLiteral("KNAME,MAJ:MIN,SIZE")});
    if (lsblk.isNull()) {
        QSKIP("lsblk (util-linux) is not installed or does not run here");
    }
    m_blocks = lsblk.object().value(QStringLiteral("blockdevices")).toArray();
    if (m_blocks.isEmpty()) {
        QSKIP("lsblk lists no block devices on this machine");
    }
    QVERIFY(!Device::allDevices().isEmpty());
    QCOMPARE(Device::allDevices().constFirst().udi(), QStringLiteral("/org/brunto/hardel/linux/computer"));
}

void TestLinuxLive::blockDevicesAsLsblk()
{
    for (const QJsonValue &entry : qAsConst(m_blocks)) {
        const QJsonObject block = entry.toObject();
        const QString name = block.value(QStringLiteral("kname")).toString();
        // QJsonValue hands numbers out as doubles, which hold whole byte counts exactly up to 2^53
        // (8 PiB).
        const qulonglong size = qulonglong(block.value(QStringLiteral("size")).toDouble());
        const Device device(blockUdi(name));
        // All three conditions are needed: a loop device with a size, or another kind of block
        // device the backend does not know, still fails below.
        if (!device.isValid() && name.startsWith(QLatin1String("loop")) && size == 0) {
            continue; // a loop device without a backing file, which the backend leaves out
        }
        QVERIFY2(device.isValid(), qPrintable(name));
        const Block *node = device.as<Block>();
        QVERIFY2(node, qPrintable(name));
        QCOMPARE(QStringLiteral("%1:%2").arg(node->deviceMajor()).arg(node->deviceMinor()),
                 block.value(QStringLiteral("maj:min")).toString());
        // A block device need not be a drive or a volume, so a size is compared just where the
        // backend offers the interface.
        if (const StorageDrive *drive = device.as<StorageDrive>()) {
            QCOMPARE(drive->size(), size);
        }
        if (const StorageVolume *volume = device.as<StorageVolume>()) {
            QCOMPARE(volume->size(), size);
        }
    }
}

void TestLinuxLive::mountsAsFindmnt()
{
    const QJsonDocument findmnt = run(QStringLiteral("findmnt"), {QStringLiteral("--json"), QStringLiteral("--list"), QStringLiteral("-o"),
                                                                  QStringLiteral("TARGET,MAJ:MIN,FSROOT")});
    if (findmnt.isNull()) {
        QSKIP("findmnt (util-linux) is not installed or does not run here");
    }
    // findmnt is asked for device numbers and not names, so "8:1" has to be turned into "sda1"
    // before a UDI can be built.
    QHash<QString, QString> names; // major:minor to kernel name
    for (const QJsonValue &entry : qAsConst(m_blocks)) {
        names.insert(entry.toObject().value(QStringLiteral("maj:min")).toString(), entry.toObject().value(QStringLiteral("kname")).toString());
    }
    // Each block device's mounts in table order; the backend shows the first of the whole file system.
    QHash<QString, QStringList> whole;
    QHash<QString, QStringList> any;
    for (const QJsonValue &entry : findmnt.object().value(QStringLiteral("filesystems")).toArray()) {
        const QJsonObject mount = entry.toObject();
        const QString name = names.value(mount.value(QStringLiteral("maj:min")).toString());
        // Mounts whose number lsblk does not list, such as those of proc or tmpfs, have no block
        // device to compare.
        if (name.isEmpty()) {
            continue;
        }
        any[name] << mount.value(QStringLiteral("target")).toString();
        // FSROOT is "/" when the whole file system is mounted, and a path such as "/srv" for a
        // bind mount of a directory.
        if (mount.value(QStringLiteral("fsroot")).toString() == QLatin1String("/")) {
            whole[name] << mount.value(QStringLiteral("target")).toString();
        }
    }
    if (any.isEmpty()) {
        QSKIP("findmnt shows no mount of a block device on this machine");
    }
    for (auto it = any.cbegin(); it != any.cend(); ++it) {
        Device device(blockUdi(it.key()));
        const StorageAccess *access = device.as<StorageAccess>();
        QVERIFY2(access, qPrintable(it.key()));
        QVERIFY2(access->isAccessible(), qPrintable(it.key()));
        // Falls back to the full list when no mount shows the whole file system. With /srv (root
        // /srv) listed before /data (root /), any holds both, whole holds /data, and /data is
        // expected. Neither list can be empty here, since an entry is created together with its
        // first target.
        const QStringList expected = whole.value(it.key(), it.value());
        QCOMPARE(access->filePath(), expected.constFirst());
        // The way back: looking up the mount point has to lead to the same device.
        QCOMPARE(Device::storageAccessFromPath(expected.constFirst()).udi(), device.udi());
    }
}

QTEST_GUILESS_MAIN(TestLinuxLive)
#include "tst_linuxlive.moc"
