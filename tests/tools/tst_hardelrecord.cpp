// "hardel record" of the running machine, the way lsblk and findmnt see it, and its arguments.
// What it writes of each kind of device is tested over umockdev testbeds (tst_hardelsession).

#include "hardelprocess.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>

#include <unistd.h>

namespace
{
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The devices of a machine file: UDI to its properties.
QHash<QString, QHash<QString, QString>> machineDevices(const QByteArray &xml)
{
    QHash<QString, QHash<QString, QString>> devices;
    QXmlStreamReader reader(xml);
    QString udi;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            continue;
        }
        if (reader.name() == QLatin1String("device")) {
            udi = reader.attributes().value(QLatin1String("udi")).toString();
            devices[udi];
        } else if (reader.name() == QLatin1String("property")) {
            const QString key = reader.attributes().value(QLatin1String("key")).toString();
            devices[udi].insert(key, reader.readElementText());
        }
    }
    return reader.hasError() ? QHash<QString, QHash<QString, QString>>() : devices;
}

QString numbers(const QString &major, const QString &minor)
{
    return major + QLatin1Char(':') + minor;
}

// A tool's JSON output, or an empty document when the tool is missing or fails.
QJsonDocument runJson(const QString &program, const QStringList &arguments)
{
    const ProgramRun run = runProgram(program, arguments, QProcessEnvironment::systemEnvironment());
    return run.finished && run.exitCode == 0 ? QJsonDocument::fromJson(run.out) : QJsonDocument();
}

struct BlockDevice {
    QString name;
    QString path;
    QString numbers;
    qint64 size = -1;
    QStringList mountPoints;
};

// lsblk's devices, each once (a device built on two others is listed below both).
QList<BlockDevice> lsblkDevices(const QString &lsblk)
{
    // MOUNTPOINTS and PATH are newer than MOUNTPOINT.
    QJsonDocument document = runJson(lsblk, {QStringLiteral("--json"), QStringLiteral("--bytes"), QStringLiteral("--output"),
                                             QStringLiteral("NAME,PATH,MAJ:MIN,SIZE,MOUNTPOINTS")});
    if (document.isNull()) {
        document = runJson(lsblk, {QStringLiteral("--json"), QStringLiteral("--bytes"), QStringLiteral("--output"),
                                   QStringLiteral("NAME,MAJ:MIN,SIZE,MOUNTPOINT")});
    }
    QList<BlockDevice> devices;
    QSet<QString> seen;
    QList<QJsonObject> pending;
    for (const QJsonValue &value : document.object().value(QLatin1String("blockdevices")).toArray()) {
        pending << value.toObject();
    }
    while (!pending.isEmpty()) {
        const QJsonObject object = pending.takeFirst();
        for (const QJsonValue &child : object.value(QLatin1String("children")).toArray()) {
            pending << child.toObject();
        }
        BlockDevice device;
        device.name = object.value(QLatin1String("name")).toString();
        device.path = object.value(QLatin1String("path")).toString(QStringLiteral("/dev/") + device.name);
        device.numbers = object.value(QLatin1String("maj:min")).toString();
        const QJsonValue size = object.value(QLatin1String("size"));
        device.size = size.isString() ? size.toString().toLongLong() : qint64(size.toDouble(-1));
        QJsonArray mounts = object.value(QLatin1String("mountpoints")).toArray();
        if (object.contains(QLatin1String("mountpoint"))) {
            mounts = QJsonArray{object.value(QLatin1String("mountpoint"))};
        }
        for (const QJsonValue &mount : mounts) {
            // Active swap shows as "[SWAP]", which is no mount point.
            if (mount.isString() && !mount.toString().startsWith(QLatin1Char('['))) {
                device.mountPoints << mount.toString();
            }
        }
        if (!seen.contains(device.numbers)) {
            seen.insert(device.numbers);
            devices << device;
        }
    }
    return devices;
}
}

class TestHardelRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noLiveBackend();
    void badArguments_data();
    void badArguments();
    void runningMachineBlockDevices();
    void runningMachinePaths();

private:
    QTemporaryDir m_dir;
    QString record();
    QString m_recorded; ///< the running machine's recording, once made
};

void TestHardelRecord::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestHardelRecord::noLiveBackend()
{
#ifdef HARDEL_TOOL_LIVE_BACKEND
    QSKIP("this build has the live backend");
#else
    // Without the live backend there is nothing to read the machine with.
    const HardelRun run = runHardel({QStringLiteral("record")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QLatin1String("this build has no live backend")), qPrintable(run.err));
#endif
}

// Records the running machine into a file of the temporary folder, once, and returns its path;
// empty on failure.
QString TestHardelRecord::record()
{
    if (!m_recorded.isEmpty()) {
        return m_recorded;
    }
    const QString output = m_dir.path() + QStringLiteral("/running.xml");
    const HardelRun run = runHardel({QStringLiteral("record"), QStringLiteral("-o"), output});
    if (!run.finished || run.exitCode != 0) {
        qWarning("hardel record failed: %s", qPrintable(run.err));
        return QString();
    }
    // Whatever the machine, the file loads as it is.
    const HardelRun check = runHardel({QStringLiteral("check"), output});
    if (check.exitCode != 0) {
        qWarning("hardel check found problems: %s", qPrintable(check.out));
        return QString();
    }
    m_recorded = output;
    return output;
}

void TestHardelRecord::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

#ifdef HARDEL_TOOL_LIVE_BACKEND
    QTest::addRow("output in a missing folder") << QStringList{QStringLiteral("-o"), QStringLiteral("/nonexistent/machine.xml")}
                                                << QStringLiteral("hardel record: cannot write /nonexistent/machine.xml: ");
#endif
    QTest::addRow("a session without a machine file")
        << QStringList{QStringLiteral("--session"), QStringLiteral("session.hsh")}
        << QStringLiteral("hardel record: --session needs -o FILE");
    QTest::addRow("the old root option") << QStringList{QStringLiteral("--root"), QStringLiteral("/")}
                                         << QStringLiteral("hardel: Unknown option 'root'.");
    QTest::addRow("an argument") << QStringList{QStringLiteral("machine.xml")} << QStringLiteral("hardel: record: too many arguments");
}

void TestHardelRecord::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const HardelRun run = runHardel(QStringList{QStringLiteral("record")} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    // Notes on what the machine file cannot hold may come first.
    QVERIFY2(run.err.startsWith(message) || run.err.contains(QLatin1Char('\n') + message), qPrintable(run.err));
}

// Every block device lsblk lists is in the recording with its numbers, size and a mount point
// that lsblk lists too.
void TestHardelRecord::runningMachineBlockDevices()
{
#ifndef HARDEL_TOOL_LIVE_BACKEND
    QSKIP("this build has no live backend to record the machine with");
#endif
    const QString lsblk = QStandardPaths::findExecutable(QStringLiteral("lsblk"));
    if (lsblk.isEmpty()) {
        QSKIP("lsblk is not installed");
    }
    const QList<BlockDevice> expected = lsblkDevices(lsblk);
    if (expected.isEmpty()) {
        QSKIP("lsblk lists no block device here (a container?)");
    }
    const QString file = record();
    QVERIFY(!file.isEmpty());
    const QHash<QString, QHash<QString, QString>> devices = machineDevices(readAll(file));
    QVERIFY(devices.contains(prefix + QStringLiteral("computer")));
    QHash<QString, QHash<QString, QString>> byNumbers;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it->contains(QStringLiteral("major"))) {
            byNumbers.insert(numbers(it->value(QStringLiteral("major")), it->value(QStringLiteral("minor"))), it.value());
        }
    }
    for (const BlockDevice &device : expected) {
        const QString what = device.name + QLatin1Char(' ') + device.numbers;
        QVERIFY2(byNumbers.contains(device.numbers), qPrintable(what + QStringLiteral(" is not recorded")));
        const QHash<QString, QString> properties = byNumbers.value(device.numbers);
        QCOMPARE(properties.value(QStringLiteral("size")).toLongLong(), device.size);
        const QString mountPoint = properties.value(QStringLiteral("mountPoint"));
        if (device.mountPoints.isEmpty()) {
            QVERIFY2(mountPoint.isNull(), qPrintable(what + QStringLiteral(" is recorded mounted at ") + mountPoint));
        } else {
            const QString shown = device.mountPoints.join(QLatin1String(", "));
            QVERIFY2(device.mountPoints.contains(mountPoint),
                     qPrintable(what + QStringLiteral(" is recorded at \"%1\", lsblk shows %2").arg(mountPoint, shown)));
        }
    }
}

// For paths on block-device file systems, the recorded machine names the device findmnt names.
void TestHardelRecord::runningMachinePaths()
{
#ifndef HARDEL_TOOL_LIVE_BACKEND
    QSKIP("this build has no live backend to record the machine with");
#endif
    const QString lsblk = QStandardPaths::findExecutable(QStringLiteral("lsblk"));
    const QString findmnt = QStandardPaths::findExecutable(QStringLiteral("findmnt"));
    if (lsblk.isEmpty() || findmnt.isEmpty()) {
        QSKIP("lsblk or findmnt is not installed");
    }
    const QList<BlockDevice> blockDevices = lsblkDevices(lsblk);
    QHash<QString, QString> numbersOfPath; // device file to major:minor
    QStringList paths{QStringLiteral("/"), QDir::homePath(), QDir::tempPath(), QDir::currentPath(), QStringLiteral(HARDEL_TEST_DATA)};
    for (const BlockDevice &device : blockDevices) {
        numbersOfPath.insert(QFileInfo(device.path).canonicalFilePath(), device.numbers);
        numbersOfPath.insert(device.path, device.numbers);
        paths += device.mountPoints;
    }
    const QString file = record();
    QVERIFY(!file.isEmpty());
    const QHash<QString, QHash<QString, QString>> devices = machineDevices(readAll(file));
    QHash<QString, QString> udiOfNumbers;
    QHash<QString, QString> mountPointOfUdi;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        udiOfNumbers.insert(numbers(it->value(QStringLiteral("major")), it->value(QStringLiteral("minor"))), it.key());
        mountPointOfUdi.insert(it.key(), it->value(QStringLiteral("mountPoint")));
    }

    int checked = 0;
    paths.removeDuplicates();
    for (const QString &candidate : qAsConst(paths)) {
        const QString path = QFileInfo(candidate).canonicalFilePath();
        if (path.isEmpty()) {
            continue; // a file bind-mounted over, gone since, or not readable
        }
        const QJsonObject mount = runJson(findmnt, {QStringLiteral("--json"), QStringLiteral("--target"), path, QStringLiteral("--output"),
                                                    QStringLiteral("TARGET,SOURCE,MAJ:MIN")})
                                      .object()
                                      .value(QLatin1String("filesystems"))
                                      .toArray()
                                      .at(0)
                                      .toObject();
        // btrfs and fuseblk report anonymous numbers; their source names the device then.
        QString mountNumbers = mount.value(QLatin1String("maj:min")).toString();
        if (!udiOfNumbers.contains(mountNumbers) || mountNumbers.startsWith(QLatin1String("0:"))) {
            QString source = mount.value(QLatin1String("source")).toString();
            source = source.left(source.indexOf(QLatin1Char('['))); // "/dev/sda2[/@home]"
            mountNumbers = numbersOfPath.value(QFileInfo(source).canonicalFilePath(), numbersOfPath.value(source));
        }
        const QString udi = udiOfNumbers.value(mountNumbers);
        if (mountNumbers.isEmpty() || udi.isEmpty()) {
            continue; // not on a block device
        }
        const QString target = mount.value(QLatin1String("target")).toString();
        if (mountPointOfUdi.value(udi) != target) {
            // A machine file holds one mount point per device.
            qInfo("%s: %s is mounted more than once, recorded at %s", qPrintable(path), qPrintable(udi),
                  qPrintable(mountPointOfUdi.value(udi)));
            continue;
        }
        const HardelRun run = runHardel({QStringLiteral("--machine"), file, QStringLiteral("storage"), path});
        QVERIFY(run.finished);
        QVERIFY2(run.out == udi + QLatin1Char('\n'),
                 qPrintable(QStringLiteral("%1: findmnt names %2 (%3), the recorded machine %4%5")
                                .arg(path, target, udi, run.out, run.err)));
        ++checked;
    }
    if (checked == 0) {
        QSKIP("no path checked lies on a block-device file system here");
    }
}

QTEST_GUILESS_MAIN(TestHardelRecord)
#include "tst_hardelrecord.moc"
