// "hardel record" and a recorded session on the live backend, over a umockdev testbed of a
// laptop: the recorded file shows what the live backend showed, and a session of uevents and
// mount-table changes, monitored as text and JSON, replays on the recorded file with the same
// hot-plug and typed signals in the same order.

#include "../backends/linux/testbed.h"
#include "../common/threadmanager.h"
#include "deviceview.h"
#include "hardelprocess.h"

#include "machinesnapshot.h"
#include "monitorcore.h"
#include "monitorscript.h"
#include "recorder.h"
#include "shell.h"

#include <Hardel/devicenotifier.h>
#include <Hardel/private/linuxmanager.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <csignal>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Linux::LinuxManager;

namespace
{
// Runs the live Linux backend over a mocked laptop and compares it with the simulated backend
// reading what was recorded from it. The testbed is filled once, then each test drives it by
// rewriting its mount table, sysfs values and uevents, and looks at the result through library
// calls in this process or through the command line tool in a child process. The testbed and the
// temporary folder are shared by the tests: every test writes files under names of its own, but
// changes to the battery stay for the tests after it. Expected recordings are therefore taken from
// the machine as it stands when a test begins, not from constants.
const char *const sdCardPath = "/devices/pci0000:00/0000:00:14.0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0/mmcblk0p1";
const char *const batteryPath = "/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:00/device:1f/PNP0C09:00/PNP0C0A:00/power_supply/BAT0";
const char *const stickPath = "/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host5/target5:0:0/5:0:0:0/block/sdb";

// Two processor blocks, each closed by a blank line as in the kernel's own file. The testbed
// serves this text as /proc/cpuinfo, so what the live backend reads there does not depend on the
// computer that runs the test.
const QByteArray cpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5\ncpu MHz\t\t: 2000.000\n"
                           "flags\t\t: fpu mmx sse sse2 pni\n\n"
                           "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5\ncpu MHz\t\t: 2000.000\n"
                           "flags\t\t: fpu mmx sse sse2 pni\n\n";

// The root file system, the encrypted home (a bind mount of one of its folders first, then the
// whole file system twice), the stick under a path with a blank and a network share; later
// lines are added and taken away by the session.
const QByteArray baseMounts = "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                              "30 22 259:1 / /boot/efi rw,relatime shared:2 - vfat /dev/nvme0n1p1 rw\n"
                              "31 22 254:0 /srv /srv/bind rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
                              "32 22 254:0 / /home rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
                              "33 22 254:0 / /mnt/home\\040again rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
                              "40 22 8:1 / /media/user/My\\040Stick rw,nosuid,nodev shared:4 - vfat /dev/sda1 rw\n"
                              "50 22 0:55 / /mnt/music rw,relatime shared:6 - nfs4 fileserver:/export/music rw\n";
// One more line to append to baseMounts. The table is always written whole, so the card counts as
// mounted only as long as each later table includes this line too.
const QByteArray sdCardMount = "60 22 179:1 / /media/user/CAMERA rw,nosuid,nodev shared:9 - vfat /dev/mmcblk0p1 rw\n";
// The third field, 8:17, is the MAJOR and MINOR that the stick's partition sdb1 declares below;
// change one and the other has to follow, or the mount no longer points to that partition.
const QByteArray backupMount = "61 22 8:17 / /media/user/BACKUP rw,nosuid,nodev shared:10 - vfat /dev/sdb1 rw\n";

// A second USB stick, as it arrives.
const QByteArray stick = QByteArray("P: ") + stickPath
    + "\nN: sdb\nE: SUBSYSTEM=block\nE: DEVNAME=/dev/sdb\nE: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR=16\nE: ID_BUS=usb\n"
      "E: ID_MODEL=Flash_Drive\nE: ID_MODEL_ENC=Flash\\x20Drive\nE: ID_PART_TABLE_TYPE=dos\nA: size=7864320\nA: removable=1\n\n"
      "P: "
    + stickPath
    + "/sdb1\nN: sdb1\nE: SUBSYSTEM=block\nE: DEVNAME=/dev/sdb1\nE: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=17\n"
      "E: ID_FS_USAGE=filesystem\nE: ID_FS_TYPE=vfat\nE: ID_FS_LABEL_ENC=BACKUP\nE: ID_FS_UUID=1234-ABCD\nA: size=7862272\nA: partition=1\n";

// A file that cannot be opened gives the same empty array as an empty one. The polling checks rely
// on this: they ask for a script that the tool may not have created yet and simply try again.
QByteArray fileContentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty parts are dropped, so the newline at the end of a text adds no entry and list sizes count
// only lines with content. "a\n\nb\n" gives two entries.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The signal lines of a transcript, under simulated UDIs, without the generic interface's
// property changes (each backend reports its own keys there) and without the battery signals
// that the simulated battery never sends (it announces its charge percentage and state only).
QStringList typedSignals(const QString &transcript)
{
    QStringList result;
    // The line is taken by value because the replace below changes it in place; the transcript
    // itself stays as it was.
    for (QString line : lines(transcript)) {
        // Of the battery's signals only these two survive the filter. The time signals that the
        // same change event raises on the live side, such as timeToFullChanged, are dropped from
        // both transcripts before they are compared.
        const bool batteryKept = line.startsWith(QLatin1String("signal Battery.chargePercentChanged"))
            || line.startsWith(QLatin1String("signal Battery.chargeStateChanged"));
        if (line.startsWith(QLatin1String("signal ")) && !line.startsWith(QLatin1String("signal GenericInterface.propertyChanged"))
            && (batteryKept || !line.startsWith(QLatin1String("signal Battery.")))) {
            // A live line gets the simulated prefix, while a line from a replay already has it and
            // passes unchanged. One function can thus treat both sides, and the results compare as
            // plain strings.
            result << line.replace(QLatin1String("/org/brunto/hardel/linux/"), QLatin1String("/org/brunto/hardel/fakehw/"));
        }
    }
    return result;
}
}

class TestHardelSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the tests, and the tests in the order of their declaration. A
    // skip or failure here keeps the tests from running on a machine that was not set up.
    void initTestCase();
    void recordedFileShowsTheSame();
    void recordCommand();
    void session();
    void sessionCommand();
    void monitorCommand();

private:
    // Lives as long as the test object, so all tests see one machine. session() leaves the battery
    // at 55 percent and charging; the SD card and the stick are gone again when it ends.
    Testbed m_testbed;
    QTemporaryDir m_dir;

    // Puts the whole table in place and makes the live manager take it in. The result is false
    // when the file could not be written, and then nothing is reloaded.
    bool writeMounts(const QByteArray &table);
};

void TestHardelSession::initTestCase()
{
    if (!Testbed::preloaded()) {
        QSKIP("not running under umockdev's preload (umockdev-wrapper); the testbed would not be seen");
    }
    QVERIFY(m_testbed.addFile(QStringLiteral(HARDEL_TEST_DATA "/linux/laptop.umockdev")));
    // The devices, the processor text and the mount table all have to be in place before the
    // manager is asked for below, so that its first look at the system already finds the laptop.
    QVERIFY(m_testbed.writeFile(QStringLiteral("/proc/cpuinfo"), cpuinfo));
    QVERIFY(m_testbed.writeFile(QStringLiteral("/proc/self/mountinfo"), baseMounts));
    // writeMounts() uses this pointer without checking it, so a missing live backend has to stop
    // the run here.
    QVERIFY(threadManager<LinuxManager>());
}

bool TestHardelSession::writeMounts(const QByteArray &table)
{
    // The testbed's file is not watched the way the kernel's is; the manager reads it on demand.
    if (!m_testbed.writeFile(QStringLiteral("/proc/self/mountinfo"), table)) {
        return false;
    }
    // Without this call a new table would go unnoticed and no accessibility signal would follow.
    // It has to come after the write, since the manager reads the file at this point.
    threadManager<LinuxManager>()->reloadMountTable();
    return true;
}

void TestHardelSession::recordedFileShowsTheSame()
{
    // Every property of every interface of every device, as the live backend shows it and as
    // the simulated backend shows the recorded file.
    const QMap<QString, QString> live = machineView(&MachineSnapshot::simulatedUdi);
    // One list collects the notes of both steps. The inner recordAll() call is finished before
    // machineFile() begins, so its notes stand first, and the comparison further down depends on
    // that order.
    QStringList notes;
    const QByteArray file = Recorder::machineFile(MachineSnapshot::recordAll(&notes), &notes);
    const QString path = m_dir.filePath(QStringLiteral("laptop.xml"));
    QVERIFY(writeFile(path, file));

    // Path look-ups answer alike too (the paths exist here; the testbed's mounts decide), "/"
    // included: an unmounted volume holds no path in either backend.
    const QStringList paths = {QStringLiteral("/home"), QStringLiteral("/")};
    // The live answers are collected before the variable for the simulated backend is set, and
    // their UDIs are translated so that they can be compared directly with those from the recorded
    // file.
    QStringList liveOwners, simulatedOwners;
    for (const QString &p : paths) {
        liveOwners << MachineSnapshot::simulatedUdi(Device::storageAccessFromPath(p).udi());
    }
    QMap<QString, QString> simulated;
    // The variable has to be set before the thread starts, because the library calls in there pick
    // the simulated backend by it. This thread keeps the live manager it already has, so both
    // backends can be asked within one process.
    qputenv("HARDEL_FAKEHW", QFile::encodeName(path));
    QThread *thread = QThread::create([&simulated, &simulatedOwners, &paths] {
        simulated = machineView([](const QString &udi) { return udi; });
        for (const QString &p : paths) {
            simulatedOwners << Device::storageAccessFromPath(p).udi();
        }
    });
    thread->start();
    // The lambda fills two local variables by reference and without a lock. Only after this wait
    // may they be read, and only then may the thread object be deleted.
    thread->wait();
    delete thread;
    // Child processes inherit the environment of this one. Left set, the variable would reach the
    // tool in later tests, which are meant to record and monitor the live machine.
    qunsetenv("HARDEL_FAKEHW");

    QStringList differences;
    // The first loop finds values that differ or are missing from the recording, the second finds
    // keys that exist only there. Both walk a QMap, which is sorted by key, so the list of
    // differences has a fixed order: block/nvme0n1p3, block/sr0, then computer.
    for (auto it = live.cbegin(); it != live.cend(); ++it) {
        if (simulated.value(it.key(), QStringLiteral("(missing)")) != it.value()) {
            // The three texts are passed in a single arg() call on purpose. They are put in
            // together, so a percent sign with a digit inside a property value is not taken for
            // another place marker.
            differences << QStringLiteral("%1: live %2, recorded %3").arg(it.key(), it.value(), simulated.value(it.key(), QStringLiteral("(missing)")));
        }
    }
    for (auto it = simulated.cbegin(); it != simulated.cend(); ++it) {
        if (!live.contains(it.key())) {
            differences << QStringLiteral("%1: only recorded, %2").arg(it.key(), it.value());
        }
    }
    // A device that neither side shows leaves no trace among the differences. This lower bound
    // makes sure that the comparison covered a machine with a fair number of properties.
    QVERIFY(live.size() > 200);
    // The live answers are held against fixed UDIs first: /home belongs to device 254:0, which is
    // dm-0, and / to 259:2, which is nvme0n1p2. Comparing the two sides alone would also succeed
    // if both found nothing.
    QCOMPARE(liveOwners, (QStringList{QStringLiteral("/org/brunto/hardel/fakehw/block/dm-0"),
                          QStringLiteral("/org/brunto/hardel/fakehw/block/nvme0n1p2")}));
    QCOMPARE(simulatedOwners, liveOwners);
    // Only what a machine file cannot hold differs, and each of those is noted.
    const QStringList expected = {
        QStringLiteral("/org/brunto/hardel/fakehw/block/nvme0n1p3 StorageVolume.usage: live Encrypted, recorded Other"),
        QStringLiteral("/org/brunto/hardel/fakehw/block/sr0 OpticalDrive.writeSpeeds: live [], recorded [0]"),
        QStringLiteral("/org/brunto/hardel/fakehw/computer interfaces: live , recorded GenericInterface"),
    };
    QCOMPARE(differences, expected);
    QCOMPARE(notes,
             QStringList({QStringLiteral("/org/brunto/hardel/linux/computer: has no GenericInterface, which every simulated device has"),
                          QStringLiteral("/org/brunto/hardel/linux/block/nvme0n1p3: StorageVolume.usage is Encrypted, which a machine file has no word for"),
                          QStringLiteral("/org/brunto/hardel/linux/block/sr0: OpticalDrive.writeSpeeds is empty, which a machine file cannot hold: it reads back as one empty item")}));

    // The recorded file also has to satisfy the tool's own checker. The whole output is compared,
    // so a single extra warning fails the test.
    const HardelRun check = runHardel({QStringLiteral("check"), path});
    QCOMPARE(check.out, path + QStringLiteral(": no problems found\n"));
    // Mounted three times, the home volume keeps its first mount of the whole file system; the
    // stick's path has its blank back.
    const QString sim = QStringLiteral("/org/brunto/hardel/fakehw/block/");
    // The view prints strings inside double quotes, so the expected values contain them as well.
    // The table lists /srv/bind before /home for the same device, but that line shows only the
    // folder /srv of the file system.
    QCOMPARE(simulated.value(sim + QStringLiteral("dm-0 StorageAccess.filePath")), QStringLiteral("\"/home\""));
    QCOMPARE(simulated.value(sim + QStringLiteral("sda1 StorageAccess.filePath")), QStringLiteral("\"/media/user/My Stick\""));
}

void TestHardelSession::recordCommand()
{
    // The command writes what the library's live backend shows, with notes for what a machine
    // file cannot hold.
    QStringList notes;
    // Built in this process from the same testbed that the child process will see. Nothing changes
    // the machine between the two recordings, so the files can be compared byte for byte.
    const QByteArray expected = Recorder::machineFile(MachineSnapshot::recordAll(&notes), &notes);
    const QString path = m_dir.filePath(QStringLiteral("recorded.xml"));
    const HardelRun run = runHardel({QStringLiteral("record"), QStringLiteral("-o"), path});
    QVERIFY(run.finished);
    // Notes go to the error output but do not make the command fail: a recording with things left
    // out still ends with 0.
    QCOMPARE(run.exitCode, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    for (const QString &note : qAsConst(notes)) {
        // Everything up to the first ": " is cut off, that is, the UDI. For sr0 the text searched
        // for starts at "OpticalDrive.writeSpeeds is empty" and runs to the end, including the
        // later colon, because section() without an end takes all that follows.
        QVERIFY2(run.err.contains(note.section(QLatin1String(": "), 1)), qPrintable(run.err));
    }
}

void TestHardelSession::session()
{
    QStringList notes;
    // Has to be taken before the first change. The machine file is written from it, and
    // completeSession() later needs the same starting state next to the devices that arrived in
    // between.
    const QList<RecordedDevice> atStart = MachineSnapshot::recordAll(&notes);
    const QString machinePath = m_dir.filePath(QStringLiteral("session.xml"));
    const QString scriptPath = m_dir.filePath(QStringLiteral("session.hsh"));
    QVERIFY(writeFile(machinePath, Recorder::machineFile(atStart, &notes)));

    // What an application is told, as the shell prints it; the monitor as text, with the
    // script, and as JSON.
    QString liveText, shellErrors, text, json, script;
    QTextStream liveOut(&liveText), liveErr(&shellErrors), textOut(&text), jsonOut(&json), scriptOut(&script);
    // Never runs a script here; it is present only to print the signals of the live devices into
    // liveText, in the format the replay will print them. That makes the two transcripts
    // comparable.
    Shell printer(liveOut, liveErr, Shell::Options());
    QDateTime now(QDate(2026, 12, 25), QTime(12, 0), Qt::UTC);
    // Each reading moves the time on by 250 ms, so a time stamp tells how many readings came
    // before it and does not depend on how fast the test runs. An additional reading anywhere in
    // the monitor would shift all later stamps.
    auto clock = [&now] {
        now = now.addMSecs(250);
        return now;
    };
    MonitorCore textCore(&textOut, MonitorCore::Options());
    textCore.setClock(clock);
    MonitorScript writer(scriptOut, MonitorScript::Snapshot);
    writer.setMachineFile(machinePath);
    textCore.setScript(&writer);
    MonitorCore::Options jsonOptions;
    jsonOptions.json = true;
    MonitorCore jsonCore(&jsonOut, jsonOptions);
    // A separate clock, copied before either monitor starts. With a shared one, every reading by
    // one monitor would move the stamps of the other.
    QDateTime jsonNow = now;
    jsonCore.setClock([&jsonNow] {
        jsonNow = jsonNow.addMSecs(250);
        return jsonNow;
    });
    QString error;
    QVERIFY(textCore.start(&error));
    QVERIFY(jsonCore.start(&error));

    // Counts over the whole transcript, not since the last step, so the expected numbers grow:
    // accessibilityChanged is awaited as 1, then 2, then 3. Waiting after a step also keeps its
    // signals ahead of those of the next one.
    auto heard = [&liveText](const char *what) { return liveText.count(QLatin1String(what)); };
    // The SD card is mounted.
    QVERIFY(writeMounts(baseMounts + sdCardMount));
    QTRY_COMPARE(heard("accessibilityChanged"), 1);
    // The battery charges: the kernel says so in a change event.
    m_testbed.setProperty(Testbed::sys(batteryPath), "POWER_SUPPLY_CAPACITY", "55");
    m_testbed.setProperty(Testbed::sys(batteryPath), "POWER_SUPPLY_STATUS", "Charging");
    // The event comes after both values are written, so that whoever reads the battery on hearing
    // it finds 55 and Charging together. One event then yields a single property change with two
    // keys.
    m_testbed.uevent(Testbed::sys(batteryPath), "change");
    QTRY_COMPARE(heard("chargeStateChanged"), 1);
    // A stick arrives and is mounted.
    QVERIFY(m_testbed.add(stick));
    // The disk is announced before its partition, the order in which the kernel does it, and the
    // expected hot-plug signals follow that order. The devices have to exist in the testbed before
    // their events are sent.
    m_testbed.uevent(Testbed::sys(stickPath), "add");
    m_testbed.uevent(Testbed::sys(stickPath) + QStringLiteral("/sdb1"), "add");
    QTRY_COMPARE(heard("deviceAdded"), 2);
    // The card's line is repeated because this table replaces the previous one; without it the
    // card would be reported as unmounted at this point.
    QVERIFY(writeMounts(baseMounts + sdCardMount + backupMount));
    QTRY_COMPARE(heard("accessibilityChanged"), 2);
    // It is pulled out while mounted; the mount goes after the device.
    m_testbed.uevent(Testbed::sys(stickPath) + QStringLiteral("/sdb1"), "remove");
    m_testbed.uevent(Testbed::sys(stickPath), "remove");
    QTRY_COMPARE(heard("deviceRemoved"), 2);
    // The entries are taken out of the testbed only after both removals have been heard, so the
    // remove events are still sent for devices it knows.
    m_testbed.remove(Testbed::sys(stickPath) + QStringLiteral("/sdb1"));
    m_testbed.remove(Testbed::sys(stickPath));
    // No signal is expected from dropping this mount, as its device is already gone. The next
    // accessibilityChanged, the third, therefore belongs to the SD card.
    QVERIFY(writeMounts(baseMounts + sdCardMount));
    // The SD card is unmounted.
    QVERIFY(writeMounts(baseMounts));
    QTRY_COMPARE(heard("accessibilityChanged"), 3);
    QCoreApplication::processEvents();
    textCore.finish();
    jsonCore.finish();
    // The script must be on disk before completeSession() gets its path. Afterwards the machine
    // file knows the stick too, which the replay needs in order to unplug and plug it.
    QVERIFY(writeFile(scriptPath, script.toUtf8()));
    QTextStream errors(&error);
    QVERIFY2(Recorder::completeSession(machinePath, atStart, scriptPath, writer, errors), qPrintable(error));
    // The disk sdb and its partition sdb1, which were not there when the machine was recorded.
    QCOMPARE(writer.newcomers().size(), 2);

    // The first event has the second reading of the clock, 12:00:00 plus twice 250 ms, and each of
    // the twelve after it adds one step, ending at 03.500. The battery's single change event
    // accounts for six of the thirteen lines.
    const QStringList expectedText = {
        QStringLiteral("2026-12-25T12:00:00.500Z /org/brunto/hardel/linux/block/mmcblk0p1 StorageAccess.accessibilityChanged accessible=true"),
        QStringLiteral("2026-12-25T12:00:00.750Z /org/brunto/hardel/linux/power_supply/BAT0 GenericInterface.propertyChanged "
                       "POWER_SUPPLY_CAPACITY=\"55\" (modified), POWER_SUPPLY_STATUS=\"Charging\" (modified)"),
        QStringLiteral("2026-12-25T12:00:01.000Z /org/brunto/hardel/linux/power_supply/BAT0 Battery.chargePercentChanged value=55"),
        QStringLiteral("2026-12-25T12:00:01.250Z /org/brunto/hardel/linux/power_supply/BAT0 Battery.chargeStateChanged newState=1"),
        QStringLiteral("2026-12-25T12:00:01.500Z /org/brunto/hardel/linux/power_supply/BAT0 Battery.timeToEmptyChanged time=0"),
        QStringLiteral("2026-12-25T12:00:01.750Z /org/brunto/hardel/linux/power_supply/BAT0 Battery.timeToFullChanged time=7200"),
        QStringLiteral("2026-12-25T12:00:02.000Z /org/brunto/hardel/linux/power_supply/BAT0 Battery.remainingTimeChanged time=-1"),
        QStringLiteral("2026-12-25T12:00:02.250Z /org/brunto/hardel/linux/block/sdb DeviceNotifier.deviceAdded"),
        QStringLiteral("2026-12-25T12:00:02.500Z /org/brunto/hardel/linux/block/sdb1 DeviceNotifier.deviceAdded"),
        QStringLiteral("2026-12-25T12:00:02.750Z /org/brunto/hardel/linux/block/sdb1 StorageAccess.accessibilityChanged accessible=true"),
        QStringLiteral("2026-12-25T12:00:03.000Z /org/brunto/hardel/linux/block/sdb1 DeviceNotifier.deviceRemoved"),
        QStringLiteral("2026-12-25T12:00:03.250Z /org/brunto/hardel/linux/block/sdb DeviceNotifier.deviceRemoved"),
        QStringLiteral("2026-12-25T12:00:03.500Z /org/brunto/hardel/linux/block/mmcblk0p1 StorageAccess.accessibilityChanged accessible=false"),
    };
    QCOMPARE(lines(text), expectedText);

    // The same events as JSON, one object a line; its own clock started a reading later.
    const QList<QByteArray> expectedJson = {
        R"({"time": "2026-12-25T12:00:00.250Z", "udi": "/org/brunto/hardel/linux/block/mmcblk0p1", "interface": "StorageAccess",
            "signal": "accessibilityChanged", "arguments": {"accessible": true}})",
        R"({"time": "2026-12-25T12:00:00.500Z", "udi": "/org/brunto/hardel/linux/power_supply/BAT0", "interface": "GenericInterface",
            "signal": "propertyChanged", "arguments": {},
            "changes": [{"key": "POWER_SUPPLY_CAPACITY", "change": "modified", "value": "55"},
                        {"key": "POWER_SUPPLY_STATUS", "change": "modified", "value": "Charging"}]})",
        R"({"time": "2026-12-25T12:00:00.750Z", "udi": "/org/brunto/hardel/linux/power_supply/BAT0", "interface": "Battery",
            "signal": "chargePercentChanged", "arguments": {"value": 55}})",
        R"({"time": "2026-12-25T12:00:01.000Z", "udi": "/org/brunto/hardel/linux/power_supply/BAT0", "interface": "Battery",
            "signal": "chargeStateChanged", "arguments": {"newState": 1}})",
        R"({"time": "2026-12-25T12:00:01.250Z", "udi": "/org/brunto/hardel/linux/power_supply/BAT0", "interface": "Battery",
            "signal": "timeToEmptyChanged", "arguments": {"time": 0}})",
        R"({"time": "2026-12-25T12:00:01.500Z", "udi": "/org/brunto/hardel/linux/power_supply/BAT0", "interface": "Battery",
            "signal": "timeToFullChanged", "arguments": {"time": 7200}})",
        R"({"time": "2026-12-25T12:00:01.750Z", "udi": "/org/brunto/hardel/linux/power_supply/BAT0", "interface": "Battery",
            "signal": "remainingTimeChanged", "arguments": {"time": -1}})",
        R"({"time": "2026-12-25T12:00:02.000Z", "udi": "/org/brunto/hardel/linux/block/sdb", "interface": "DeviceNotifier",
            "signal": "deviceAdded", "arguments": {}})",
        R"({"time": "2026-12-25T12:00:02.250Z", "udi": "/org/brunto/hardel/linux/block/sdb1", "interface": "DeviceNotifier",
            "signal": "deviceAdded", "arguments": {}})",
        R"({"time": "2026-12-25T12:00:02.500Z", "udi": "/org/brunto/hardel/linux/block/sdb1", "interface": "StorageAccess",
            "signal": "accessibilityChanged", "arguments": {"accessible": true}})",
        R"({"time": "2026-12-25T12:00:02.750Z", "udi": "/org/brunto/hardel/linux/block/sdb1", "interface": "DeviceNotifier",
            "signal": "deviceRemoved", "arguments": {}})",
        R"({"time": "2026-12-25T12:00:03.000Z", "udi": "/org/brunto/hardel/linux/block/sdb", "interface": "DeviceNotifier",
            "signal": "deviceRemoved", "arguments": {}})",
        R"({"time": "2026-12-25T12:00:03.250Z", "udi": "/org/brunto/hardel/linux/block/mmcblk0p1", "interface": "StorageAccess",
            "signal": "accessibilityChanged", "arguments": {"accessible": false}})",
    };
    const QStringList jsonLines = lines(json);
    // Checked before the loop, which uses one index for both lists and would otherwise run past
    // the end of a shorter output.
    QCOMPARE(jsonLines.size(), expectedJson.size());
    for (int i = 0; i < expectedJson.size(); ++i) {
        // Both sides are parsed, so key order, blanks and the line breaks in the raw strings above
        // do not matter, only names and values.
        QCOMPARE(QJsonDocument::fromJson(jsonLines.at(i).toUtf8()).object(), QJsonDocument::fromJson(expectedJson.at(i)).object());
    }

    // The script in the machine file's terms: the newcomers out first, a mount path before its
    // mount, the battery's own values by its own commands.
    QStringList commands;
    for (const QString &line : lines(QString::fromUtf8(fileContentOf(scriptPath)))) {
        if (!line.startsWith(QLatin1Char('#'))) {
            commands << line;
        }
    }
    const QString sim = QStringLiteral("/org/brunto/hardel/fakehw/");
    // The stick's second unplugging has no unmount before it, since it was pulled out while
    // mounted. For the card, the mount path is set before the mount and removed before the
    // unmount.
    QCOMPARE(commands, QStringList({
                           QStringLiteral("unplug ") + sim + QStringLiteral("block/sdb1"),
                           QStringLiteral("unplug ") + sim + QStringLiteral("block/sdb"),
                           QStringLiteral("set ") + sim + QStringLiteral("block/mmcblk0p1 mountPoint /media/user/CAMERA"),
                           QStringLiteral("mount ") + sim + QStringLiteral("block/mmcblk0p1"),
                           QStringLiteral("set ") + sim + QStringLiteral("power_supply/BAT0 remainingTime -1"),
                           QStringLiteral("set ") + sim + QStringLiteral("power_supply/BAT0 timeToEmpty 0"),
                           QStringLiteral("set ") + sim + QStringLiteral("power_supply/BAT0 timeToFull 7200"),
                           QStringLiteral("charge-level ") + sim + QStringLiteral("power_supply/BAT0 55"),
                           QStringLiteral("charge-state ") + sim + QStringLiteral("power_supply/BAT0 Charging"),
                           QStringLiteral("plug ") + sim + QStringLiteral("block/sdb"),
                           QStringLiteral("plug ") + sim + QStringLiteral("block/sdb1"),
                           QStringLiteral("set ") + sim + QStringLiteral("block/sdb1 mountPoint /media/user/BACKUP"),
                           QStringLiteral("mount ") + sim + QStringLiteral("block/sdb1"),
                           QStringLiteral("unplug ") + sim + QStringLiteral("block/sdb1"),
                           QStringLiteral("unplug ") + sim + QStringLiteral("block/sdb"),
                           QStringLiteral("remove ") + sim + QStringLiteral("block/mmcblk0p1 mountPoint"),
                           QStringLiteral("unmount ") + sim + QStringLiteral("block/mmcblk0p1"),
                       }));

    // The replay against the recorded file: the preamble takes out the two newcomers, then the
    // session sends what the live machine sent.
    const HardelRun replayed = runHardel({QStringLiteral("--machine"), machinePath, QStringLiteral("shell"), scriptPath});
    QVERIFY(replayed.finished);
    QVERIFY2(replayed.err.isEmpty(), qPrintable(replayed.err));
    QCOMPARE(replayed.exitCode, 0);
    QStringList again = typedSignals(replayed.out);
    QCOMPARE(again.mid(0, 2),
             QStringList({QStringLiteral("signal DeviceNotifier.deviceRemoved(udi=\"/org/brunto/hardel/fakehw/block/sdb1\")"),
                          QStringLiteral("signal DeviceNotifier.deviceRemoved(udi=\"/org/brunto/hardel/fakehw/block/sdb\")")}));
    // After the two removals of the preamble, the rest has to equal the live transcript line by
    // line. In terms of the monitor's list above that is nine of thirteen events: three mount
    // changes, two battery signals and four hot-plug signals.
    QCOMPARE(again.mid(2), typedSignals(liveText));
}

void TestHardelSession::sessionCommand()
{
    // The command records the file, then watches until SIGINT, and leaves a script that names
    // the file it replays against.
    QStringList notes;
    const QByteArray expected = Recorder::machineFile(MachineSnapshot::recordAll(&notes), &notes);
    const QString machinePath = m_dir.filePath(QStringLiteral("command.xml"));
    const QString scriptPath = m_dir.filePath(QStringLiteral("command.hsh"));
    QProcess record;
    record.start(QStringLiteral(HARDEL_TOOL),
                 {QStringLiteral("record"), QStringLiteral("-o"), machinePath, QStringLiteral("--session"), scriptPath});
    QVERIFY(record.waitForStarted());
    // The header in the script shows that the command is up and watching. A SIGINT sent before it
    // handles the signal would simply kill it.
    QTRY_VERIFY(fileContentOf(scriptPath).contains("# Replay: "));
    ::kill(pid_t(record.processId()), SIGINT);
    QVERIFY(record.waitForFinished(10000));
    // A process ended by the signal itself would be reported as a crash. This check tells a proper
    // stop on SIGINT from that.
    QCOMPARE(record.exitStatus(), QProcess::NormalExit);
    QCOMPARE(record.exitCode(), 0);
    QCOMPARE(fileContentOf(machinePath), expected);
    const QStringList script = lines(QString::fromUtf8(fileContentOf(scriptPath)));
    // Nothing happened during the session, so the script has its header of two lines and no
    // commands.
    QCOMPARE(script.size(), 2);
    QCOMPARE(script.at(1), QStringLiteral("# Replay: hardel shell --machine %1 SCRIPT, against the machine as it was at the start.").arg(machinePath));
}

void TestHardelSession::monitorCommand()
{
    // The command prints each change of the live machine as it comes, and stops on SIGTERM.
    const QString scriptPath = m_dir.filePath(QStringLiteral("monitor.hsh"));
    QProcess monitor;
    monitor.start(QStringLiteral(HARDEL_TOOL), {QStringLiteral("monitor"), QStringLiteral("--json"), QStringLiteral("--script"), scriptPath});
    QVERIFY(monitor.waitForStarted());
    QTRY_VERIFY(fileContentOf(scriptPath).contains("# Replay: "));
    // The value has to differ from the one the battery has, 55 after session(), or there would be
    // no change to print.
    m_testbed.setProperty(Testbed::sys(batteryPath), "POWER_SUPPLY_CAPACITY", "42");
    m_testbed.uevent(Testbed::sys(batteryPath), "change");
    QByteArray out;
    // Every poll reads only what is new and appends it, because a line may arrive in pieces. The
    // macro may evaluate its expression again after it has succeeded, which does no harm to an
    // accumulating buffer.
    QTRY_VERIFY((out += monitor.readAllStandardOutput()).contains("chargePercentChanged"));
    ::kill(pid_t(monitor.processId()), SIGTERM);
    QVERIFY(monitor.waitForFinished(10000));
    QCOMPARE(monitor.exitCode(), 0);
    // The poll above stops as soon as the signal's name has been seen, so the rest of the output
    // is collected once the process has ended.
    out += monitor.readAllStandardOutput();
    // Searched as raw text, so this also fixes the form of the output: no blanks, and the keys in
    // alphabetical order, as Qt writes a JSON object.
    QVERIFY2(out.contains(R"("arguments":{"value":42},"interface":"Battery","signal":"chargePercentChanged")"), out.constData());
    QVERIFY(fileContentOf(scriptPath).contains("charge-level /org/brunto/hardel/fakehw/power_supply/BAT0 42"));
}

QTEST_GUILESS_MAIN(TestHardelSession)
#include "tst_hardelsession.moc"
