// The simulated storage and optical capability objects, driven directly through a FakeDevice.

#include <Hardel/Ifaces/opticaldisc.h>
#include <Hardel/Ifaces/opticaldrive.h>
#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/private/fakeblock.h>
#include <Hardel/private/fakecdrom.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakeopticaldisc.h>
#include <Hardel/private/fakestorage.h>
#include <Hardel/private/fakestorageaccess.h>
#include <Hardel/private/fakevolume.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// Given to each device in these tests; accessibilityChanged carries it as its second argument.
const QString udi = QStringLiteral("/org/brunto/hardel/fakehw/volume");
// The property that setup and teardown write and that isAccessible reads.
const QString mounted = QStringLiteral("isMounted");

using Properties = QMap<QString, QVariant>;

// The frontend reaches every object through these names; a missing one hides a capability.
const QStringList deviceInterfaceNames = {
    QStringLiteral("Hardel::Backends::Fake::FakeDeviceInterface"),
    QStringLiteral("Hardel::Ifaces::DeviceInterface"),
    QStringLiteral("org.brunto.Hardel.Ifaces.DeviceInterface/0.1"),
};
// Holds only the names this level adds: the backend class, the interface class and the interface
// identifier. Names of base levels are joined on in castNames_data.
const QStringList blockNames = {
    QStringLiteral("Hardel::Backends::Fake::FakeBlock"),
    QStringLiteral("Hardel::Ifaces::Block"),
    QStringLiteral("org.brunto.Hardel.Ifaces.Block/0.1"),
};
const QStringList driveNames = {
    QStringLiteral("Hardel::Backends::Fake::FakeStorage"),
    QStringLiteral("Hardel::Ifaces::StorageDrive"),
    QStringLiteral("org.brunto.Hardel.Ifaces.StorageDrive/0.1"),
};
const QStringList volumeNames = {
    QStringLiteral("Hardel::Backends::Fake::FakeVolume"),
    QStringLiteral("Hardel::Ifaces::StorageVolume"),
    QStringLiteral("org.brunto.Hardel.Ifaces.StorageVolume/0.1"),
};
const QStringList accessNames = {
    QStringLiteral("Hardel::Backends::Fake::FakeStorageAccess"),
    QStringLiteral("Hardel::Ifaces::StorageAccess"),
    QStringLiteral("org.brunto.Hardel.Ifaces.StorageAccess/0.1"),
};
const QStringList cdromNames = {
    QStringLiteral("Hardel::Backends::Fake::FakeCdrom"),
    QStringLiteral("Hardel::Ifaces::OpticalDrive"),
    QStringLiteral("org.brunto.Hardel.Ifaces.OpticalDrive/0.1"),
};
const QStringList discNames = {
    QStringLiteral("Hardel::Backends::Fake::FakeOpticalDisc"),
    QStringLiteral("Hardel::Ifaces::OpticalDisc"),
    QStringLiteral("org.brunto.Hardel.Ifaces.OpticalDisc/0.1"),
};

// Picks one property and the getter that interprets it. A new enumerator needs a case in both
// keyOf and readWord, or its rows would set one thing and read another.
enum Reader { Bus, DriveType, Usage, SupportedMedia, AvailableContent, DiscType };

// The property key each reader consults.
QString keyOf(Reader reader)
{
    // There is no default case, so a compiler can warn when an enumerator is left out.
    switch (reader) {
    case Bus:
        return QStringLiteral("bus");
    case DriveType:
        return QStringLiteral("driveType");
    case Usage:
        return QStringLiteral("usage");
    case SupportedMedia:
        return QStringLiteral("supportedMedia");
    case AvailableContent:
        return QStringLiteral("availableContent");
    case DiscType:
        return QStringLiteral("discType");
    }
    return QString();
}

// Makes a temporary capability object over the device, reads one value as int and drops the object
// at the end of the statement. This lets plain enums and flag sets share one "expected" column.
int readWord(Reader reader, FakeDevice *device)
{
    switch (reader) {
    case Bus:
        return FakeStorage(device).bus();
    case DriveType:
        return FakeStorage(device).driveType();
    case Usage:
        return FakeVolume(device).usage();
    case SupportedMedia:
        return int(FakeCdrom(device).supportedMedia());
    case AvailableContent:
        return int(FakeOpticalDisc(device).availableContent());
    case DiscType:
        return FakeOpticalDisc(device).discType();
    }
    // Reached only with a value outside the enum, since every case above returns.
    return -100;
}
}

// Lets Reader travel in a QVariant, which addColumn and QFETCH rely on. The macro has to stand at
// global scope, after the enum and outside the unnamed namespace.
Q_DECLARE_METATYPE(Reader)

class TestFakeStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its table by name: words_data fills the rows and words runs once
    // for each. Renaming one without the other breaks the pair.
    void words_data();
    void words();
    void writeSpeeds_data();
    void writeSpeeds();
    void plainProperties();
    void castNames_data();
    void castNames();
    void setupAndTeardown();
    void refusals_data();
    void refusals();
    void externalChangesAreAnnounced();
    void ejectDoesNothing();
};

// Rows for properties whose text is matched against fixed words. The first groups take a single
// word and fall back to a default; supported media and content take comma lists whose flags are
// combined; the disc type is a single word again.
void TestFakeStorage::words_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QVariant>("text"); // invalid: the property is absent
    QTest::addColumn<int>("expected");

    QTest::addRow("bus ide") << Bus << QVariant(QStringLiteral("ide")) << int(StorageDrive::Ide);
    QTest::addRow("bus usb") << Bus << QVariant(QStringLiteral("usb")) << int(StorageDrive::Usb);
    QTest::addRow("bus ieee1394") << Bus << QVariant(QStringLiteral("ieee1394")) << int(StorageDrive::Ieee1394);
    QTest::addRow("bus sata") << Bus << QVariant(QStringLiteral("sata")) << int(StorageDrive::Sata);
    // Matching is exact: capitals or a trailing blank make the word unknown, and an unknown bus
    // reads as Platform.
    QTest::addRow("bus in capitals") << Bus << QVariant(QStringLiteral("USB")) << int(StorageDrive::Platform);
    QTest::addRow("bus with a blank") << Bus << QVariant(QStringLiteral("usb ")) << int(StorageDrive::Platform);
    QTest::addRow("bus absent") << Bus << QVariant() << int(StorageDrive::Platform);

    QTest::addRow("drive cdrom") << DriveType << QVariant(QStringLiteral("cdrom")) << int(StorageDrive::CdromDrive);
    QTest::addRow("drive compact_flash") << DriveType << QVariant(QStringLiteral("compact_flash"))
                                         << int(StorageDrive::CompactFlash);
    QTest::addRow("drive sd_mmc") << DriveType << QVariant(QStringLiteral("sd_mmc")) << int(StorageDrive::SdMmc);
    // An unknown drive word and an absent property both give HardDisk, so the reading cannot tell
    // them apart.
    QTest::addRow("drive xd has no word") << DriveType << QVariant(QStringLiteral("xd")) << int(StorageDrive::HardDisk);
    QTest::addRow("drive absent") << DriveType << QVariant() << int(StorageDrive::HardDisk);

    QTest::addRow("usage filesystem") << Usage << QVariant(QStringLiteral("filesystem")) << int(StorageVolume::FileSystem);
    QTest::addRow("usage unused") << Usage << QVariant(QStringLiteral("unused")) << int(StorageVolume::Unused);
    QTest::addRow("usage partitiontable") << Usage << QVariant(QStringLiteral("partitiontable"))
                                          << int(StorageVolume::PartitionTable);
    QTest::addRow("usage raid") << Usage << QVariant(QStringLiteral("raid")) << int(StorageVolume::Raid);
    // Other is the fallback for an unknown word here; the Encrypted usage cannot be reached
    // through this text.
    QTest::addRow("usage encrypted has no word") << Usage << QVariant(QStringLiteral("encrypted"))
                                                 << int(StorageVolume::Other);
    QTest::addRow("usage absent is other") << Usage << QVariant() << int(StorageVolume::Other);

    QTest::addRow("media bare comma") << SupportedMedia << QVariant(QStringLiteral("cdr,dvd"))
                                      << int(OpticalDrive::Cdr | OpticalDrive::Dvd);
    // The text splits into "cdr" and " dvd". The second piece keeps its blank and matches nothing,
    // so only Cdr is set.
    QTest::addRow("media blank after comma") << SupportedMedia << QVariant(QStringLiteral("cdr, dvd"))
                                             << int(OpticalDrive::Cdr);
    // White space at the two ends of the whole text is dropped before matching, so both the first
    // and the last word count. Blanks inside the list are not forgiven, as the row above shows.
    QTest::addRow("media blanks around the text") << SupportedMedia << QVariant(QStringLiteral("  cdr,dvdplusrw\n"))
                                                  << int(OpticalDrive::Cdr | OpticalDrive::Dvdplusrw);
    // The double layer words end in "rdl" and "rwdl", while the enumerators end in dl and dlrw.
    // The next row shows that the enumerator spelling is not accepted.
    QTest::addRow("media double layer words") << SupportedMedia << QVariant(QStringLiteral("dvdplusrdl,dvdplusrwdl"))
                                              << int(OpticalDrive::Dvdplusdl | OpticalDrive::Dvdplusdlrw);
    QTest::addRow("media enumerator name is no word") << SupportedMedia << QVariant(QStringLiteral("dvdplusdl"))
                                                      << int(OpticalDrive::UnknownMediumType);
    QTest::addRow("media high bits") << SupportedMedia << QVariant(QStringLiteral("bdre,hddvdrw"))
                                     << int(OpticalDrive::Bdre | OpticalDrive::HdDvdrw);
    QTest::addRow("media absent") << SupportedMedia << QVariant() << 0;

    QTest::addRow("content audio and data") << AvailableContent << QVariant(QStringLiteral("audio,data"))
                                            << int(OpticalDisc::Audio | OpticalDisc::Data);
    QTest::addRow("content in capitals") << AvailableContent << QVariant(QStringLiteral("AUDIO,DATA"))
                                         << int(OpticalDisc::NoContent);
    // Unlike the supported media text, this one is not trimmed at its ends: " audio" is lost and
    // only "vcd" counts.
    QTest::addRow("content leading blank") << AvailableContent << QVariant(QStringLiteral(" audio,vcd"))
                                           << int(OpticalDisc::VideoCd);
    // A line break after the comma stays with the next piece, so "\nvideodvd" matches nothing.
    QTest::addRow("content line break") << AvailableContent << QVariant(QStringLiteral("svcd,\nvideodvd"))
                                        << int(OpticalDisc::SuperVideoCd);
    QTest::addRow("content absent") << AvailableContent << QVariant() << int(OpticalDisc::NoContent);

    QTest::addRow("disc cd_rom") << DiscType << QVariant(QStringLiteral("cd_rom")) << int(OpticalDisc::CdRom);
    QTest::addRow("disc dvd_plus_rw_dl") << DiscType << QVariant(QStringLiteral("dvd_plus_rw_dl"))
                                         << int(OpticalDisc::DvdPlusRewritableDuallayer);
    QTest::addRow("disc bd_re") << DiscType << QVariant(QStringLiteral("bd_re")) << int(OpticalDisc::BluRayRewritable);
    QTest::addRow("disc hddvd_rw") << DiscType << QVariant(QStringLiteral("hddvd_rw")) << int(OpticalDisc::HdDvdRewritable);
    // Drive and disc have separate vocabularies: "cdrom" is a drive type, while the disc word is
    // "cd_rom".
    QTest::addRow("disc drive word") << DiscType << QVariant(QStringLiteral("cdrom")) << int(OpticalDisc::UnknownDiscType);
    QTest::addRow("disc absent is unknown, not cd") << DiscType << QVariant() << int(OpticalDisc::UnknownDiscType);
}

void TestFakeStorage::words()
{
    QFETCH(Reader, reader);
    QFETCH(QVariant, text);
    QFETCH(int, expected);

    // The "name" entry is there in every row, so an absent property is tested on a device that
    // still has others.
    Properties properties{{QStringLiteral("name"), QStringLiteral("device")}};
    // An invalid variant means leaving the key out, which is not the same as storing an invalid
    // value under it.
    if (text.isValid()) {
        properties.insert(keyOf(reader), text);
    }
    FakeDevice device(udi, properties);
    QCOMPARE(readWord(reader, &device), expected);
}

// Speeds are numbers in a comma list, so the rules differ from those for words: a bad piece
// becomes 0 instead of being skipped.
void TestFakeStorage::writeSpeeds_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QList<int>>("expected");

    QTest::addRow("list") << QVariant(QStringLiteral("5540,2770,1385")) << QList<int>{5540, 2770, 1385};
    QTest::addRow("duplicates and order kept") << QVariant(QStringLiteral("10,20,10")) << QList<int>{10, 20, 10};
    // The result has as many entries as the text has pieces: "10,fast,30" gives 10, 0, 30, so
    // later speeds do not move forward.
    QTest::addRow("not a number keeps its place") << QVariant(QStringLiteral("10,fast,30")) << QList<int>{10, 0, 30};
    // Blanks and tabs around a number do no harm, whereas in the word lists a blank after a comma
    // spoils the word.
    QTest::addRow("blanks around pieces ignored") << QVariant(QStringLiteral(" 10,\t20 ")) << QList<int>{10, 20};
    // An empty text still counts as one piece, and that piece converts to 0. Callers therefore get
    // a list with one zero, never an empty list, when no speeds are given.
    QTest::addRow("empty") << QVariant(QString()) << QList<int>{0};
    QTest::addRow("absent") << QVariant() << QList<int>{0};
}

void TestFakeStorage::writeSpeeds()
{
    QFETCH(QVariant, text);
    QFETCH(QList<int>, expected);

    Properties properties{{QStringLiteral("name"), QStringLiteral("drive")}};
    if (text.isValid()) {
        properties.insert(QStringLiteral("writeSpeeds"), text);
    }
    FakeDevice device(udi, properties);
    QCOMPARE(FakeCdrom(&device).writeSpeeds(), expected);
}

void TestFakeStorage::plainProperties()
{
    // Values as a machine file gives them: every one a string.
    FakeDevice device(udi,
                      {{QStringLiteral("major"), QStringLiteral("8")},
                       {QStringLiteral("minor"), QStringLiteral("17")},
                       {QStringLiteral("device"), QStringLiteral("/dev/sdb1")},
                       {QStringLiteral("isRemovable"), QStringLiteral("true")},
                       {QStringLiteral("isHotpluggable"), QStringLiteral("FALSE")},
                       {QStringLiteral("size"), QStringLiteral("18446744073709551615")},
                       {QStringLiteral("isIgnored"), QStringLiteral("0")},
                       {QStringLiteral("fsType"), QStringLiteral("vfat")},
                       {QStringLiteral("label"), QStringLiteral("CARD")},
                       {QStringLiteral("uuid"), QStringLiteral("AB12-CD34")},
                       {QStringLiteral("mountPoint"), QStringLiteral("/media/card")},
                       {QStringLiteral("isEncrypted"), QStringLiteral("yes")},
                       {QStringLiteral("readSpeed"), QStringLiteral("7056")},
                       {QStringLiteral("writeSpeed"), QStringLiteral("not a number")},
                       {QStringLiteral("isAppendable"), QStringLiteral("1")},
                       {QStringLiteral("isRewritable"), QStringLiteral("true")},
                       {QStringLiteral("capacity"), QStringLiteral("737280000")}});

    // Four capability objects stand on one device at the same time and read the same property map,
    // which is why "size" or "major" can be checked through several of them.
    FakeBlock block(&device);
    FakeCdrom drive(&device);
    FakeOpticalDisc disc(&device);
    FakeStorageAccess access(&device);

    // The block, the drive and the disc read the same device numbers; drive and disc one size.
    for (const Ifaces::Block *b : {static_cast<Ifaces::Block *>(&block), static_cast<Ifaces::Block *>(&drive),
                                   static_cast<Ifaces::Block *>(&disc)}) {
        QCOMPARE(b->deviceMajor(), 8);
        QCOMPARE(b->deviceMinor(), 17);
        QCOMPARE(b->device(), QStringLiteral("/dev/sdb1"));
    }
    // This is the largest unsigned 64-bit value, 2^64 - 1. Reading the text through a signed or
    // narrower type would lose it.
    QCOMPARE(drive.size(), Q_UINT64_C(18446744073709551615));
    QCOMPARE(disc.size(), Q_UINT64_C(18446744073709551615));

    QVERIFY(drive.isRemovable());
    // The text "FALSE" reads as false whatever its case, following QVariant's conversion of
    // strings to bool: empty, "0" and "false" are false, other text is true.
    QVERIFY(!drive.isHotpluggable());
    QCOMPARE(drive.readSpeed(), 7056);
    // Text that is no number reads as 0, with no error reported.
    QCOMPARE(drive.writeSpeed(), 0);

    QVERIFY(!disc.isIgnored());
    QCOMPARE(disc.fsType(), QStringLiteral("vfat"));
    QCOMPARE(disc.label(), QStringLiteral("CARD"));
    QCOMPARE(disc.uuid(), QStringLiteral("AB12-CD34")); // lower-casing is the frontend's business
    // The property is absent and reads as an empty string, even though "isEncrypted" is set on the
    // same device.
    QVERIFY(disc.encryptedContainerUdi().isEmpty());
    QVERIFY(disc.isAppendable());
    // "isBlank" is not among the properties, and an absent flag reads as false.
    QVERIFY(!disc.isBlank());
    QVERIFY(disc.isRewritable());
    QCOMPARE(disc.capacity(), Q_UINT64_C(737280000));

    QVERIFY(!access.isAccessible());
    // The mount point is given as stored, even while the volume is not accessible.
    QCOMPARE(access.filePath(), QStringLiteral("/media/card"));
    QVERIFY(!access.isIgnored());
    // "yes" counts as true because it is neither empty, "0" nor "false".
    QVERIFY(access.isEncrypted());

    // Nothing is cached: a later change is read at the next call.
    QVERIFY(device.setProperty(QStringLiteral("major"), 3));
    QVERIFY(device.setProperty(QStringLiteral("size"), QStringLiteral("4096")));
    // The new value was stored as an int and the old one as a string; the getter converts both.
    QCOMPARE(drive.deviceMajor(), 3);
    QCOMPARE(disc.size(), Q_UINT64_C(4096));
    QVERIFY(disc.encryptedContainerUdi().isEmpty());
}

// Each row lists the names the object must answer to and some it must refuse. The answered list
// adds up the levels of the interface hierarchy, so a volume also answers as a block and as a
// device interface.
void TestFakeStorage::castNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("answered");
    QTest::addColumn<QStringList>("refused");

    QTest::addRow("block") << QStringLiteral("Block") << (blockNames + deviceInterfaceNames)
                           << (driveNames + volumeNames + accessNames);
    // A plain drive must refuse the optical names, or a caller would take it for a CD drive.
    QTest::addRow("drive") << QStringLiteral("StorageDrive") << (driveNames + blockNames + deviceInterfaceNames)
                           << (volumeNames + cdromNames + accessNames);
    QTest::addRow("volume") << QStringLiteral("StorageVolume") << (volumeNames + blockNames + deviceInterfaceNames)
                            << (driveNames + discNames + accessNames);
    // Storage access is not a kind of block, so the block names are in the refused list here,
    // unlike in the other rows.
    QTest::addRow("access") << QStringLiteral("StorageAccess") << (accessNames + deviceInterfaceNames)
                            << (blockNames + volumeNames);
    // The longest chain on the drive side: optical drive, drive, block and device interface.
    QTest::addRow("optical drive") << QStringLiteral("OpticalDrive")
                                   << (cdromNames + driveNames + blockNames + deviceInterfaceNames)
                                   << (volumeNames + discNames);
    QTest::addRow("optical disc") << QStringLiteral("OpticalDisc")
                                  << (discNames + volumeNames + blockNames + deviceInterfaceNames)
                                  << (driveNames + cdromNames + accessNames);
}

void TestFakeStorage::castNames()
{
    QFETCH(QString, type);
    QFETCH(QStringList, answered);
    QFETCH(QStringList, refused);

    // The same word serves as the device's "interfaces" text and, through stringToType, as the
    // type to make.
    FakeDevice device(udi, {{QStringLiteral("interfaces"), type}});
    const DeviceInterface::Type t = DeviceInterface::stringToType(type);
    // The object is owned here and is also a child of the device. Being declared after the device,
    // it is destroyed first and leaves its parent's child list, so it is not deleted twice.
    std::unique_ptr<QObject> object(device.makeInterfaceObject(t));
    QVERIFY(object);
    QCOMPARE(object->parent(), &device);

    for (const QString &name : answered) {
        // qt_metacast compares plain strings, both class names and interface identifiers, and
        // returns null for one it does not know.
        QVERIFY2(object->qt_metacast(name.toLatin1().constData()), qPrintable(name));
    }
    for (const QString &name : refused) {
        QVERIFY2(!object->qt_metacast(name.toLatin1().constData()), qPrintable(name));
    }
}

// Runs one mount cycle on a single device: refused teardown, setup, refused second setup,
// teardown. The order matters, since each step relies on the mount state the one before left.
void TestFakeStorage::setupAndTeardown()
{
    FakeDevice device(udi, {{QStringLiteral("interfaces"), QStringLiteral("StorageAccess")}});

    // One log of everything, so the order of change, announcement and return shows; the
    // announcement also notes the state a listener reads at that moment. The device listener
    // comes first, as the frontend's record of the device would.
    QStringList log;
    connect(&device, &FakeDevice::propertyChanged, this, [&log](const QMap<QString, int> &changes) {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            log << QStringLiteral("propertyChanged %1 %2").arg(it.key()).arg(it.value());
        }
    });
    // Made after the device listener is connected, because Qt calls slots in connection order and
    // the log expects propertyChanged first. The device is its parent and deletes it.
    auto *access = qobject_cast<FakeStorageAccess *>(device.makeInterfaceObject(DeviceInterface::StorageAccess));
    QVERIFY(access);
    // Reading isAccessible inside the slot proves that the property is already changed when the
    // signal arrives, so a listener never sees the old state.
    connect(access, &FakeStorageAccess::accessibilityChanged, this, [&log, access](bool accessible, const QString &from) {
        log << QStringLiteral("accessibilityChanged %1 %2 seen %3")
                   .arg(QLatin1String(accessible ? "true" : "false"), from,
                        QLatin1String(access->isAccessible() ? "true" : "false"));
    });
    QSignalSpy quiet(access, &FakeStorageAccess::setupDone);
    QSignalSpy quiet2(access, &FakeStorageAccess::teardownDone);
    QSignalSpy quiet3(access, &FakeStorageAccess::setupRequested);
    QSignalSpy quiet4(access, &FakeStorageAccess::teardownRequested);
    // A spy on a signal that could not be connected would count 0 forever, and the final check
    // would pass for the wrong reason.
    QVERIFY(quiet.isValid() && quiet2.isValid() && quiet3.isValid() && quiet4.isValid());

    // Absent "isMounted" reads as not mounted.
    QVERIFY(!access->isAccessible());
    QVERIFY(!access->teardown());
    QVERIFY(log.isEmpty());

    QVERIFY(access->setup());
    log << QStringLiteral("setup returned");
    // Both signals arrive before setup returns, with no event loop in between. The key was absent
    // before, and the change map gives 1 for it; at teardown the key already exists and the map
    // gives 0.
    QCOMPARE(log, QStringList({QStringLiteral("propertyChanged isMounted 1"),
                               QStringLiteral("accessibilityChanged true %1 seen true").arg(udi),
                               QStringLiteral("setup returned")}));
    // The operation stores a real bool, not the text "true" a machine file would hold.
    QCOMPARE(device.property(mounted), QVariant(true));
    QVERIFY(access->isAccessible());

    log.clear();
    // Setting up a mounted volume is refused and silent, so callers cannot take false to mean that
    // the volume is unmounted.
    QVERIFY(!access->setup());
    QVERIFY(log.isEmpty());

    QVERIFY(access->teardown());
    log << QStringLiteral("teardown returned");
    QCOMPARE(log, QStringList({QStringLiteral("propertyChanged isMounted 0"),
                               QStringLiteral("accessibilityChanged false %1 seen false").arg(udi),
                               QStringLiteral("teardown returned")}));
    // Teardown leaves the key in place with the value false; it does not remove it.
    QCOMPARE(device.property(mounted), QVariant(false));

    // The simulation announces only the change of accessibility.
    QCOMPARE(quiet.count() + quiet2.count() + quiet3.count() + quiet4.count(), 0);
}

// Covers the combinations of mount state and broken flag. Broken devices refuse both operations;
// otherwise exactly one of the two succeeds, the one that changes the state.
void TestFakeStorage::refusals_data()
{
    QTest::addColumn<QVariant>("isMounted");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<bool>("setupResult");
    QTest::addColumn<bool>("teardownResult");

    QTest::addRow("broken and unmounted") << QVariant(QStringLiteral("false")) << true << false << false;
    // A broken device cannot be unmounted either, although it is mounted.
    QTest::addRow("broken and mounted") << QVariant(QStringLiteral("true")) << true << false << false;
    QTest::addRow("already mounted") << QVariant(QStringLiteral("true")) << false << false << true;
    QTest::addRow("not mounted") << QVariant(QStringLiteral("false")) << false << true << false;
}

void TestFakeStorage::refusals()
{
    QFETCH(QVariant, isMounted);
    QFETCH(bool, broken);
    QFETCH(bool, setupResult);
    QFETCH(bool, teardownResult);

    // Each operation on a fresh device, so that one's success does not prepare the other.
    for (int op = 0; op < 2; ++op) {
        // The mount state starts as text, as in a machine file, so these rows also cover the
        // conversion to bool.
        FakeDevice device(udi, {{mounted, isMounted}});
        device.setBroken(broken);
        FakeStorageAccess access(&device);
        QSignalSpy changes(&device, &FakeDevice::propertyChanged);
        QSignalSpy announced(&access, &FakeStorageAccess::accessibilityChanged);
        QVERIFY(changes.isValid() && announced.isValid());

        const bool result = op == 0 ? access.setup() : access.teardown();
        QCOMPARE(result, op == 0 ? setupResult : teardownResult);
        if (!result) {
            // A refusal must leave the stored value as it was, still the original string and not a
            // bool of the same meaning.
            QCOMPARE(device.property(mounted), isMounted);
            QCOMPARE(changes.count(), 0);
            QCOMPARE(announced.count(), 0);
        } else {
            QCOMPARE(announced.count(), 1);
            // The first signal argument is the new state: true after setup (op 0), false after
            // teardown (op 1).
            QCOMPARE(announced.at(0).at(0).toBool(), op == 0);
        }
    }
}

// Changes the mount state through the device itself, without setup or teardown, and expects the
// access object to announce it all the same.
void TestFakeStorage::externalChangesAreAnnounced()
{
    FakeDevice device(udi, {{mounted, QStringLiteral("true")}, {QStringLiteral("label"), QStringLiteral("a")}});
    // The access object is built on this copy while the changes below go through the original. It
    // works only because copies share their properties and their change signals.
    FakeDevice copy(device);
    FakeStorageAccess access(&copy);
    QSignalSpy announced(&access, &FakeStorageAccess::accessibilityChanged);
    QVERIFY(announced.isValid());

    // Other keys are not the mount state.
    QVERIFY(device.setProperty(QStringLiteral("label"), QStringLiteral("b")));
    QCOMPARE(announced.count(), 0);

    // A change through another copy of the device reaches the object made through this one.
    QVERIFY(device.removeProperty(mounted));
    // Removing the key counts as unmounting, as an absent "isMounted" reads as false.
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0), QVariantList({false, udi}));

    // The announced value is the converted one: the text "yes" is reported as true.
    QVERIFY(device.setProperty(mounted, QStringLiteral("yes")));
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(1), QVariantList({true, udi}));
    QVERIFY(access.isAccessible());
}

// Eject is a refused request in the simulation: it returns false, sends neither of its signals and
// leaves the properties untouched.
void TestFakeStorage::ejectDoesNothing()
{
    const Properties properties{{QStringLiteral("supportedMedia"), QStringLiteral("cdr")}};
    FakeDevice device(udi, properties);
    FakeCdrom drive(&device);
    QSignalSpy pressed(&drive, &FakeCdrom::ejectPressed);
    QSignalSpy done(&drive, &FakeCdrom::ejectDone);
    QSignalSpy changes(&device, &FakeDevice::propertyChanged);
    QVERIFY(pressed.isValid() && done.isValid() && changes.isValid());

    QVERIFY(!drive.eject());
    QCOMPARE(pressed.count() + done.count() + changes.count(), 0);
    // Compares the whole map, so a property that eject added under a new key would show up too.
    QCOMPARE(device.allProperties(), properties);
    // The drive declares no ejectRequested of its own.
    QCOMPARE(drive.metaObject()->indexOfSignal("ejectRequested(QString)"), -1);
}

// Runs with a QCoreApplication, so no display is needed. The moc include that follows must stay,
// because the Q_OBJECT class is declared in this .cpp and its meta-object code is compiled from
// there.
QTEST_GUILESS_MAIN(TestFakeStorage)
#include "tst_fakestorage.moc"
