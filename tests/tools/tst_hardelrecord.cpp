// "hardel record": machine trees recorded into machine files that the library loads as the trees
// describe them, and the running machine recorded the way lsblk and findmnt see it.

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
// Ends in a slash so that a device's short name can be appended as it is: "block/sda" gives
// "/org/brunto/hardel/fakehw/block/sda".
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");

QString tree(const QString &name)
{
    // HARDEL_TEST_DATA has to be a string literal supplied by the build, since it is joined to
    // "/record/" by literal concatenation and not at run time.
    return QStringLiteral(HARDEL_TEST_DATA "/record/") + name;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened and an empty file look the same to the callers. In
    // machineDevices() both end as an XML error, and so as no devices.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The devices of a machine file: UDI to its properties.
QHash<QString, QHash<QString, QString>> machineDevices(const QByteArray &xml)
{
    // A single flat pass: udi remembers the device element started last, and the properties that
    // follow are filed under it until the next device starts.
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
            // operator[] inserts an empty entry, so a device without properties still appears in
            // the result.
            devices[udi];
        } else if (reader.name() == QLatin1String("property")) {
            // The key has to be read before the text: readElementText() moves the reader on to the
            // end of the element, where the attributes are gone.
            const QString key = reader.attributes().value(QLatin1String("key")).toString();
            devices[udi].insert(key, reader.readElementText());
        }
    }
    // A file that breaks off or is malformed yields no devices at all, not the part read before
    // the error, so a test cannot pass on half a recording.
    return reader.hasError() ? QHash<QString, QHash<QString, QString>>() : devices;
}

// Joins "259" and "1" to "259:1", the form in which lsblk and findmnt print MAJ:MIN, so the result
// can be compared with theirs and used as a hash key. Two empty strings give ":", which is no
// device's number.
QString numbers(const QString &major, const QString &minor)
{
    return major + QLatin1Char(':') + minor;
}

// A tool's JSON output, or an empty document when the tool is missing or fails.
QJsonDocument runJson(const QString &program, const QStringList &arguments)
{
    const ProgramRun run = runProgram(program, arguments, QProcessEnvironment::systemEnvironment());
    // Output that is not valid JSON gives a null document as well, so the callers have one failure
    // to deal with, whatever its cause.
    return run.finished && run.exitCode == 0 ? QJsonDocument::fromJson(run.out) : QJsonDocument();
}

// Copies the tree @p from to @p to, keeping links as links with their targets as written, so
// that relative links lead within the copy (and dangling ones stay dangling).
bool copyTree(const QString &from, const QString &to)
{
    // mkpath() also succeeds when the folder is there already. The first failure ends the whole
    // copy and leaves what was copied so far; the caller's temporary folder takes that away.
    if (!QDir().mkpath(to)) {
        return false;
    }
    // Hidden brings in names that start with a dot, and System brings in links that lead nowhere,
    // which Qt otherwise leaves out of a listing. Without NoDotAndDotDot the recursion would enter
    // the folder itself again and never end.
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Links have to be tested first: isDir() follows them, so a link to a folder would be
        // copied as a folder, and one leading back up the tree would recurse without end.
        if (entry.isSymLink()) {
            char link[4096];
            const ssize_t size = ::readlink(QFile::encodeName(entry.filePath()).constData(), link, sizeof link);
            // readlink() neither terminates its result nor reports that it cut it short. A result
            // that fills the buffer may be cut, so it counts as a failure: 4095 bytes is the
            // longest target accepted. The QByteArray built from the size adds the terminating
            // zero that symlink() needs.
            if (size < 0 || size == ssize_t(sizeof link)
                || ::symlink(QByteArray(link, int(size)).constData(), QFile::encodeName(target).constData()) != 0) {
                return false;
            }
        } else if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target)) {
                return false;
            }
        } else if (!QFile::copy(entry.filePath(), target)) {
            // QFile::copy() does not overwrite, so the copy has to go to a folder that does not
            // hold these files yet.
            return false;
        }
    }
    return true;
}

// One device as lsblk describes it. The numbers, "major:minor", are its identity here; the name
// and path can be spelled differently by different tools.
struct BlockDevice {
    QString name;
    QString path;
    QString numbers;
    // -1 means that lsblk gave no size, which is not the same as 0, the size of a drive without a
    // medium.
    qint64 size = -1;
    QStringList mountPoints;
};

// lsblk's devices, each once (a device built on two others is listed below both).
QList<BlockDevice> lsblkDevices(const QString &lsblk)
{
    // MOUNTPOINTS and PATH are newer than MOUNTPOINT.
    QJsonDocument document = runJson(lsblk, {QStringLiteral("--json"), QStringLiteral("--bytes"), QStringLiteral("--output"),
                                             QStringLiteral("NAME,PATH,MAJ:MIN,SIZE,MOUNTPOINTS")});
    // An lsblk that does not know one of the columns fails as a whole, so the second call asks for
    // the older columns alone. If that fails too, the document stays null, the loops below find
    // nothing and the list comes back empty.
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
    // Breadth first: children are queued behind everything already waiting, so a disk comes before
    // its partitions, and those before what is built on them.
    while (!pending.isEmpty()) {
        const QJsonObject object = pending.takeFirst();
        for (const QJsonValue &child : object.value(QLatin1String("children")).toArray()) {
            pending << child.toObject();
        }
        BlockDevice device;
        device.name = object.value(QLatin1String("name")).toString();
        // The second call has no PATH column, so the path is then made from the name: "sda1"
        // becomes "/dev/sda1".
        device.path = object.value(QLatin1String("path")).toString(QStringLiteral("/dev/") + device.name);
        device.numbers = object.value(QLatin1String("maj:min")).toString();
        const QJsonValue size = object.value(QLatin1String("size"));
        // The size may come as a JSON string or as a JSON number, so both are taken. A number
        // passes through a double, which is exact up to 2^53 bytes. A null or absent size gives
        // -1.
        device.size = size.isString() ? size.toString().toLongLong() : qint64(size.toDouble(-1));
        // "mountpoints" is an array, in which an unmounted device can have a null entry; the older
        // "mountpoint" is a single value. Wrapping that value in an array lets the same loop serve
        // both, and isString() there drops the nulls.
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
        // For a RAID on sda1 and sdb1, the second listing carries the same numbers as the first
        // and is dropped. Its children are queued again as well, and are dropped in the same way.
        if (!seen.contains(device.numbers)) {
            seen.insert(device.numbers);
            devices << device;
        }
    }
    return devices;
}
}

// Two kinds of tests share this class: those that record prepared trees with a known result, and
// those that record the running machine and take lsblk and findmnt as the reference. Qt Test calls
// initTestCase() first, then the slots in the order of their declaration, and runs a slot once for
// each row that the slot of the same name with "_data" adds. The recordings made through record()
// are kept in m_dir and shared between the tests.
class TestHardelRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void trees_data();
    void trees();
    void readings_data();
    void readings();
    void lookups_data();
    void lookups();
    void badArguments_data();
    void badArguments();
    void runningMachineBlockDevices();
    void runningMachinePaths();

private:
    // Holds the recordings and is deleted with the test object, so the paths in m_recorded stay
    // valid for the whole run.
    QTemporaryDir m_dir;
    QString record(const QString &root);
    QHash<QString, QString> m_recorded; ///< tree to its recording
};

void TestHardelRecord::initTestCase()
{
    // When initTestCase() fails, Qt Test runs none of the other tests, so they can rely on the
    // folder being there.
    QVERIFY(m_dir.isValid());
}

// Records @p root (empty: the running machine) into a file of the temporary folder, once, and
// returns its path; empty on failure.
QString TestHardelRecord::record(const QString &root)
{
    // A recording that succeeded is reused; one that failed is not remembered, so the next caller
    // tries again.
    const auto known = m_recorded.constFind(root);
    if (known != m_recorded.constEnd()) {
        return known.value();
    }
    // The file is named after the last part of the root: ".../record/laptop" is recorded to
    // "laptop.xml". Two roots ending in the same name would overwrite each other's recording, and
    // "running" and "machine" (used by trees()) are taken.
    const QString output = m_dir.path() + QLatin1Char('/') + (root.isEmpty() ? QStringLiteral("running") : QFileInfo(root).fileName())
        + QStringLiteral(".xml");
    QStringList arguments{QStringLiteral("record"), QStringLiteral("-o"), output};
    if (!root.isEmpty()) {
        arguments << QStringLiteral("--root") << root;
    }
    const HardelRun run = runHardel(arguments);
    // QVERIFY cannot be used here, because it leaves the function with a plain return and this one
    // returns a string. The callers therefore have to check for the empty path themselves.
    if (!run.finished || run.exitCode != 0) {
        qWarning("hardel record failed: %s", qPrintable(run.err));
        return QString();
    }
    m_recorded.insert(root, output);
    return output;
}

void TestHardelRecord::trees_data()
{
    QTest::addColumn<QString>("root"); // empty: an empty folder made here
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("without"); // recorded from a copy of the tree without this folder
    QTest::addColumn<QStringList>("notes"); // ROOT stands for the root folder

    const QString laptop = tree(QStringLiteral("laptop"));
    const QString expectedLaptop = tree(QStringLiteral("laptop.expected.xml"));
    QTest::addRow("laptop") << laptop << expectedLaptop << QString() << QStringList();
    QTest::addRow("desktop") << tree(QStringLiteral("desktop")) << tree(QStringLiteral("desktop.expected.xml")) << QString()
                             << QStringList();
    // Either list of block devices is enough.
    QTest::addRow("laptop without /sys/class/block") << laptop << expectedLaptop << QStringLiteral("sys/class/block") << QStringList();
    QTest::addRow("laptop without /sys/block") << laptop << expectedLaptop << QStringLiteral("sys/block") << QStringList();
    // The notes are compared as a list, so they have to stand in the order in which the tool
    // prints them.
    QTest::addRow("nothing readable")
        << tree(QStringLiteral("nothing")) << tree(QStringLiteral("nothing.expected.xml")) << QString()
        << QStringList{QStringLiteral("hardel record: ROOT/proc/self/mountinfo:1: not a mount entry; skipped"),
                       QStringLiteral("hardel record: skipping ROOT/sys/block/sda: the link leads nowhere"),
                       QStringLiteral("hardel record: cannot read ROOT/dev/disk: no labels or UUIDs recorded"),
                       QStringLiteral("hardel record: cannot read ROOT/sys/class/power_supply: no batteries or power supplies recorded"),
                       QStringLiteral("hardel record: ROOT/proc/cpuinfo lists no processor; none recorded")};
    // Expects the same machine file as the row above: whether a source is unusable or absent
    // changes the notes, not the recording.
    QTest::addRow("empty folder")
        << QString() << tree(QStringLiteral("nothing.expected.xml")) << QString()
        << QStringList{QStringLiteral("hardel record: cannot read ROOT/proc/self/mountinfo: no such file; no mounts recorded"),
                       QStringLiteral("hardel record: cannot read ROOT/sys/block or ROOT/sys/class/block: no block devices recorded"),
                       QStringLiteral("hardel record: cannot read ROOT/sys/class/power_supply: no batteries or power supplies recorded"),
                       QStringLiteral("hardel record: cannot read ROOT/proc/cpuinfo: no such file; no processors recorded")};
}

void TestHardelRecord::trees()
{
    QFETCH(QString, root);
    QFETCH(QString, expected);
    QFETCH(QString, without);
    QFETCH(QStringList, notes);
    // Serves as the empty root, or holds the reduced copy of a tree, depending on the row; it is
    // deleted when the row ends. The prepared trees themselves are not modified.
    QTemporaryDir copy;
    QVERIFY(copy.isValid());
    if (root.isEmpty()) {
        root = copy.path();
    } else if (!without.isEmpty()) {
        const QString target = copy.path() + QStringLiteral("/tree");
        QVERIFY(copyTree(root, target));
        // A link inside the removed folder goes as a link; what it leads to stays in the copy and
        // can still be reached through the other list.
        QVERIFY(QDir(target + QLatin1Char('/') + without).removeRecursively());
        root = target;
    }
    // Each row overwrites this file. It is not entered in m_recorded, so readings() and lookups()
    // make recordings of their own.
    const QString output = m_dir.path() + QStringLiteral("/machine.xml");
    const HardelRun run = runHardel({QStringLiteral("record"), QStringLiteral("--root"), root, QStringLiteral("-o"), output});
    QVERIFY(run.finished);
    // With -o the machine goes to the file and the notes to standard error, so standard output has
    // to stay empty.
    QCOMPARE(run.out, QString());
    QStringList written = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The root's path differs between machines and runs, so it is replaced before comparing:
    // "/tmp/x/proc/cpuinfo" becomes "ROOT/proc/cpuinfo". The canonical path is the one looked for,
    // which matters when the folder is reached through a link. This comes before the exit code so
    // that a failed run shows its messages.
    QCOMPARE(written.replaceInStrings(QFileInfo(root).canonicalFilePath(), QStringLiteral("ROOT")), notes);
    QCOMPARE(run.exitCode, 0);

    // Line by line, so that a difference names its line.
    const QByteArray recorded = readAll(output);
    QCOMPARE(QString::fromUtf8(recorded).split(QLatin1Char('\n')), QString::fromUtf8(readAll(expected)).split(QLatin1Char('\n')));

    // Without -o the same machine has to come out on standard output, byte for byte as in the
    // file. The text is turned back into UTF-8 for that, as the file was read as raw bytes.
    const HardelRun toStandardOutput = runHardel({QStringLiteral("record"), QStringLiteral("--root"), root});
    QVERIFY(toStandardOutput.finished);
    QCOMPARE(toStandardOutput.exitCode, 0);
    QCOMPARE(toStandardOutput.out.toUtf8(), recorded);

    // The recording has to be acceptable to the tool's own check too, not just equal to the
    // expected text.
    const HardelRun check = runHardel({QStringLiteral("check"), output});
    QVERIFY(check.finished);
    QCOMPARE(check.out, output + QStringLiteral(": no problems found\n"));
    QCOMPARE(check.exitCode, 0);
}

void TestHardelRecord::readings_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("property"); // "Interface.property", or a key of the device itself
    QTest::addColumn<QByteArray>("value");  // JSON

    // One row: a name, the tree, the device below the prefix, the property, its JSON value.
    auto row = [](const char *name, const char *machine, const char *device, const char *property, const QByteArray &value) {
        QTest::newRow(name) << QString::fromUtf8(machine) << QString::fromUtf8(device) << QString::fromUtf8(property) << value;
    };
    // Opens a JSON string and leaves it open: a row adds the rest of the name and the closing
    // quote, so that block + "nvme0n1\"" is the full quoted UDI.
    const QByteArray block = "\"" + prefix.toUtf8() + "block/";
    // Disks, partitions and what they hold.
    row("partitions hang under their disk", "laptop", "block/nvme0n1p3", "parentUdi", block + QByteArray("nvme0n1\""));
    row("a disk with partitions holds a table", "laptop", "block/nvme0n1", "StorageVolume.usage", QByteArray("\"PartitionTable\""));
    row("NVMe has no bus word", "laptop", "block/nvme0n1", "StorageDrive.bus", QByteArray("\"Platform\""));
    // 1000204886016 bytes are 1953525168 sectors of 512 bytes, the unit in which the kernel gives
    // sizes in sysfs.
    row("size in bytes", "laptop", "block/nvme0n1", "StorageDrive.size", QByteArray("1000204886016"));
    row("encrypted container is no file system", "laptop", "block/nvme0n1p2", "StorageVolume.usage", QByteArray("\"Other\""));
    row("encrypted container type", "laptop", "block/nvme0n1p2", "StorageVolume.fsType", QByteArray("\"crypto_LUKS\""));
    row("encrypted container is encrypted", "laptop", "block/nvme0n1p2", "StorageAccess.encrypted", QByteArray("true"));
    row("opened container under its container", "laptop", "block/dm-0", "parentUdi", block + QByteArray("nvme0n1p2\""));
    // A btrfs mount reports an anonymous number that belongs to no block device, so its source is
    // what can tie it to dm-0.
    row("btrfs found by its mapper source", "laptop", "block/dm-0", "StorageAccess.filePath", QByteArray("\"/home\""));
    row("label from by-label", "laptop", "block/nvme0n1p1", "StorageVolume.label", QByteArray("\"SYSTEM_DRV\""));
    row("numbers from dev", "laptop", "block/nvme0n1p1", "Block.minor", QByteArray("1"));
    row("SATA disk", "desktop", "block/sda", "StorageDrive.bus", QByteArray("\"Sata\""));
    row("USB stick bus", "desktop", "block/sdb", "StorageDrive.bus", QByteArray("\"Usb\""));
    row("USB stick removable", "desktop", "block/sdb", "StorageDrive.removable", QByteArray("true"));
    row("USB stick hot-pluggable", "desktop", "block/sdb", "StorageDrive.hotpluggable", QByteArray("true"));
    row("escaped blank in a mount point", "desktop", "block/sdb1", "StorageAccess.filePath", QByteArray("\"/media/user/MY STICK\""));
    row("escaped blank in a label", "desktop", "block/sdb1", "StorageVolume.label", QByteArray("\"MY STICK\""));
    row("whole mount before a bind mount", "desktop", "block/sda3", "StorageAccess.filePath", QByteArray("\"/home\""));
    row("unmounted partition of unknown content", "desktop", "block/sda2", "StorageVolume.usage", QByteArray("\"Other\""));
    row("optical drive", "desktop", "block/sr0", "StorageDrive.driveType", QByteArray("\"CdromDrive\""));
    // Power supplies.
    row("battery charge", "laptop", "power_supply/BAT0", "Battery.chargePercent", QByteArray("62"));
    row("battery charging", "laptop", "power_supply/BAT0", "Battery.chargeState", QByteArray("\"Charging\""));
    row("battery kept capacity", "laptop", "power_supply/BAT0", "Battery.capacity", QByteArray("89"));
    row("battery energy in Wh", "laptop", "power_supply/BAT0", "Battery.energy", QByteArray("32.15"));
    row("battery rate in W", "laptop", "power_supply/BAT0", "Battery.energyRate", QByteArray("18.3"));
    row("battery voltage in V", "laptop", "power_supply/BAT0", "Battery.voltage", QByteArray("16.512"));
    // The battery's figures fit together and have to be changed together: 3747 seconds at 18.3 W
    // are about 19.05 Wh still to come, which with the 32.15 Wh present makes about 51.2 Wh when
    // full, and 32.15 of 51.2 is the 62 percent expected above.
    row("battery time to full", "laptop", "power_supply/BAT0", "Battery.timeToFull", QByteArray("3747"));
    row("charging: remaining time unknown", "laptop", "power_supply/BAT0", "Battery.remainingTime", QByteArray("-1"));
    row("battery technology", "laptop", "power_supply/BAT0", "Battery.technology", QByteArray("\"LithiumPolymer\""));
    row("battery serial trimmed", "laptop", "power_supply/BAT0", "Battery.serial", QByteArray("\"4821\""));
    row("system battery", "laptop", "power_supply/BAT0", "Battery.type", QByteArray("\"PrimaryBattery\""));
    // "interfaces" has no dot, so readings() takes it from the device itself and not from the
    // properties of an interface.
    row("mains is no battery", "laptop", "power_supply/AC", "interfaces", QByteArray("[\"GenericInterface\"]"));
    row("peripheral battery powers no machine", "desktop", "power_supply/hidpp_battery_0", "Battery.powerSupply", QByteArray("false"));
    row("peripheral battery of unknown kind", "desktop", "power_supply/hidpp_battery_0", "Battery.type", QByteArray("\"UnknownBattery\""));
    // Processors.
    row("processor speed from cpufreq", "laptop", "cpu/5", "Processor.maxSpeed", QByteArray("3600"));
    row("processor scaling", "laptop", "cpu/5", "Processor.canChangeFrequency", QByteArray("true"));
    // The part that both processors' lists have in common, without the brackets, which the rows
    // add. JSON arrays are equal only if their order is too, so the order of the words counts.
    const QByteArray sse3 = "\"IntelMmx\",\"IntelSse\",\"IntelSse2\",\"IntelSse3\"";
    row("kernel flags as words", "laptop", "cpu/5", "Processor.instructionSets", "[" + sse3 + ",\"IntelSse4\"]");
    row("3DNow", "desktop", "cpu/3", "Processor.instructionSets", "[" + sse3 + ",\"Amd3DNow\"]");
    row("speed without cpufreq", "desktop", "cpu/3", "Processor.maxSpeed", QByteArray("3000"));
    row("no scaling without cpufreq", "desktop", "cpu/3", "Processor.canChangeFrequency", QByteArray("false"));
    row("processor number", "desktop", "cpu/3", "Processor.number", QByteArray("3"));
}

// What the library reads from a recorded machine, through the tool's details.
void TestHardelRecord::readings()
{
    QFETCH(QString, machine);
    QFETCH(QString, device);
    QFETCH(QString, property);
    QFETCH(QByteArray, value);
    // The rows for one tree share a single recording; the tool is run again just for the details.
    const QString file = record(tree(machine));
    QVERIFY(!file.isEmpty());
    const HardelRun run
        = runHardel({QStringLiteral("--machine"), file, QStringLiteral("details"), QStringLiteral("--json"), prefix + device});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // Missing or broken output does not stop this chain: it ends in an empty object, the property
    // is then undefined, and the comparison below fails with a message that names it.
    const QJsonObject details
        = QJsonDocument::fromJson(run.out.toUtf8()).object().value(QLatin1String("devices")).toArray().at(0).toObject();
    // "Battery.energy" splits into the interface and its property; "parentUdi" stays a single part
    // and is looked up in the device itself.
    const QStringList path = property.split(QLatin1Char('.'));
    const QJsonObject interface = details.value(QLatin1String("properties")).toObject().value(path.at(0)).toObject();
    const QJsonValue actual = path.size() == 1 ? details.value(property) : interface.value(path.value(1));
    // A JSON document in Qt holds an array or an object, not a bare value, so 62 is parsed as [62]
    // and taken out again. The actual value is wrapped for printing for the same reason.
    const QJsonValue wanted = QJsonDocument::fromJson("[" + value + "]").array().at(0);
    const QByteArray shown = QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact);
    // Comparing JSON values checks the type as well: the number 62 does not equal the string "62".
    // Fractions such as 16.512 have to match exactly, without a tolerance.
    QVERIFY2(actual == wanted, qPrintable(QStringLiteral("%1 is %2").arg(property, QString::fromUtf8(shown))));
}

void TestHardelRecord::lookups_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("path"); // must exist here: the look-up refuses paths that do not
    QTest::addColumn<QString>("device");

    // The encrypted container (nvme0n1p2) is accessible without a mount path, which counts as
    // "/", and it comes before the root partition: only its usage keeps it out.
    QTest::addRow("root beside an encrypted container")
        << QStringLiteral("laptop") << QStringLiteral("/") << QStringLiteral("block/nvme0n1p3");
    // The device expected for /proc is the one expected for "/": with the proc mount left out of
    // the recording, the root file system is the nearest one above the path.
    QTest::addRow("below a skipped proc mount")
        << QStringLiteral("laptop") << QStringLiteral("/proc") << QStringLiteral("block/nvme0n1p3");
    QTest::addRow("home on the opened container")
        << QStringLiteral("laptop") << QStringLiteral("/home") << QStringLiteral("block/dm-0");
    // A mount at /boot/efi lies below /boot and says nothing about it, so the answer has to be the
    // device of the root file system.
    QTest::addRow("boot is not boot/efi")
        << QStringLiteral("laptop") << QStringLiteral("/boot") << QStringLiteral("block/nvme0n1p3");
    QTest::addRow("desktop root") << QStringLiteral("desktop") << QStringLiteral("/") << QStringLiteral("block/sda1");
    QTest::addRow("below a skipped sysfs mount")
        << QStringLiteral("desktop") << QStringLiteral("/sys") << QStringLiteral("block/sda1");
    QTest::addRow("home, also bind-mounted elsewhere")
        << QStringLiteral("desktop") << QStringLiteral("/home") << QStringLiteral("block/sda3");
    // The same rule for a bind mount: one somewhere below /srv must not claim /srv itself.
    QTest::addRow("above a bind mount") << QStringLiteral("desktop") << QStringLiteral("/srv") << QStringLiteral("block/sda1");
}

void TestHardelRecord::lookups()
{
    QFETCH(QString, machine);
    QFETCH(QString, path);
    QFETCH(QString, device);
    if (!QFileInfo::exists(path)) {
        QSKIP("the path does not exist on this machine, and the look-up refuses it");
    }
    const QString file = record(tree(machine));
    QVERIFY(!file.isEmpty());
    const HardelRun run = runHardel({QStringLiteral("--machine"), file, QStringLiteral("storage"), path});
    QVERIFY(run.finished);
    // The whole output is compared, so the look-up has to name exactly one device, on one line.
    QCOMPARE(run.out, prefix + device + QLatin1Char('\n'));
    QCOMPARE(run.exitCode, 0);
}

void TestHardelRecord::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::addRow("root that does not exist") << QStringList{QStringLiteral("--root"), QStringLiteral("/nonexistent/hardel-root")}
                                              << QStringLiteral("hardel record: /nonexistent/hardel-root is not a directory\n");
    QTest::addRow("root that is a file")
        << QStringList{QStringLiteral("--root"), tree(QStringLiteral("laptop.expected.xml"))}
        << QStringLiteral("hardel record: %1 is not a directory\n").arg(tree(QStringLiteral("laptop.expected.xml")));
    // The root is a usable one, so the output path is what fails. The message stops after the
    // colon because the system's own reason follows; badArguments() compares just the beginning.
    QTest::addRow("output in a missing folder")
        << QStringList{QStringLiteral("--root"), tree(QStringLiteral("laptop")), QStringLiteral("-o"),
                       QStringLiteral("/nonexistent/machine.xml")}
        << QStringLiteral("hardel record: cannot write /nonexistent/machine.xml: ");
    QTest::addRow("an argument") << QStringList{QStringLiteral("machine.xml")} << QStringLiteral("hardel: record: too many arguments");
}

void TestHardelRecord::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const HardelRun run = runHardel(QStringList{QStringLiteral("record")} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    // Without -o the machine would go to standard output, so the empty output also shows that
    // nothing was recorded before the arguments were refused.
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
}

// Every block device lsblk lists is in the recording with its numbers, size and a mount point
// that lsblk lists too.
void TestHardelRecord::runningMachineBlockDevices()
{
    const QString lsblk = QStandardPaths::findExecutable(QStringLiteral("lsblk"));
    if (lsblk.isEmpty()) {
        QSKIP("lsblk is not installed");
    }
    const QList<BlockDevice> expected = lsblkDevices(lsblk);
    // An lsblk that fails ends here too, as lsblkDevices() then returns an empty list.
    if (expected.isEmpty()) {
        QSKIP("lsblk lists no block device here (a container?)");
    }
    // The empty root stands for the running machine. runningMachinePaths() asks for the same key
    // and gets this recording again.
    const QString file = record(QString());
    QVERIFY(!file.isEmpty());
    const QHash<QString, QHash<QString, QString>> devices = machineDevices(readAll(file));
    // Catches an unreadable or malformed recording at once, before it shows up as a first device
    // that is not recorded.
    QVERIFY(devices.contains(prefix + QStringLiteral("computer")));
    // Indexed by number because names do not match across tools: an opened container is dm-0 in
    // the recording, while lsblk can list it under its mapper name.
    QHash<QString, QHash<QString, QString>> byNumbers;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        // Devices such as batteries and processors have no numbers and would otherwise all fall
        // under the key ":".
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
        // value() gives a null string for a device without the property, which is how an unmounted
        // device has to be recorded.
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
    const QString lsblk = QStandardPaths::findExecutable(QStringLiteral("lsblk"));
    const QString findmnt = QStandardPaths::findExecutable(QStringLiteral("findmnt"));
    if (lsblk.isEmpty() || findmnt.isEmpty()) {
        QSKIP("lsblk or findmnt is not installed");
    }
    const QList<BlockDevice> blockDevices = lsblkDevices(lsblk);
    QHash<QString, QString> numbersOfPath; // device file to major:minor
    // A few paths that any machine has, joined below by every mount point lsblk reports, so that
    // deeper mounts are looked up as well.
    QStringList paths{QStringLiteral("/"), QDir::homePath(), QDir::tempPath(), QDir::currentPath(), QStringLiteral(HARDEL_TEST_DATA)};
    for (const BlockDevice &device : blockDevices) {
        // Entered under both spellings, the path lsblk prints ("/dev/mapper/home") and the file it
        // leads to ("/dev/dm-0"), as findmnt may name the source either way.
        numbersOfPath.insert(QFileInfo(device.path).canonicalFilePath(), device.numbers);
        numbersOfPath.insert(device.path, device.numbers);
        paths += device.mountPoints;
    }
    const QString file = record(QString());
    QVERIFY(!file.isEmpty());
    const QHash<QString, QHash<QString, QString>> devices = machineDevices(readAll(file));
    QHash<QString, QString> udiOfNumbers;
    QHash<QString, QString> mountPointOfUdi;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        // Devices without numbers all end up under ":", which matches no mount; the last one
        // simply replaces the others.
        udiOfNumbers.insert(numbers(it->value(QStringLiteral("major")), it->value(QStringLiteral("minor"))), it.key());
        mountPointOfUdi.insert(it.key(), it->value(QStringLiteral("mountPoint")));
    }

    int checked = 0;
    // "/" is usually both in the fixed list and among lsblk's mount points, and needs checking
    // once.
    paths.removeDuplicates();
    for (const QString &candidate : qAsConst(paths)) {
        // Links are resolved first so that findmnt and the tool are asked about the same place,
        // not about a link that may lie on another file system.
        const QString path = QFileInfo(candidate).canonicalFilePath();
        if (path.isEmpty()) {
            continue; // a file bind-mounted over, gone since, or not readable
        }
        // With --target, findmnt names the file system that holds the path, even if the path is no
        // mount point itself. If it fails, the chain ends in an empty object.
        const QJsonObject mount = runJson(findmnt, {QStringLiteral("--json"), QStringLiteral("--target"), path, QStringLiteral("--output"),
                                                    QStringLiteral("TARGET,SOURCE,MAJ:MIN")})
                                      .object()
                                      .value(QLatin1String("filesystems"))
                                      .toArray()
                                      .at(0)
                                      .toObject();
        // btrfs and fuseblk report anonymous numbers; their source names the device then.
        QString mountNumbers = mount.value(QLatin1String("maj:min")).toString();
        // Numbers with major 0 are those the kernel gives to file systems without a block device
        // of their own, so they cannot be used to find one.
        if (!udiOfNumbers.contains(mountNumbers) || mountNumbers.startsWith(QLatin1String("0:"))) {
            QString source = mount.value(QLatin1String("source")).toString();
            // The bracket is at index 9 in this example, so left(9) keeps "/dev/sda2". Without a
            // bracket indexOf() gives -1, and left(-1) returns the whole string.
            source = source.left(source.indexOf(QLatin1Char('['))); // "/dev/sda2[/@home]"
            // The resolved source is tried first and the source as written second. A source such
            // as "tmpfs" is no device file, so it gives no numbers and the path is passed over
            // below.
            mountNumbers = numbersOfPath.value(QFileInfo(source).canonicalFilePath(), numbersOfPath.value(source));
        }
        const QString udi = udiOfNumbers.value(mountNumbers);
        if (mountNumbers.isEmpty() || udi.isEmpty()) {
            continue; // not on a block device
        }
        const QString target = mount.value(QLatin1String("target")).toString();
        // With a device mounted at /home and at /mnt, and /home recorded, the recording cannot
        // tell that a path below /mnt lies on it. Such a path is reported and left out, not
        // counted as a failure.
        if (mountPointOfUdi.value(udi) != target) {
            // A machine file holds one mount point per device.
            qInfo("%s: %s is mounted more than once, recorded at %s", qPrintable(path), qPrintable(udi),
                  qPrintable(mountPointOfUdi.value(udi)));
            continue;
        }
        const HardelRun run = runHardel({QStringLiteral("--machine"), file, QStringLiteral("storage"), path});
        QVERIFY(run.finished);
        // The tool's standard error goes into the message as well, since a refused look-up prints
        // its reason there and leaves the output without a UDI.
        QVERIFY2(run.out == udi + QLatin1Char('\n'),
                 qPrintable(QStringLiteral("%1: findmnt names %2 (%3), the recorded machine %4%5")
                                .arg(path, target, udi, run.out, run.err)));
        ++checked;
    }
    // Without this, a run in which each path was passed over, as in a container, would count as a
    // pass though nothing was compared.
    if (checked == 0) {
        QSKIP("no path checked lies on a block-device file system here");
    }
}

// Sets up a QCoreApplication only, so the test needs no display. The moc output has to be included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHardelRecord)
#include "tst_hardelrecord.moc"
