// The live Linux backend over a umockdev testbed of a laptop: what it lists, the values of every
// typed interface, hot-plug, the mount table and lost events.

#include "../../common/mountedstoragecheck.h"
#include "../../common/threadmanager.h"
#include "testbed.h"

#include <Hardel/Battery>
#include <Hardel/Block>
#include <Hardel/Camera>
#include <Hardel/Device>
#include <Hardel/DeviceNotifier>
#include <Hardel/GenericInterface>
#include <Hardel/NetworkShare>
#include <Hardel/OpticalDisc>
#include <Hardel/OpticalDrive>
#include <Hardel/PortableMediaPlayer>
#include <Hardel/Processor>
#include <Hardel/StorageAccess>
#include <Hardel/StorageDrive>
#include <Hardel/StorageVolume>
#include <Hardel/private/linuxmanager.h>
#include <Hardel/private/linuxstorageaccess.h>
#include <Hardel/private/storageaccessindex_p.h>

#include <Hardel/Ifaces/device.h>
#include <Hardel/Ifaces/storageaccess.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Hardel;
using Hardel::Backends::Linux::LinuxManager;

namespace
{
// Tests LinuxManager, mostly through the public Device classes, on a machine assembled in one
// testbed. initTestCase() fills the testbed with a device description, processor data and a mount
// table; the reading tests then compare single values with it. The later tests alter that same
// testbed, send uevents and wait in the event loop until the backend has announced the change.
// Testbed and thread manager live for the whole run, so a test starts from what those before it
// left behind, such as a renamed volume or a charging battery.
const QString prefix = QStringLiteral("/org/brunto/hardel/linux");
// Gives for "block/sda" the UDI "/org/brunto/hardel/linux/block/sda". Where a test has a local
// variable of the same name, the function is reached as ::udi.
QString udi(const char *name)
{
    return prefix + QLatin1Char('/') + QLatin1String(name);
}

const char *const nvmePath = "/devices/pci0000:00/0000:00:06.0/0000:02:00.0/nvme/nvme0/nvme0n1";
// Written without the leading /sys, which Testbed::sys() puts in front before the testbed is
// asked.
const char *const dvdPath = "/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0";
const char *const batteryPath = "/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:00/device:1f/PNP0C09:00/PNP0C0A:00/power_supply/BAT0";

// Four blocks, each closed by an empty line. Of the nine flags processors() expects seven as
// instruction sets: "pni" is the kernel's name for SSE3, while fpu and avx have no counterpart
// there.
const QByteArray cpuinfo = [] {
    QByteArray text;
    for (int i = 0; i < 4; ++i) {
        text += "processor\t: " + QByteArray::number(i) + "\nvendor_id\t: GenuineIntel\n"
                "model name\t: Intel(R) Core(TM) i7-1185G7 @ 3.00GHz\ncpu MHz\t\t: 3000.000\n"
                "flags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2 avx\n\n";
    }
    return text;
}();

// The root file system, /boot/efi, the encrypted home (a bind mount of one of its directories
// first, then the whole file system twice), the stick under a path with a blank, the DVD and
// three network shares.
const QByteArray laptopMounts =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "30 22 259:1 / /boot/efi rw,relatime shared:2 - vfat /dev/nvme0n1p1 rw\n"
    "31 22 254:0 /srv /srv/bind rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
    "32 22 254:0 / /home rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
    "33 22 254:0 / /mnt/home\\040again rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
    "40 22 8:1 / /media/user/My\\040Stick rw,nosuid,nodev shared:4 - vfat /dev/sda1 rw\n"
    "41 22 11:0 / /media/user/HOLIDAY\\0402026 ro,nosuid,nodev shared:5 - udf /dev/sr0 ro\n"
    "50 22 0:55 / /mnt/music rw,relatime shared:6 - nfs4 fileserver:/export/music rw,addr=10.0.0.2\n"
    "51 22 0:56 / /mnt/share rw,relatime shared:7 - cifs //nas/share rw\n"
    "52 22 0:57 / /home/user/remote rw,nosuid shared:8 - fuse.sshfs me@host:/srv/data rw\n";

QStringList interfaceNames(const Device &device)
{
    QStringList names;
    // Walks the enumeration by number, which holds as long as Unknown is its lowest value and
    // NetworkShare its highest. A type numbered above NetworkShare would be left out of the
    // result.
    for (int type = DeviceInterface::Unknown + 1; type <= DeviceInterface::NetworkShare; ++type) {
        if (device.isDeviceInterface(DeviceInterface::Type(type))) {
            names << DeviceInterface::typeToString(DeviceInterface::Type(type));
        }
    }
    return names;
}
}

// QtTest runs the slots in the order declared here. Those that only read come first, while the
// machine is still as described; a test that changes it belongs behind them.
class TestLinuxBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void listing_data();
    void listing();
    void storageDrives_data();
    void storageDrives();
    void storageVolumes_data();
    void storageVolumes();
    void storageAccess_data();
    void storageAccess();
    void storageAccessFromPath();
    void optical();
    void battery();
    void processors();
    void networkShares_data();
    void networkShares();
    void cameraAndPlayer();
    void genericInterface();

    void hotplugAddRemove();
    void vanishedBeforeRead();
    void changeUpdatesProperties();
    void batteryChange();
    void batteryRefreshTimer();
    void opticalMediaChange();
    void mountTableChanges();
    void perThreadManagers();
    void eventFlood();

private:
    void waitForEarlierEvents();

    Testbed m_testbed;
    // Counts up so that each marker differs from the last: an unchanged property would bring no
    // propertyChanged, and the wait would time out.
    int m_markers = 0;
};

// Events are read in order: once a change sent now has arrived, so has everything sent before.
void TestLinuxBackend::waitForEarlierEvents()
{
    const QString adapter = Testbed::sys("/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0A08:00/device:1f/PNP0C09:00/ACPI0003:00/power_supply/AC");
    Device device(udi("power_supply/AC"));
    GenericInterface *generic = device.as<GenericInterface>();
    QVERIFY(generic);
    // Connected before the event is sent and read afterwards, so the signal cannot slip past.
    QSignalSpy changed(generic, &GenericInterface::propertyChanged);
    m_testbed.setProperty(adapter, "HARDEL_TEST_MARKER", QByteArray::number(++m_markers).constData());
    m_testbed.uevent(adapter, "change");
    // Runs the event loop until the marker's change arrives. If it does not, the macro returns
    // from this helper alone; the calling test goes on with the failure already recorded.
    QTRY_COMPARE(changed.count(), 1);
}

void TestLinuxBackend::initTestCase()
{
    // Skipping in initTestCase() skips the whole test. Without the preload libudev would read the
    // real machine, and the values expected below would not fit it.
    if (!Testbed::preloaded()) {
        QSKIP("not running under umockdev's preload (umockdev-wrapper); the testbed would not be seen");
    }
    QVERIFY(m_testbed.addFile(QStringLiteral(HARDEL_TEST_DATA "/linux/laptop.umockdev")));
    QVERIFY(m_testbed.writeFile(QStringLiteral("/proc/cpuinfo"), cpuinfo));
    QVERIFY(m_testbed.writeFile(QStringLiteral("/proc/self/mountinfo"), laptopMounts));
    // Asked last, when the devices and both files under /proc are in place. Without a LinuxManager
    // in this thread the tests would have nothing to examine.
    QVERIFY(threadManager<LinuxManager>());
}

void TestLinuxBackend::listing_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("emblems");
    QTest::addColumn<QStringList>("interfaces");

    const QString computer = udi("computer");
    const QStringList none;
    const QStringList mounted{QStringLiteral("emblem-mounted")};
    const QStringList unmounted{QStringLiteral("emblem-unmounted")};
    // The return type is spelt out because a lambda would otherwise return by value, and QTestData
    // cannot be copied.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("computer") << computer << QString() << QStringLiteral("Computer") << QString() << QStringLiteral("system") << none << QStringList();
    row("nvme disk") << udi("block/nvme0n1") << computer << QStringLiteral("Samsung SSD 980 1TB") << QString() << QStringLiteral("hdd-unmount") << none
                     << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageDrive"), QStringLiteral("StorageVolume")};
    row("efi partition") << udi("block/nvme0n1p1") << udi("block/nvme0n1") << QStringLiteral("EFI") << QString() << QStringLiteral("blockdevice") << mounted
                         << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageAccess"), QStringLiteral("StorageVolume")};
    // The container counts as mounted although no line of the mount table names its partition: it
    // is open, with the cleartext volume on top.
    row("luks container") << udi("block/nvme0n1p3") << udi("block/nvme0n1") << QStringLiteral("nvme0n1p3") << QString() << QStringLiteral("blockdevice") << mounted
                          << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageAccess"), QStringLiteral("StorageVolume")};
    // The parent is the encrypted partition, not the disk, so the tree runs from disk to container
    // to cleartext volume.
    row("cleartext home") << udi("block/dm-0") << udi("block/nvme0n1p3") << QStringLiteral("home") << QString() << QStringLiteral("blockdevice") << mounted
                          << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageAccess"), QStringLiteral("StorageVolume")};
    row("usb stick") << udi("block/sda") << computer << QStringLiteral("Cruzer Blade") << QStringLiteral("SanDisk") << QStringLiteral("hdd-unmount") << none
                     << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageDrive"), QStringLiteral("StorageVolume")};
    row("sd card") << udi("block/mmcblk0") << computer << QStringLiteral("SD32G") << QString() << QStringLiteral("hdd-unmount") << none
                   << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageDrive"), QStringLiteral("StorageVolume")};
    row("sd partition") << udi("block/mmcblk0p1") << udi("block/mmcblk0") << QStringLiteral("CAMERA") << QString() << QStringLiteral("blockdevice") << unmounted
                        << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageAccess"), QStringLiteral("StorageVolume")};
    row("dvd writer") << udi("block/sr0") << computer << QStringLiteral("DVDRAM GUD1N") << QStringLiteral("HL-DT-ST") << QStringLiteral("cdrom-unmount") << none
                      << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageDrive"), QStringLiteral("OpticalDrive")};
    // The disc is a device of its own below the drive. It has the drive's vendor but its own label
    // as product, and the two can come and go separately.
    row("dvd") << udi("block/sr0/disc") << udi("block/sr0") << QStringLiteral("HOLIDAY 2026") << QStringLiteral("HL-DT-ST") << QStringLiteral("blockdevice") << mounted
               << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageAccess"), QStringLiteral("StorageVolume"), QStringLiteral("OpticalDisc")};
    row("battery") << udi("power_supply/BAT0") << computer << QStringLiteral("5B10W13930") << QStringLiteral("SMP") << QStringLiteral("hwinfo") << none
                   << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Battery")};
    row("ac adapter") << udi("power_supply/AC") << computer << QStringLiteral("AC") << QString() << QStringLiteral("hwinfo") << none << QStringList{QStringLiteral("GenericInterface")};
    row("processor") << udi("cpu/2") << computer << QStringLiteral("Intel(R) Core(TM) i7-1185G7 @ 3.00GHz") << QStringLiteral("GenuineIntel") << QStringLiteral("cpu") << none
                     << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Processor")};
    row("camera") << udi("usb/1-3") << computer << QStringLiteral("EOS 200D") << QStringLiteral("Canon, Inc.") << QStringLiteral("camera-unmount") << none
                  << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("Camera")};
    row("phone") << udi("usb/1-4") << computer << QStringLiteral("Pixel 7") << QStringLiteral("Google") << QStringLiteral("ipod-unmount") << none
                 << QStringList{QStringLiteral("GenericInterface"), QStringLiteral("PortableMediaPlayer")};
    // GenericInterface is not named in this row; listing() adds it to the expectation.
    row("nfs share") << udi("networkshare/mnt/music") << computer << QStringLiteral("fileserver:/export/music") << QString() << QStringLiteral("hwinfo") << mounted
                     << QStringList{QStringLiteral("StorageAccess"), QStringLiteral("NetworkShare")};
}

void TestLinuxBackend::listing()
{
    QFETCH(QString, udi);
    const Device device(udi);
    QVERIFY2(device.isValid(), qPrintable(udi));
    QTEST(device.parentUdi(), "parent");
    QTEST(device.product(), "product");
    // Checked against the product column: for these devices the description is the same text.
    QTEST(device.description(), "product");
    QTEST(device.vendor(), "vendor");
    QTEST(device.icon(), "icon");
    QTEST(device.emblems(), "emblems");
    QFETCH(QStringList, interfaces);
    QStringList expected = interfaces;
    // The computer is the one row that may lack GenericInterface. For the others it is expected
    // even where the row does not name it.
    if (udi != ::udi("computer") && !expected.contains(QStringLiteral("GenericInterface"))) {
        expected.prepend(QStringLiteral("GenericInterface"));
    }
    QStringList actual = interfaceNames(device);
    // Both sides are sorted because the rows list interfaces in reading order and interfaceNames()
    // in the order of the enumeration.
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(actual, expected);
    QCOMPARE(Device::allDevices().constFirst().udi(), ::udi("computer"));
}

void TestLinuxBackend::storageDrives_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<int>("bus");
    QTest::addColumn<int>("driveType");
    QTest::addColumn<bool>("removable");
    QTest::addColumn<bool>("hotpluggable");
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("inUse");

    // Sizes are counts of 512-byte sectors: 1953525168 times 512 is 1,000,204,886,016 bytes. The
    // ull suffix keeps the product from overflowing an int.
    QTest::newRow("nvme") << udi("block/nvme0n1") << int(StorageDrive::Platform) << int(StorageDrive::HardDisk) << false << false
                          << 1953525168ull * 512 << 259 << 0 << QStringLiteral("/dev/nvme0n1") << true;
    // Removable and hotpluggable are separate answers. The stick is both, the SD card below is
    // only hotpluggable, the DVD writer only removable and the NVMe disk neither.
    QTest::newRow("usb stick") << udi("block/sda") << int(StorageDrive::Usb) << int(StorageDrive::HardDisk) << true << true
                               << 30031872ull * 512 << 8 << 0 << QStringLiteral("/dev/sda") << true;
    // Not in use, because its one partition is absent from the mount table, whereas the other
    // three drives carry something mounted.
    QTest::newRow("sd card") << udi("block/mmcblk0") << int(StorageDrive::Platform) << int(StorageDrive::SdMmc) << false << true
                             << 62333952ull * 512 << 179 << 0 << QStringLiteral("/dev/mmcblk0") << false;
    QTest::newRow("dvd writer") << udi("block/sr0") << int(StorageDrive::Sata) << int(StorageDrive::CdromDrive) << true << false
                                << 9180416ull * 512 << 11 << 0 << QStringLiteral("/dev/sr0") << true;
}

void TestLinuxBackend::storageDrives()
{
    QFETCH(QString, udi);
    Device device(udi);
    const StorageDrive *drive = device.as<StorageDrive>();
    // as() gives null when a device lacks the interface, so the pointer is checked before its
    // first use here and in the tests below.
    QVERIFY(drive);
    QTEST(int(drive->bus()), "bus");
    QTEST(int(drive->driveType()), "driveType");
    QTEST(drive->isRemovable(), "removable");
    QTEST(drive->isHotpluggable(), "hotpluggable");
    QTEST(drive->size(), "size");
    QTEST(drive->isInUse(), "inUse");
    const Block *block = device.as<Block>();
    QVERIFY(block);
    QTEST(block->deviceMajor(), "major");
    QTEST(block->deviceMinor(), "minor");
    QTEST(block->device(), "node");
}

void TestLinuxBackend::storageVolumes_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<int>("usage");
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<qulonglong>("size");
    QTest::addColumn<QString>("container");

    // A partitioned disk is a volume too, of usage PartitionTable. It has no file system, label or
    // UUID, and its size is that of the whole disk.
    QTest::newRow("partition table") << udi("block/nvme0n1") << int(StorageVolume::PartitionTable) << QString() << QString()
                                     << QString() << 1953525168ull * 512 << QString();
    QTest::newRow("efi") << udi("block/nvme0n1p1") << int(StorageVolume::FileSystem) << QStringLiteral("vfat") << QStringLiteral("EFI") << QStringLiteral("1234-abcd")
                         << 1048576ull * 512 << QString();
    QTest::newRow("luks") << udi("block/nvme0n1p3") << int(StorageVolume::Encrypted) << QStringLiteral("crypto_LUKS") << QString()
                          << QStringLiteral("c0ffee00-2222-4333-8444-555566667777") << 1742757888ull * 512 << QString();
    // The cleartext volume is 32768 sectors, or 16 MiB, smaller than its container, so a backend
    // that reported the container's size for both would fail here.
    QTest::newRow("cleartext") << udi("block/dm-0") << int(StorageVolume::FileSystem) << QStringLiteral("ext4") << QStringLiteral("home")
                               << QStringLiteral("aaaa0000-bbbb-4ccc-8ddd-eeeeffff0000") << 1742725120ull * 512 << udi("block/nvme0n1p3");
    QTest::newRow("label with a blank") << udi("block/sda1") << int(StorageVolume::FileSystem) << QStringLiteral("vfat") << QStringLiteral("My Stick") << QStringLiteral("0e1f-2a3b")
                                        << 30029824ull * 512 << QString();
}

void TestLinuxBackend::storageVolumes()
{
    QFETCH(QString, udi);
    Device device(udi);
    const StorageVolume *volume = device.as<StorageVolume>();
    QVERIFY(volume);
    QTEST(int(volume->usage()), "usage");
    QTEST(volume->fsType(), "fsType");
    QTEST(volume->label(), "label");
    QTEST(volume->uuid(), "uuid");
    QTEST(volume->size(), "size");
    // For the rows without a container the answer is a device with an empty UDI, which callers can
    // test for.
    QTEST(volume->encryptedContainer().udi(), "container");
    QVERIFY(!volume->isIgnored());
}

void TestLinuxBackend::storageAccess_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<bool>("accessible");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("encrypted");

    QTest::newRow("root") << udi("block/nvme0n1p2") << true << QStringLiteral("/") << false;
    // Accessible with an empty path: an open container is unlocked but mounted nowhere itself, so
    // a caller cannot take accessible to mean that a path exists.
    QTest::newRow("open container") << udi("block/nvme0n1p3") << true << QString() << true;
    // The table has three lines for 254:0. The first shows only the directory /srv, at /srv/bind;
    // /home is the first whose root is the whole file system, and it wins over the earlier line.
    QTest::newRow("whole file system before a bind mount") << udi("block/dm-0") << true << QStringLiteral("/home") << false;
    // The mount table writes a blank as \040, its code in octal, so "My\040Stick" must come back
    // as "My Stick".
    QTest::newRow("escaped blank") << udi("block/sda1") << true << QStringLiteral("/media/user/My Stick") << false;
    QTest::newRow("disc") << udi("block/sr0/disc") << true << QStringLiteral("/media/user/HOLIDAY 2026") << false;
    QTest::newRow("not mounted") << udi("block/mmcblk0p1") << false << QString() << false;
}

void TestLinuxBackend::storageAccess()
{
    QFETCH(QString, udi);
    Device device(udi);
    StorageAccess *access = device.as<StorageAccess>();
    QVERIFY(access);
    QTEST(access->isAccessible(), "accessible");
    QTEST(access->filePath(), "path");
    QTEST(access->isEncrypted(), "encrypted");
    // Mounting goes through another service; this backend refuses and announces nothing.
    QSignalSpy changes(access, &StorageAccess::accessibilityChanged);
    QVERIFY(!access->setup());
    QVERIFY(!access->teardown());
    // A refused request must stay silent: a signal would tell listeners of a change that did not
    // happen.
    QCOMPARE(changes.count(), 0);
}

void TestLinuxBackend::storageAccessFromPath()
{
    // The look-up reads the kept table; only existence is asked of the path itself.
    QCOMPARE(Device::storageAccessFromPath(QStringLiteral("/")).udi(), udi("block/nvme0n1p2"));

    // The manager's list of mounted storage gives the walk's answers: nested mounts, a bind
    // mount of one file system at a second path, a network share without a volume.
    for (const char *path : {"/", "/boot/efi/", "/boot/", "/home/", "/home/user/", "/home/user/remote/x/",
                             "/mnt/home again/", "/mnt/"}) {
        // scan() and walk() are held against each other, not against a fixed answer. "/boot/" and
        // "/mnt/" have no mount of their own in the table, so the nearest one above them is the
        // root.
        const QString probe = QString::fromUtf8(path);
        QCOMPARE(StorageAccessIndex::scan(probe).udi(), StorageAccessIndex::walk(probe).udi());
    }
    const LinuxManager *manager = threadManager<LinuxManager>();
    QVERIFY(manager);
    QCOMPARE(MountedStorageCheck::listed(*manager), MountedStorageCheck::asked(*manager));
}

void TestLinuxBackend::optical()
{
    Device drive(udi("block/sr0"));
    const OpticalDrive *writer = drive.as<OpticalDrive>();
    QVERIFY(writer);
    QCOMPARE(writer->supportedMedia(), OpticalDrive::MediumTypes(OpticalDrive::Cdr | OpticalDrive::Cdrw | OpticalDrive::Dvd
                                                                 | OpticalDrive::Dvdr | OpticalDrive::Dvdrw | OpticalDrive::Dvdram
                                                                 | OpticalDrive::Dvdplusr | OpticalDrive::Dvdplusrw));
    // Speeds come back as 0 and an empty list for this drive, so callers cannot count on a usable
    // figure.
    QCOMPARE(writer->readSpeed(), 0);
    QVERIFY(writer->writeSpeeds().isEmpty());

    Device disc(udi("block/sr0/disc"));
    const OpticalDisc *dvd = disc.as<OpticalDisc>();
    QVERIFY(dvd);
    QCOMPARE(dvd->discType(), OpticalDisc::DvdRom);
    QCOMPARE(dvd->availableContent(), OpticalDisc::ContentTypes(OpticalDisc::Data));
    QVERIFY(!dvd->isBlank());
    QVERIFY(!dvd->isAppendable());
    QVERIFY(!dvd->isRewritable());
    // The same 9180416 sectors that storageDrives_data() expects as the size of the drive.
    QCOMPARE(dvd->capacity(), 9180416ull * 512);
    QCOMPARE(dvd->fsType(), QStringLiteral("udf"));
    QCOMPARE(dvd->label(), QStringLiteral("HOLIDAY 2026"));
}

void TestLinuxBackend::battery()
{
    Device device(udi("power_supply/BAT0"));
    const Battery *battery = device.as<Battery>();
    QVERIFY(battery);
    QVERIFY(battery->isPresent());
    QCOMPARE(battery->type(), Battery::PrimaryBattery);
    // Matches 30 Wh held out of the 50 Wh the battery can hold now. The capacity on the next line
    // compares those 50 with the design value and so tells wear, not charge.
    QCOMPARE(battery->chargePercent(), 60);
    QCOMPARE(battery->capacity(), 83); // 50 of the 60 Wh it was made for
    QVERIFY(battery->isRechargeable());
    QVERIFY(battery->isPowerSupply());
    QCOMPARE(battery->chargeState(), Battery::Discharging);
    QCOMPARE(battery->technology(), Battery::LithiumIon);
    QCOMPARE(battery->energy(), 30.0);
    QCOMPARE(battery->energyFull(), 50.0);
    QCOMPARE(battery->energyFullDesign(), 60.0);
    QCOMPARE(battery->energyRate(), 10.0);
    QCOMPARE(battery->voltage(), 12.0);
    QCOMPARE(battery->serial(), QStringLiteral("1234"));
    // The kernel gives no time: 30 Wh at 10 W last three hours.
    QCOMPARE(battery->timeToEmpty(), 3 * 3600ll);
    // Zero while discharging, and remainingTime() then follows the time to empty. batteryChange()
    // shows both for the other direction.
    QCOMPARE(battery->timeToFull(), 0ll);
    QCOMPARE(battery->remainingTime(), 3 * 3600ll);

    Device adapter(udi("power_supply/AC"));
    // The adapter is in the same power_supply class as the battery, so the class alone must not
    // make a device a Battery.
    QVERIFY(!adapter.as<Battery>());
    const GenericInterface *generic = adapter.as<GenericInterface>();
    QVERIFY(generic);
    QCOMPARE(generic->property(QStringLiteral("POWER_SUPPLY_ONLINE")).toString(), QStringLiteral("0"));
}

void TestLinuxBackend::processors()
{
    const QList<Device> processors = Device::listFromType(DeviceInterface::Processor);
    QCOMPARE(processors.size(), 4);
    for (int i = 0; i < processors.size(); ++i) {
        // The list has to come in numeric order, since the position is taken as the processor's
        // number.
        QCOMPARE(processors.at(i).udi(), udi("cpu/") + QString::number(i));
        const Processor *processor = processors.at(i).as<Processor>();
        QVERIFY(processor);
        QCOMPARE(processor->number(), i);
        // cpuinfo gives 3000 MHz for all four, so these maxima have to come from data of each
        // processor: 4200 for the first two, 3800 for the others.
        QCOMPARE(processor->maxSpeed(), i < 2 ? 4200 : 3800);
        // The fourth cannot change its frequency and still reports a maximum, so neither answer
        // follows from the other.
        QCOMPARE(processor->canChangeFrequency(), i < 3);
        QCOMPARE(processor->instructionSets(),
                 Processor::InstructionSets(Processor::IntelMmx | Processor::IntelSse | Processor::IntelSse2 | Processor::IntelSse3
                                            | Processor::IntelSsse3 | Processor::IntelSse41 | Processor::IntelSse42));
    }
}

void TestLinuxBackend::networkShares_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<int>("type");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path");

    // The mount table's source "fileserver:/export/music" has no scheme. The colon that ends the
    // host goes, and the type of file system decides the scheme in front.
    QTest::newRow("nfs") << udi("networkshare/mnt/music") << int(NetworkShare::Nfs) << QUrl(QStringLiteral("nfs://fileserver/export/music"))
                         << QStringLiteral("/mnt/music");
    // The source "//nas/share" already has the form of a URL without a scheme, so "smb:" in front
    // completes it.
    QTest::newRow("cifs") << udi("networkshare/mnt/share") << int(NetworkShare::Cifs) << QUrl(QStringLiteral("smb://nas/share"))
                          << QStringLiteral("/mnt/share");
    // A share whose type has no value in the enumeration is still listed and still has a usable
    // URL; Unknown does not mean that the device is unusable.
    QTest::newRow("sshfs") << udi("networkshare/home/user/remote") << int(NetworkShare::Unknown)
                           << QUrl(QStringLiteral("sftp://me@host/srv/data")) << QStringLiteral("/home/user/remote");
}

void TestLinuxBackend::networkShares()
{
    QFETCH(QString, udi);
    Device device(udi);
    const NetworkShare *share = device.as<NetworkShare>();
    QVERIFY(share);
    QTEST(int(share->type()), "type");
    QTEST(share->url(), "url");
    const StorageAccess *access = device.as<StorageAccess>();
    QVERIFY(access);
    QVERIFY(access->isAccessible());
    QTEST(access->filePath(), "path");
}

void TestLinuxBackend::cameraAndPlayer()
{
    Device camera(udi("usb/1-3"));
    const Camera *eos = camera.as<Camera>();
    QVERIFY(eos);
    QCOMPARE(eos->supportedProtocols(), QStringList{QStringLiteral("ptp")});
    QCOMPARE(eos->supportedDrivers(), QStringList{QStringLiteral("gphoto")});
    // The list is compared whole, the text first and then two integers. For the phone below the
    // handle is a plain text, so the form of a handle depends on the driver asked for.
    QCOMPARE(eos->driverHandle(QStringLiteral("gphoto")), QVariant(QVariantList{QStringLiteral("usb"), 1, 4}));

    Device phone(udi("usb/1-4"));
    const PortableMediaPlayer *pixel = phone.as<PortableMediaPlayer>();
    QVERIFY(pixel);
    QCOMPARE(pixel->supportedProtocols(), QStringList{QStringLiteral("mtp")});
    QCOMPARE(pixel->supportedDrivers(), QStringList{QStringLiteral("libmtp")});
    QCOMPARE(pixel->driverHandle(QStringLiteral("libmtp")).toString(), QStringLiteral("28161FDH2000ZZ"));
}

void TestLinuxBackend::genericInterface()
{
    Device device(udi("block/sda1"));
    const GenericInterface *generic = device.as<GenericInterface>();
    QVERIFY(generic);
    QCOMPARE(generic->property(QStringLiteral("ID_FS_TYPE")).toString(), QStringLiteral("vfat"));
    // One call answers from udev properties such as ID_FS_TYPE and from sysfs attributes such as
    // this one, so callers need not know where a key comes from.
    QCOMPARE(generic->property(QStringLiteral("size")).toString(), QStringLiteral("30029824")); // a sysfs attribute
    QVERIFY(generic->propertyExists(QStringLiteral("partition")));
    QVERIFY(!generic->propertyExists(QStringLiteral("no_such_key")));
    // A key that is a path must not be followed out of the device's own sysfs directory; the
    // answer is an invalid value, as for an unknown key.
    QVERIFY(!generic->property(QStringLiteral("../../size")).isValid());
    // The combined map has to hold both kinds as well: DEVNAME is a udev property and size an
    // attribute.
    const QMap<QString, QVariant> all = generic->allProperties();
    QCOMPARE(all.value(QStringLiteral("DEVNAME")).toString(), QStringLiteral("/dev/sda1"));
    QCOMPARE(all.value(QStringLiteral("size")).toString(), QStringLiteral("30029824"));
}

namespace
{
const char *const stickPath = "/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host5/target5:0:0/5:0:0:0/block/sdb";

// Builds a disk and its partition whose names, path and minor numbers follow from the number.
// Stick 0 is sdb with minors 16 and 17, stick 22 is sdx with 368 and 369. The letter is 'b' plus
// the number, so 24 (sdz) is the highest that still gives a letter of the alphabet.
QByteArray stick(int number)
{
    // A USB stick sdb<N> with one partition.
    const QByteArray name = "sd" + QByteArray(1, char('b' + number));
    const QByteArray path = QByteArray("/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host5/target5:0:0/5:0:0:")
        + QByteArray::number(number) + "/block/" + name;
    const QByteArray minor = QByteArray::number(16 * (number + 1));
    // udev writes a blank in an encoded value as \x20, so the disk's product is expected as "Flash
    // Drive". The partition has no model and goes by its label, BACKUP.
    return "P: " + path + "\nN: " + name + "\nE: SUBSYSTEM=block\nE: DEVNAME=/dev/" + name + "\nE: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR="
        + minor + "\nE: ID_BUS=usb\nE: ID_MODEL=Flash_Drive\nE: ID_MODEL_ENC=Flash\\x20Drive\nE: ID_PART_TABLE_TYPE=dos\nA: size=7864320\nA: removable=1\n\n"
        + "P: " + path + "/" + name + "1\nN: " + name + "1\nE: SUBSYSTEM=block\nE: DEVNAME=/dev/" + name + "1\nE: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR="
        + QByteArray::number(16 * (number + 1) + 1) + "\nE: ID_FS_USAGE=filesystem\nE: ID_FS_TYPE=vfat\nE: ID_FS_LABEL_ENC=BACKUP\nA: size=7862272\nA: partition=1\n";
}

// Has to build the same path as stick(), with /sys in front: stick 0 with its partition ends in
// "5:0:0:0/block/sdb/sdb1". If the two drift apart, events and removals name devices that do not
// exist.
QString stickSysPath(int number, bool partition)
{
    const QString name = QStringLiteral("sd") + QChar(QLatin1Char(char('b' + number)));
    return QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host5/target5:0:0/5:0:0:%1/block/").arg(number) + name
        + (partition ? QLatin1Char('/') + name + QLatin1Char('1') : QString());
}

// What Device(udi) answers at the moment each notification arrives.
class Observer : public QObject
{
public:
    // Create it before the change to be observed. The observer is the context of both connections,
    // so they end with it and a later test does not write into a dead list.
    Observer()
    {
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
            const Device device(udi);
            // Asking for the product inside the slot shows whether the device is readable when it
            // is announced; one announced too early is recorded as "=invalid".
            added << udi + QLatin1Char('=') + (device.isValid() ? device.product() : QStringLiteral("invalid"));
        });
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, this, [this](const QString &udi) {
            // The opposite holds for removal: by the time listeners hear of it, a look-up must no
            // longer find the device.
            removed << udi + QLatin1Char('=') + (Device(udi).isValid() ? QStringLiteral("valid") : QStringLiteral("gone"));
        });
    }
    QStringList added;
    QStringList removed;
};
}

void TestLinuxBackend::hotplugAddRemove()
{
    Observer observer;
    QVERIFY(m_testbed.add(stick(0)));
    // umockdev has announced both devices while adding them, so these events name them a second
    // time. The list is still expected to hold two entries, not four.
    m_testbed.uevent(stickSysPath(0, false), "add");
    m_testbed.uevent(stickSysPath(0, true), "add");
    QTRY_COMPARE(observer.added.size(), 2);
    // The order counts: the disk comes before the partition, whose parent it is.
    QCOMPARE(observer.added, QStringList({udi("block/sdb") + QStringLiteral("=Flash Drive"), udi("block/sdb1") + QStringLiteral("=BACKUP")}));
    QCOMPARE(Device(udi("block/sdb1")).parentUdi(), udi("block/sdb"));
    QVERIFY(Device(udi("block/sdb")).as<StorageDrive>()->isHotpluggable());

    // The kernel removes partitions before their disk.
    m_testbed.uevent(stickSysPath(0, true), "remove");
    // The sysfs entries still exist when the remove events are read; they go only afterwards. The
    // backend must therefore act on the event and not look whether the device is still there.
    m_testbed.uevent(stickSysPath(0, false), "remove");
    QTRY_COMPARE(observer.removed.size(), 2);
    QCOMPARE(observer.removed, QStringList({udi("block/sdb1") + QStringLiteral("=gone"), udi("block/sdb") + QStringLiteral("=gone")}));
    m_testbed.remove(stickSysPath(0, true));
    m_testbed.remove(stickSysPath(0, false));
    // Back to the four drives of storageDrives_data(); the stick has left nothing in the list.
    QVERIFY(Device::listFromType(DeviceInterface::StorageDrive, QString()).size() == 4);
}

void TestLinuxBackend::vanishedBeforeRead()
{
    // The stick is gone again before the backend reads its add events: nothing is announced.
    Observer observer;
    QVERIFY(m_testbed.add(stick(22))); // umockdev announces the two devices it adds
    // No event loop has run since the add, so the two events are still unread when the stick
    // disappears.
    m_testbed.remove(stickSysPath(22, false));
    // Without this wait the next check would pass merely because the add events had not been
    // looked at yet.
    waitForEarlierEvents();
    QCOMPARE(observer.added, QStringList());
    QVERIFY(!Device(udi("block/sdx")).isValid());
    QVERIFY(!Device(udi("block/sdx1")).isValid());
}

void TestLinuxBackend::changeUpdatesProperties()
{
    const QString sysPath = Testbed::sys("/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host0/target0:0:0/0:0:0:0/block/sda/sda1");
    Device device(udi("block/sda1"));
    GenericInterface *generic = device.as<GenericInterface>();
    QVERIFY(generic);
    QStringList seen;
    QObject context; // the interface outlives this test function; the connection must not
    connect(generic, &GenericInterface::propertyChanged, &context, [&](const QMap<QString, int> &changes) {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            // Each entry holds the key, the kind of change and the label as read at that moment.
            // Reading the label inside the slot shows whether the new values are in force before
            // the signal goes out.
            seen << it.key() + QLatin1Char(':') + QString::number(it.value()) + QLatin1Char(':')
                    + Device(udi("block/sda1")).as<StorageVolume>()->label();
        }
    });
    // The label existed before and must be reported as modified; the version is new and must be
    // reported as added. Both travel in one event.
    m_testbed.setProperty(sysPath, "ID_FS_LABEL_ENC", "Renamed");
    m_testbed.setProperty(sysPath, "ID_FS_VERSION", "FAT32");
    m_testbed.uevent(sysPath, "change");
    QTRY_VERIFY(!seen.isEmpty());
    QVERIFY2(seen.contains(QStringLiteral("ID_FS_LABEL_ENC:%1:Renamed").arg(int(GenericInterface::PropertyModified))), qPrintable(seen.join(QLatin1Char(' '))));
    // The entry for the version must show the new label too, so the properties have to be replaced
    // together before any change is announced.
    QVERIFY2(seen.contains(QStringLiteral("ID_FS_VERSION:%1:Renamed").arg(int(GenericInterface::PropertyAdded))), qPrintable(seen.join(QLatin1Char(' '))));
    // The Device was made before the change and still gives the new name, so its values are not
    // frozen when it is created.
    QCOMPARE(device.product(), QStringLiteral("Renamed"));
}

void TestLinuxBackend::batteryChange()
{
    const QString sysPath = Testbed::sys(batteryPath);
    Device device(udi("power_supply/BAT0"));
    Battery *battery = device.as<Battery>();
    QVERIFY(battery);
    QList<int> percents;
    QList<int> states;
    QObject context; // the interface outlives this test function; the connections must not
    // Each signal leaves two numbers, its argument and what the getter says at that moment, so one
    // announcement of 61 reads {61, 61}. A getter lagging behind its signal would show as a
    // different second number.
    connect(battery, &Battery::chargePercentChanged, &context, [&](int value) { percents << value << battery->chargePercent(); });
    connect(battery, &Battery::chargeStateChanged, &context, [&](int state) { states << state << int(battery->chargeState()); });
    QSignalSpy voltage(battery, &Battery::voltageChanged);
    m_testbed.setProperty(sysPath, "POWER_SUPPLY_CAPACITY", "61");
    m_testbed.setProperty(sysPath, "POWER_SUPPLY_STATUS", "Charging");
    m_testbed.uevent(sysPath, "change");
    QTRY_COMPARE(states, QList<int>({int(Battery::Charging), int(Battery::Charging)}));
    // Compared without waiting: charge and state come from the same event, so the percentage has
    // to be there once the state is.
    QCOMPARE(percents, QList<int>({61, 61}));
    QCOMPARE(voltage.count(), 0); // unchanged values stay quiet
    // While charging, remainingTime() is -1 although timeToFull() has a value, so a caller has to
    // ask for the latter. The stored energy is still 30 Wh, since only the percentage and the
    // status were altered.
    QCOMPARE(battery->remainingTime(), -1ll);
    QCOMPARE(battery->timeToFull(), 7200ll); // 20 Wh to go at 10 W
}

void TestLinuxBackend::batteryRefreshTimer()
{
    LinuxManager *manager = threadManager<LinuxManager>();
    // The restoring call at the end relies on this being the value in force at the start.
    QCOMPARE(manager->powerSupplyInterval(), int(LinuxManager::defaultPowerSupplyInterval));
    manager->setPowerSupplyInterval(20);
    Device device(udi("power_supply/BAT0"));
    Battery *battery = device.as<Battery>();
    QVERIFY(battery);
    QVERIFY(manager->isRefreshingPowerSupplies());
    QSignalSpy percent(battery, &Battery::chargePercentChanged);
    // The kernel changes the charge without an event.
    m_testbed.setProperty(Testbed::sys(batteryPath), "POWER_SUPPLY_CAPACITY", "62");
    // The timer goes on reading 62 after the first time, and a value that has not changed must not
    // be announced again.
    QTRY_COMPARE(percent.count(), 1);
    QCOMPARE(percent.at(0).at(0).toInt(), 62);
    // The manager is shared by the whole thread, so the short interval would otherwise stay in
    // force for the tests that follow.
    manager->setPowerSupplyInterval(LinuxManager::defaultPowerSupplyInterval);
}

void TestLinuxBackend::opticalMediaChange()
{
    const QString sysPath = Testbed::sys(dvdPath);
    Observer observer;
    m_testbed.setProperty(sysPath, "ID_CDROM_MEDIA", "0");
    m_testbed.uevent(sysPath, "change");
    // Exactly one entry: the medium goes and its drive stays.
    QTRY_COMPARE(observer.removed, QStringList{udi("block/sr0/disc") + QStringLiteral("=gone")});
    QVERIFY(!Device(udi("block/sr0/disc")).isValid());
    QVERIFY(Device(udi("block/sr0")).isValid());

    m_testbed.setProperty(sysPath, "ID_CDROM_MEDIA", "1");
    // The old flag is cleared as well, so that the new disc type rests on the DVD+RW flag alone.
    m_testbed.setProperty(sysPath, "ID_CDROM_MEDIA_DVD", "0");
    m_testbed.setProperty(sysPath, "ID_CDROM_MEDIA_DVD_PLUS_RW", "1");
    m_testbed.setProperty(sysPath, "ID_CDROM_MEDIA_STATE", "blank");
    m_testbed.uevent(sysPath, "change");
    // The disc returns under the UDI it had. Its label property was not touched, so the product is
    // still the old name although the state is now blank.
    QTRY_COMPARE(observer.added, QStringList{udi("block/sr0/disc") + QStringLiteral("=HOLIDAY 2026")});
    const OpticalDisc *disc = Device(udi("block/sr0/disc")).as<OpticalDisc>();
    QVERIFY(disc);
    QCOMPARE(disc->discType(), OpticalDisc::DvdPlusRewritable);
    QVERIFY(disc->isBlank());
    QVERIFY(disc->isRewritable());
}

void TestLinuxBackend::mountTableChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mountinfo"));
    auto write = [&path](const QByteArray &text) {
        // Replaced in one step, as the kernel's table changes: a reader never sees half of it.
        QSaveFile file(path);
        // The new file takes the old one's place only in commit(), which is not reached if opening
        // or writing failed.
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    };
    QVERIFY(write(laptopMounts));
    // A manager of this test's own, reading the temporary table. Changing that file does not
    // disturb the thread's manager, which the other tests use.
    LinuxManager manager(nullptr, path);

    // Every storage access of the machine, with what it answers when its signal arrives.
    QStringList announced;
    QList<QObject *> devices;
    for (const QString &udi : manager.selectUdis(QString(), DeviceInterface::StorageAccess)) {
        QObject *device = manager.makeDeviceObject(udi);
        devices << device;
        QObject *access = qobject_cast<Ifaces::Device *>(device)->makeInterfaceObject(DeviceInterface::StorageAccess);
        auto *live = qobject_cast<Backends::Linux::LinuxStorageAccess *>(access);
        QVERIFY(live);
        connect(live, &Backends::Linux::LinuxStorageAccess::accessibilityChanged, this, [&announced, live](bool accessible, const QString &udi) {
            // The path is asked for when the signal arrives, so the new table must already be in
            // force by then.
            announced << udi + (accessible ? QStringLiteral(" mounted at ") + live->filePath() : QStringLiteral(" unmounted"));
        });
    }
    // Seven block devices, namely three NVMe partitions, the cleartext volume, the stick, the SD
    // partition and the disc, and the three network shares.
    QCOMPARE(devices.size(), 10);
    QSignalSpy added(&manager, &Ifaces::DeviceManager::deviceAdded);
    QSignalSpy removed(&manager, &Ifaces::DeviceManager::deviceRemoved);

    // The stick is unmounted, the SD card mounted, home loses its first mount, the NFS share
    // goes and another comes; the rest stays as it was and says nothing.
    QVERIFY(write("22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                  "30 22 259:1 / /boot/efi rw,relatime shared:2 - vfat /dev/nvme0n1p1 rw\n"
                  "31 22 254:0 /srv /srv/bind rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
                  "33 22 254:0 / /mnt/home\\040again rw,relatime shared:3 - ext4 /dev/mapper/luks-home rw\n"
                  "41 22 11:0 / /media/user/HOLIDAY\\0402026 ro,nosuid,nodev shared:5 - udf /dev/sr0 ro\n"
                  "45 22 179:1 / /media/user/CAMERA rw,nosuid,nodev shared:9 - exfat /dev/mmcblk0p1 rw\n"
                  "51 22 0:56 / /mnt/share rw,relatime shared:7 - cifs //nas/share rw\n"
                  "52 22 0:57 / /home/user/remote rw,nosuid shared:8 - fuse.sshfs me@host:/srv/data rw\n"
                  "53 22 0:58 / /mnt/backup rw,relatime shared:10 - nfs backup:/vol rw\n"));
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), udi("networkshare/mnt/backup"));
    // Not waited for: the new table is compared with the old one as a whole, so the share that
    // went must be reported by the time the new one is.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), udi("networkshare/mnt/music"));
    announced.sort();
    // The cleartext volume was mounted all along, yet it speaks up because its path changed: with
    // /home gone, /srv/bind still shows only a directory, and the next line with the whole file
    // system is "/mnt/home again". The vanished share is not here, as it was removed rather than
    // unmounted.
    QCOMPARE(announced, QStringList({udi("block/dm-0") + QStringLiteral(" mounted at /mnt/home again"),
                                     udi("block/mmcblk0p1") + QStringLiteral(" mounted at /media/user/CAMERA"),
                                     udi("block/sda1") + QStringLiteral(" unmounted")}));
    // The objects made by makeDeviceObject() have no other owner here. They are deleted while the
    // manager, a local of this function, still exists.
    qDeleteAll(devices);
}

void TestLinuxBackend::perThreadManagers()
{
    // A worker thread has its own registry, live manager and monitor, and hears hot-plug in itself.
    struct Worker : QThread {
        // A failed check returns from the test at once, and destroying a QThread that still runs
        // aborts the process. After the regular end further down, both calls do nothing.
        ~Worker() override
        {
            quit();
            wait();
        }
    } worker;
    QObject *context = new QObject;
    // Whatever is invoked on this object, or connected with it as context, runs in the worker. It
    // has no parent, since an object with one cannot be moved.
    context->moveToThread(&worker);
    QMutex mutex;
    QStringList heard;
    QStringList listed;
    const LinuxManager *workerManager = nullptr;
    worker.start();
    // The blocking call returns when the lambda has run in the worker, so the list and the manager
    // pointer are filled by then. It needs the worker's event loop running and a target in another
    // thread, or it would wait for ever.
    QMetaObject::invokeMethod(context, [&] {
        QMutexLocker locker(&mutex);
        for (const Device &device : Device::allDevices()) {
            listed << device.udi();
        }
        workerManager = threadManager<LinuxManager>();
        // Asked for inside the worker, so that this is the worker's notifier. The slot runs later,
        // from the worker's event loop, and therefore takes the mutex for itself.
        QObject::connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, context, [&](const QString &udi) {
            QMutexLocker locker(&mutex);
            // Records the thread in which the slot runs; an announcement delivered through the
            // test's own thread would read "other".
            heard << udi + QLatin1Char('=') + (QThread::currentThread() == context->thread() ? QStringLiteral("worker") : QStringLiteral("other"))
                    + QLatin1Char('=') + Device(udi).product();
        });
    }, Qt::BlockingQueuedConnection);
    {
        QMutexLocker locker(&mutex);
        QStringList here;
        for (const Device &device : Device::allDevices()) {
            here << device.udi();
        }
        listed.sort(); // the order in which each learnt of its devices
        here.sort();
        QCOMPARE(listed, here);
        // A shared manager would also give equal lists, so the pointers are compared as well.
        QVERIFY(workerManager && workerManager != threadManager<LinuxManager>());
    }

    Observer observer;
    QVERIFY(m_testbed.add(stick(23))); // a stick of its own: umockdev keeps the links of a removed device
    QTRY_COMPARE(observer.added.size(), 2);
    // The lambda takes the lock anew for each attempt and drops it in between, so the worker can
    // add its entries while this thread waits.
    QTRY_VERIFY([&] { QMutexLocker locker(&mutex); return heard.size() == 2; }());
    {
        QMutexLocker locker(&mutex);
        QCOMPARE(heard, QStringList({udi("block/sdy") + QStringLiteral("=worker=Flash Drive"), udi("block/sdy1") + QStringLiteral("=worker=BACKUP")}));
    }
    // Deletes the object in the thread it lives in and waits for that. The connection ends with
    // it, so no slot can reach the local variables it captured once this function has returned.
    QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    m_testbed.uevent(stickSysPath(23, true), "remove");
    m_testbed.uevent(stickSysPath(23, false), "remove");
    QTRY_COMPARE(observer.removed.size(), 2);
    m_testbed.remove(stickSysPath(23, false));
}

void TestLinuxBackend::eventFlood()
{
    // umockdev cannot overfill the socket (its sender aborts when the emulated socket is full),
    // so the flood is drained as it comes and the loss shows as a gap in the kernel's sequence
    // numbers, as the backend also sees it beside ENOBUFS. Meanwhile the machine changed without
    // events: new sticks, a camera and a phone unplugged, a volume relabelled.
    Observer observer;
    // Numbers 1 to 10 are sdc to sdl. With a partition each they make the 20 devices expected
    // further down.
    const int sticks = 10;
    // umockdev announces what it adds; while it is disabled the announcement fails (it says so
    // on standard error) and these adds are lost.
    m_testbed.disable();
    for (int i = 1; i <= sticks; ++i) {
        QVERIFY(m_testbed.add(stick(i)));
    }
    m_testbed.enable();
    m_testbed.remove(Testbed::sys("/devices/pci0000:00/0000:00:14.0/usb1/1-3"));
    m_testbed.remove(Testbed::sys("/devices/pci0000:00/0000:00:14.0/usb1/1-4"));
    const QString efi = Testbed::sys("/devices/pci0000:00/0000:00:06.0/0000:02:00.0/nvme/nvme0/nvme0n1/nvme0n1p1");
    m_testbed.setProperty(efi, "ID_FS_LABEL_ENC", "ESP");
    Device efiDevice(udi("block/nvme0n1p1"));
    GenericInterface *generic = efiDevice.as<GenericInterface>();
    QVERIFY(generic);
    // Set up ahead of everything that could make the backend notice the new label, so that the
    // count at the end covers the whole test.
    QSignalSpy efiChanges(generic, &GenericInterface::propertyChanged);
    waitForEarlierEvents();
    // An add event that had got through would have been read by now. The empty list shows that the
    // backend does not yet know of the sticks.
    QCOMPARE(observer.added.size(), 0);
    // Still includes the camera and the phone: they are gone from the testbed, but the backend has
    // not been told.
    const int before = Device::allDevices().size();

    const QString battery = Testbed::sys(batteryPath);
    int seqnum = 2000;
    for (int i = 0; i < 100; ++i) {
        m_testbed.setProperty(battery, "SEQNUM", QByteArray::number(seqnum++).constData());
        m_testbed.uevent(battery, "change");
        // Drains after the fourth event and each fourth one after it, the last time at i = 99, so
        // nothing of the flood is pending when the gap is made.
        if (i % 4 == 3) {
            waitForEarlierEvents(); // the emulated socket holds only a few datagrams
        }
    }
    // The loop used 2000 to 2099 and left 2100. Adding 2 times 10 and 3 gives 2123, so the 23
    // numbers from 2100 to 2122 are missing: 20 for the sticks and three for the camera, the phone
    // and the label.
    seqnum += 2 * sticks + 3; // the events that were lost
    m_testbed.setProperty(battery, "SEQNUM", QByteArray::number(seqnum).constData());
    m_testbed.uevent(battery, "change");

    QTRY_COMPARE(observer.added.size(), 2 * sticks);
    // The order in which the vanished devices are found is not part of the test.
    observer.removed.sort();
    QCOMPARE(observer.removed, QStringList({udi("usb/1-3") + QStringLiteral("=gone"), udi("usb/1-4") + QStringLiteral("=gone")}));
    for (const QString &added : qAsConst(observer.added)) {
        // An entry ending in "=invalid" would mean that a device found while catching up was
        // announced before it could be read.
        QVERIFY2(added.endsWith(QStringLiteral("=Flash Drive")) || added.endsWith(QStringLiteral("=BACKUP")), qPrintable(added));
    }
    // Twenty devices more and two fewer, so 18 above the earlier count; a device listed twice, or
    // a lost one kept, would break the sum.
    QCOMPARE(Device::allDevices().size(), before + 2 * sticks - 2);
    // sdk is stick 9. Parents have to be right for devices found while catching up, just as for
    // those announced by an event.
    QCOMPARE(Device(udi("block/sdk1")).parentUdi(), udi("block/sdk"));
    // The relabelled volume is reported once and is neither removed nor added again: the object
    // taken before the loss stays in use and gives the new name.
    QCOMPARE(efiChanges.count(), 1);
    QCOMPARE(efiDevice.product(), QStringLiteral("ESP"));
}

QTEST_GUILESS_MAIN(TestLinuxBackend)
#include "tst_linuxbackend.moc"
