// The storage and optical interfaces seen from an application, over the simulated machine
// in tests/data/storage.xml.

#include "messagecapture.h"
#include "storagetesthelpers.h"

#include <Hardel/Device>
#include <Hardel/OpticalDisc>
#include <Hardel/OpticalDrive>
#include <Hardel/Predicate>
#include <Hardel/StorageAccess>
#include <Hardel/StorageDrive>
#include <Hardel/StorageVolume>
#include <Hardel/private/fakecdrom.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakestorageaccess.h>

#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;
using StorageTest::BackendOf;
using MessageLog = TestCommon::MessageCapture;

namespace
{
// inUse_data relies on how these devices nest: the partitions are children of the disk, nestedUdi
// is its grandchild, and the disc is a child of the optical drive.
const QString computerUdi = QStringLiteral("/org/brunto/hardel/fakehw/computer");
const QString diskUdi = QStringLiteral("/org/brunto/hardel/fakehw/disk");
const QString part1Udi = QStringLiteral("/org/brunto/hardel/fakehw/disk/part1");
const QString nestedUdi = QStringLiteral("/org/brunto/hardel/fakehw/disk/part1/nested");
const QString part2Udi = QStringLiteral("/org/brunto/hardel/fakehw/disk/part2");
const QString stickUdi = QStringLiteral("/org/brunto/hardel/fakehw/stick");
const QString cdromUdi = QStringLiteral("/org/brunto/hardel/fakehw/cdrom");
const QString discUdi = QStringLiteral("/org/brunto/hardel/fakehw/cdrom/disc");

// The UDIs that offer StorageAccess. init() resets each of them and mountThroughAQuery() expects
// the query to find exactly these, so a device with that interface added to the machine file must
// be added here as well.
const QStringList accessUdis = {part1Udi, nestedUdi, part2Udi, stickUdi, discUdi};
// The backend property behind isAccessible(). Writing it directly changes the mount state without
// going through setup() or teardown().
const QString mounted = QStringLiteral("isMounted");

// What a spy recorded, as a plain list that QCOMPARE can set against a literal.
QList<QVariantList> calls(const QSignalSpy &spy)
{
    // QSignalSpy is itself a list of argument lists, so this copies that part and leaves the spy
    // recording.
    return spy;
}

QStringList udisOf(const QList<Device> &devices)
{
    QStringList udis;
    for (const Device &d : devices) {
        udis << d.udi();
    }
    // Sorted so that comparisons do not depend on the order in which a query lists its devices.
    udis.sort();
    return udis;
}

// Reaches the simulated device behind the frontend, so that a test can change or read the machine
// without the code under test. The result is null when there is no manager.
FakeDevice *simulated(const QString &udi)
{
    FakeManager *manager = StorageTest::fakeManager();
    return manager ? manager->loadedDevice(udi) : nullptr;
}

// A fresh backend device object, and with it fresh typed interfaces, for @p udi.
void replug(const QString &udi)
{
    FakeManager *manager = StorageTest::fakeManager();
    // Both slots are invoked by name with a QString argument. The unplug has to come first, so
    // that the plug meets a UDI that is no longer loaded.
    QMetaObject::invokeMethod(manager, "unplug", Q_ARG(QString, udi));
    QMetaObject::invokeMethod(manager, "plug", Q_ARG(QString, udi));
}
}

// All test functions share one simulated machine in one process. init() puts back only the mount
// state and the broken flag, so a test that changes something else has to restore it itself, as
// uuidIsLowerCase() does with the UUID and actionsWithoutBackend() does with the backends it
// deletes.
class TestStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void mountThroughAQuery();
    void refusals();
    void backendSignalsPassThrough();
    void actionsWithoutBackend();
    void uuidIsLowerCase_data();
    void uuidIsLowerCase();
    void encryptedContainer();
    void opticalFlags();
    void ejectRequestedStaysSilent();
    void inUse_data();
    void inUse();
};

void TestStorage::initTestCase()
{
    // Set before any Device exists, because the next line is the first to need the simulated
    // machine.
    qputenv("HARDEL_FAKEHW", QByteArray(HARDEL_TEST_DATA "/storage.xml"));
    QVERIFY(Device(diskUdi).isValid());
    // The helpers above reach the machine through this manager, so its absence is reported here
    // once and not in every later test.
    QVERIFY(StorageTest::fakeManager());
}

void TestStorage::init()
{
    // Every test starts with nothing mounted and nothing broken.
    for (const QString &udi : accessUdis) {
        // QtTest runs init() before each data row as well, so the rows of inUse() cannot see each
        // other's mounts.
        FakeDevice *device = simulated(udi);
        QVERIFY2(device, qPrintable(udi));
        device->setBroken(false);
        // Written to the backend directly because teardown() refuses a volume that is not mounted,
        // which is the usual state here.
        QVERIFY(device->setProperty(mounted, false));
    }
}

void TestStorage::mountThroughAQuery()
{
    const QList<Device> found = Device::listFromQuery(QStringLiteral("IS StorageAccess"));
    // udisOf() returns a sorted list, so the constant is copied and sorted before the comparison.
    QCOMPARE(udisOf(found), [] { QStringList s = accessUdis; s.sort(); return s; }());

    Device volume;
    // The Device is taken from the query result and not built from its UDI, so the rest of the
    // test works on what the query handed out. If part1 were not found, volume would stay a
    // default Device and the check on access below would fail.
    for (const Device &d : found) {
        if (d.udi() == part1Udi) {
            volume = d;
        }
    }
    auto *access = volume.as<StorageAccess>();
    QVERIFY(access);
    QVERIFY(access->isValid());
    QCOMPARE(access->filePath(), QStringLiteral("/media/part1"));
    QVERIFY(!access->isIgnored());
    QVERIFY(!access->isEncrypted());
    QCOMPARE(volume.emblems(), QStringList{QStringLiteral("emblem-unmounted")});

    QStringList log;
    QObject listener; // the interface outlives this test; the connection must not
    // The slot asks isAccessible() while the signal is being delivered. The log line thus shows
    // whether the new state is already readable at that moment: "accessibilityChanged(true, ...)
    // reads true" is right, and "reads false" would mean the signal came before the state changed.
    connect(access, &StorageAccess::accessibilityChanged, &listener, [&log, access](bool accessible, const QString &udi) {
        log << QStringLiteral("accessibilityChanged(%1, %2) reads %3")
                   .arg(QLatin1String(accessible ? "true" : "false"), udi,
                        QLatin1String(access->isAccessible() ? "true" : "false"));
    });
    QSignalSpy setupDone(access, &StorageAccess::setupDone);
    QSignalSpy teardownDone(access, &StorageAccess::teardownDone);
    QSignalSpy setupRequested(access, &StorageAccess::setupRequested);
    QSignalSpy teardownRequested(access, &StorageAccess::teardownRequested);
    // A spy that failed to connect would count 0 for ever and satisfy the last check of this test
    // for the wrong reason.
    QVERIFY(setupDone.isValid() && teardownDone.isValid() && setupRequested.isValid() && teardownRequested.isValid());

    QVERIFY(access->setup());
    // Appended after the call, so the order of the two log entries proves that the signal is
    // delivered before setup() returns and not later from an event loop.
    log << QStringLiteral("setup returned");
    QCOMPARE(log, QStringList({QStringLiteral("accessibilityChanged(true, %1) reads true").arg(part1Udi),
                               QStringLiteral("setup returned")}));
    QVERIFY(access->isAccessible());
    QCOMPARE(volume.emblems(), QStringList{QStringLiteral("emblem-mounted")});

    // Emptied so that the next comparison sees the entries of the teardown alone.
    log.clear();
    QVERIFY(access->teardown());
    log << QStringLiteral("teardown returned");
    QCOMPARE(log, QStringList({QStringLiteral("accessibilityChanged(false, %1) reads false").arg(part1Udi),
                               QStringLiteral("teardown returned")}));
    QVERIFY(!access->isAccessible());

    // The frontend adds no signal of its own, and the simulation announces only accessibility.
    QCOMPARE(setupDone.count() + teardownDone.count() + setupRequested.count() + teardownRequested.count(), 0);
}

// Walks one volume through unmounted, mounted, broken and mounted, and unmounted again. The signal
// count follows the real changes only: 1 after the first successful setup(), still 1 after every
// refusal, and 2 after the final teardown().
void TestStorage::refusals()
{
    Device volume(part1Udi);
    auto *access = volume.as<StorageAccess>();
    QVERIFY(access);
    QSignalSpy changed(access, &StorageAccess::accessibilityChanged);
    QVERIFY(changed.isValid());

    // Wrong state.
    QVERIFY(!access->teardown());
    QVERIFY(access->setup());
    // The volume is mounted by now, so a second setup() is refused and must not announce anything.
    QVERIFY(!access->setup());
    QCOMPARE(changed.count(), 1);

    // Broken device: neither way, and the state stays.
    simulated(part1Udi)->setBroken(true);
    // The volume is still mounted, so the broken flag alone makes this teardown() fail; the same
    // call succeeds below once the flag is cleared.
    QVERIFY(!access->teardown());
    QVERIFY(access->isAccessible());
    QVERIFY(!access->setup());
    QCOMPARE(changed.count(), 1);

    simulated(part1Udi)->setBroken(false);
    // Succeeds without another setup(), which shows that the mount outlived the broken phase.
    QVERIFY(access->teardown());
    QCOMPARE(changed.count(), 2);
}

void TestStorage::backendSignalsPassThrough()
{
    Device volume(part1Udi);
    auto *access = volume.as<StorageAccess>();
    // BackendOf gives the backend object behind the frontend interface. The cast yields null for a
    // different backend class, so the check below also confirms that the simulation is in use.
    auto *backend = qobject_cast<FakeStorageAccess *>(BackendOf::get(access));
    QVERIFY(backend);

    QSignalSpy setupDone(access, &StorageAccess::setupDone);
    QSignalSpy teardownDone(access, &StorageAccess::teardownDone);
    QSignalSpy setupRequested(access, &StorageAccess::setupRequested);
    QSignalSpy teardownRequested(access, &StorageAccess::teardownRequested);
    QSignalSpy changed(access, &StorageAccess::accessibilityChanged);
    QVERIFY(setupDone.isValid() && teardownDone.isValid() && setupRequested.isValid() && teardownRequested.isValid());

    // Whatever a backend sends, the UDI included, arrives unchanged and once.
    const QString other = QStringLiteral("not/the/device");
    // The signals are emitted on the backend itself, with no mount or unmount behind them. Some
    // carry a UDI that is not this device's, so a frontend that filtered by UDI or put in its own
    // would be noticed.
    Q_EMIT backend->setupDone(Hardel::DeviceBusy, QVariant(QStringLiteral("busy")), other);
    Q_EMIT backend->teardownDone(Hardel::MissingDriver, QVariant(7), part1Udi);
    Q_EMIT backend->setupRequested(other);
    Q_EMIT backend->teardownRequested(part1Udi);
    Q_EMIT backend->accessibilityChanged(true, other);

    QCOMPARE(setupDone.count(), 1);
    // In at(0).at(0) the first index picks the emission and the second its argument: error, data,
    // UDI. The error is unpacked with value() so that it is compared as an ErrorType.
    QCOMPARE(setupDone.at(0).at(0).value<Hardel::ErrorType>(), Hardel::DeviceBusy);
    QCOMPARE(setupDone.at(0).at(1), QVariant(QStringLiteral("busy")));
    QCOMPARE(setupDone.at(0).at(2).toString(), other);
    QCOMPARE(teardownDone.count(), 1);
    QCOMPARE(teardownDone.at(0).at(0).value<Hardel::ErrorType>(), Hardel::MissingDriver);
    QCOMPARE(teardownDone.at(0).at(1), QVariant(7));
    QCOMPARE(teardownDone.at(0).at(2).toString(), part1Udi);
    // These signals carry only strings and booleans, so one comparison of the whole list checks
    // the number of emissions and their arguments together.
    QCOMPARE(calls(setupRequested), QList<QVariantList>{{other}});
    QCOMPARE(calls(teardownRequested), QList<QVariantList>{{part1Udi}});
    QCOMPARE(calls(changed), QList<QVariantList>({{true, other}}));

    // The same check for the optical drive, whose backend has signals of its own. ejectRequested
    // is left to ejectRequestedStaysSilent().
    Device cdrom(cdromUdi);
    auto *drive = cdrom.as<OpticalDrive>();
    auto *driveBackend = qobject_cast<FakeCdrom *>(BackendOf::get(drive));
    QVERIFY(driveBackend);
    QSignalSpy pressed(drive, &OpticalDrive::ejectPressed);
    QSignalSpy ejectDone(drive, &OpticalDrive::ejectDone);
    QVERIFY(pressed.isValid() && ejectDone.isValid());
    Q_EMIT driveBackend->ejectPressed(cdromUdi);
    Q_EMIT driveBackend->ejectDone(Hardel::OperationFailed, QVariant(QStringLiteral("tray stuck")), cdromUdi);
    QCOMPARE(calls(pressed), QList<QVariantList>{{cdromUdi}});
    QCOMPARE(ejectDone.count(), 1);
    QCOMPARE(ejectDone.at(0).at(0).value<Hardel::ErrorType>(), Hardel::OperationFailed);
    QCOMPARE(ejectDone.at(0).at(1), QVariant(QStringLiteral("tray stuck")));
    QCOMPARE(ejectDone.at(0).at(2).toString(), cdromUdi);
}

void TestStorage::actionsWithoutBackend()
{
    Device part1(part1Udi);
    Device cdrom(cdromUdi);
    auto *access = part1.as<StorageAccess>();
    auto *optical = cdrom.as<OpticalDrive>();
    QVERIFY(access && optical);
    // Only the backend objects go. The frontend interfaces stay alive and have to notice the loss,
    // which isValid() reports on the next line.
    delete BackendOf::get(access);
    delete BackendOf::get(optical);
    QVERIFY(!access->isValid() && !optical->isValid());

    // Refused, and nothing reaches the machine or the listeners.
    QSignalSpy changed(access, &StorageAccess::accessibilityChanged);
    QVERIFY(changed.isValid());
    QVERIFY(!access->setup());
    QVERIFY(!access->teardown());
    // Read from the simulated device and not through access, which has no backend left to ask.
    QCOMPARE(simulated(part1Udi)->property(mounted), QVariant(false));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!optical->eject());

    // Later tests use the same two devices, so both need working backends again before this one
    // ends.
    for (const QString &udi : {part1Udi, cdromUdi}) {
        replug(udi);
    }
    // A Device made after the replug must lead to an interface with a live backend, not to the
    // emptied one from above.
    QVERIFY(Device(part1Udi).as<StorageAccess>()->isValid());
}

void TestStorage::uuidIsLowerCase_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QVariant>("backendUuid"); // invalid: as the machine file has it
    QTest::addColumn<QString>("expected");

    // Rows with an invalid variant read the UUID of the machine file; the others have
    // uuidIsLowerCase() write the given one into the backend first.
    QTest::addRow("upper case from the file") << part1Udi << QVariant() << QStringLiteral("5a3b0c1d-ef00-4b2a-9c3d-0e1f2a3b4c5d");
    QTest::addRow("optical disc, mixed case") << discUdi << QVariant() << QStringLiteral("abcd-ef01");
    QTest::addRow("already lower") << part1Udi << QVariant(QStringLiteral("0a1b-2c3d")) << QStringLiteral("0a1b-2c3d");
    // Lower-casing has to cover letters outside ASCII as well. Here Ä, Ö and É change along with
    // the A, where a conversion limited to ASCII would give "ÄÖ-Éa".
    QTest::addRow("beyond ASCII") << part1Udi << QVariant(QStringLiteral("ÄÖ-ÉA")) << QStringLiteral("äö-éa");
    QTest::addRow("empty stays empty") << part2Udi << QVariant() << QString();
}

void TestStorage::uuidIsLowerCase()
{
    QFETCH(QString, udi);
    QFETCH(QVariant, backendUuid);
    QFETCH(QString, expected);

    // Saved before any change, because init() does not reset the UUID and part1 serves several
    // rows.
    const QVariant before = simulated(udi)->property(QStringLiteral("uuid"));
    if (backendUuid.isValid()) {
        QVERIFY(simulated(udi)->setProperty(QStringLiteral("uuid"), backendUuid));
    }
    Device device(udi);
    auto *volume = device.as<StorageVolume>();
    QVERIFY(volume);
    QCOMPARE(volume->uuid(), expected);
    // The getter and the property must agree, as generic readers see only the property.
    QCOMPARE(volume->property("uuid").toString(), expected);
    if (backendUuid.isValid()) {
        QVERIFY(simulated(udi)->setProperty(QStringLiteral("uuid"), before));
    }
}

void TestStorage::encryptedContainer()
{
    Device device(part1Udi);
    auto *volume = device.as<StorageVolume>();
    QVERIFY(volume);
    QVERIFY(volume->isValid());
    // The simulated volume lies in no container: an empty UDI, so an invalid device.
    const Device container = volume->encryptedContainer();
    QVERIFY(!container.isValid());
    // An invalid Device still answers questions about itself, with empty strings for its own UDI
    // and its parent's.
    QCOMPARE(container.udi(), QString());
    QCOMPARE(container.parentUdi(), QString());
}

void TestStorage::opticalFlags()
{
    Device cdrom(cdromUdi);
    auto *drive = cdrom.as<OpticalDrive>();
    QVERIFY(drive);
    // 129 is 128 + 1, the bits of Cdr and Dvdplusrw together, as the next line confirms by name.
    QCOMPARE(int(drive->supportedMedia()), 129);
    QCOMPARE(drive->supportedMedia(), OpticalDrive::Cdr | OpticalDrive::Dvdplusrw);
    QCOMPARE(drive->readSpeed(), 7056);
    QCOMPARE(drive->writeSpeed(), 4234);
    // Lists compare element by element, so the order of the speeds counts as well as their values.
    QCOMPARE(drive->writeSpeeds(), QList<int>({4234, 2822, 1411}));
    // The storage drive getters reach the same object through the drive identifier.
    QCOMPARE(drive->bus(), StorageDrive::Ide);
    QCOMPARE(drive->driveType(), StorageDrive::CdromDrive);
    QVERIFY(drive->isRemovable());
    // The same device must also hand out its general drive interface, not just the optical one.
    QVERIFY(cdrom.as<StorageDrive>());

    const QVariant media = drive->property("supportedMedia");
    QVERIFY(media.isValid());
    // value() asks for the exact flag type, while toInt() on the next line needs a conversion from
    // it to a number. Both have to work on the same variant.
    QCOMPARE(media.value<OpticalDrive::MediumTypes>(), OpticalDrive::Cdr | OpticalDrive::Dvdplusrw);
    QCOMPARE(media.toInt(), 129);
    // Asking for the flag type above must not change what a later read converts to.
    QCOMPARE(drive->property("supportedMedia").toInt(), 129);
    QCOMPARE(drive->property("supportedMedia").toLongLong(), 129LL);
    // Compares with a plain int variant, so the flags must equal the bare number too.
    QCOMPARE(drive->property("supportedMedia"), QVariant(129));
    QCOMPARE(drive->property("writeSpeeds").value<QList<int>>(), QList<int>({4234, 2822, 1411}));
    QCOMPARE(drive->property("bus").toInt(), int(StorageDrive::Ide));
    // Enumeration properties read as values of their enumeration, whoever asks first.
    const QVariant bus = drive->property("bus");
    QCOMPARE(bus.typeName(), "Hardel::StorageDrive::Bus");
    // The text form of an enumeration value is its key, "Ide", and not its number.
    QCOMPARE(bus.toString(), QStringLiteral("Ide"));
    QCOMPARE(drive->property("driveType").typeName(), "Hardel::StorageDrive::DriveType");
    QCOMPARE(media.typeName(), "Hardel::OpticalDrive::MediumTypes");

    Device discDevice(discUdi);
    auto *disc = discDevice.as<OpticalDisc>();
    QVERIFY(disc);
    QCOMPARE(disc->availableContent(), OpticalDisc::Audio | OpticalDisc::Data);
    QCOMPARE(disc->property("availableContent").value<OpticalDisc::ContentTypes>(), OpticalDisc::Audio | OpticalDisc::Data);
    QCOMPARE(disc->property("availableContent").toInt(), 3);
    // The opposite direction: a plain number turns into the flag type, with 3 giving Audio and
    // Data together.
    QCOMPARE(QVariant(3).value<OpticalDisc::ContentTypes>(), OpticalDisc::Audio | OpticalDisc::Data);
    QCOMPARE(disc->discType(), OpticalDisc::CdRecordable);
    QCOMPARE(disc->property("discType").toInt(), int(OpticalDisc::CdRecordable));
    QCOMPARE(disc->property("discType").toString(), QStringLiteral("CdRecordable"));
    QCOMPARE(disc->property("usage").typeName(), "Hardel::StorageVolume::UsageType");
    QVERIFY(disc->isAppendable());
    // The property is called appendable although its getter is isAppendable(); queries use the
    // property name.
    QCOMPARE(disc->property("appendable"), QVariant(true));
    QCOMPARE(disc->property("blank"), QVariant(false));
    QCOMPARE(disc->property("rewritable"), QVariant(false));
    QCOMPARE(disc->property("capacity").toULongLong(), 737280000ULL);
    QCOMPARE(disc->usage(), StorageVolume::FileSystem);
    QCOMPARE(disc->fsType(), QStringLiteral("iso9660"));

    // Predicates read flag properties through their enumerator, so it must be a flag type.
    const QMetaObject *driveMeta = drive->metaObject();
    const QMetaProperty mediaProperty = driveMeta->property(driveMeta->indexOfProperty("supportedMedia"));
    QVERIFY(mediaProperty.isFlagType());
    // The text "Cdr|Dvdplusrw" is resolved by the enumerator to 129, the same number that the
    // property converts to above.
    QCOMPARE(mediaProperty.enumerator().keysToValue("Cdr|Dvdplusrw"), 129);
    const QMetaObject *discMeta = disc->metaObject();
    const QMetaProperty contentProperty = discMeta->property(discMeta->indexOfProperty("availableContent"));
    QVERIFY(contentProperty.isFlagType());
    QCOMPARE(contentProperty.enumerator().keyToValue("VideoBluRay"), 32);
    const QMetaProperty typeProperty = discMeta->property(discMeta->indexOfProperty("discType"));
    // isEnumType() is true for flags as well, so the second half is what marks discType as a plain
    // enumeration holding one value at a time.
    QVERIFY(typeProperty.isEnumType() && !typeProperty.isFlagType());
    QCOMPARE(typeProperty.enumerator().keyToValue("UnknownDiscType"), -1);
}

void TestStorage::ejectRequestedStaysSilent()
{
    replug(cdromUdi); // so that the interface is made inside the log below
    Device cdrom(cdromUdi);
    OpticalDrive *drive = nullptr;
    {
        // Lives only inside these braces, so that it records the making of the interface and
        // nothing else. QObject::connect logs a warning when it cannot make a connection, so an
        // empty log means the drive was set up without such a failure.
        MessageLog messages(MessageLog::Keep::Everything, MessageLog::PassOn::No);
        drive = cdrom.as<OpticalDrive>();
        QVERIFY2(messages.entries().isEmpty(), qPrintable(messages.dump()));
    }
    QVERIFY(drive);
    auto *backend = qobject_cast<FakeCdrom *>(BackendOf::get(drive));
    QVERIFY(backend);

    QSignalSpy requested(drive, &OpticalDrive::ejectRequested);
    QSignalSpy pressed(drive, &OpticalDrive::ejectPressed);
    QSignalSpy done(drive, &OpticalDrive::ejectDone);
    QVERIFY(requested.isValid() && pressed.isValid() && done.isValid());

    // The simulated drive refuses to eject, and a refusal must not be announced through any of the
    // three signals.
    QVERIFY(!drive->eject());
    QCOMPARE(pressed.count() + done.count() + requested.count(), 0);

    // The other two are connected: they arrive, and ejectRequested still does not.
    Q_EMIT backend->ejectPressed(cdromUdi);
    Q_EMIT backend->ejectDone(Hardel::NoError, QVariant(), cdromUdi);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(done.count(), 1);
    QCOMPARE(requested.count(), 0);
}

// Each row names the drive to ask, the volumes to mount and the expected answer. Between them the
// rows fix the rule that a drive is in use when a direct child with StorageAccess is mounted.
void TestStorage::inUse_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QStringList>("mountedUdis");
    QTest::addColumn<bool>("expected");

    QTest::addRow("nothing mounted") << diskUdi << QStringList() << false;
    QTest::addRow("second of two volumes") << diskUdi << QStringList{part2Udi} << true;
    QTest::addRow("first of two volumes") << diskUdi << QStringList{part1Udi} << true;
    QTest::addRow("both volumes") << diskUdi << QStringList{part1Udi, part2Udi} << true;
    // The nested volume lies below part1, one level too deep to make the disk count as in use.
    QTest::addRow("grandchild does not count") << diskUdi << QStringList{nestedUdi} << false;
    // The stick offers StorageAccess itself, and its own mount says nothing about its children.
    QTest::addRow("own access does not count") << stickUdi << QStringList{stickUdi} << false;
    QTest::addRow("child without access") << stickUdi << QStringList() << false;
    QTest::addRow("optical drive with mounted disc") << cdromUdi << QStringList{discUdi} << true;
    // Mounts on other devices must not leak into the answer for this drive.
    QTest::addRow("optical drive, disc unmounted") << cdromUdi << QStringList{part1Udi, stickUdi} << false;
}

void TestStorage::inUse()
{
    QFETCH(QString, drive);
    QFETCH(QStringList, mountedUdis);
    QFETCH(bool, expected);

    for (const QString &udi : mountedUdis) {
        // Mounted through the backend property, so that a row depends on no setup() call and
        // starts from the state init() left.
        QVERIFY(simulated(udi)->setProperty(mounted, true));
    }
    Device device(drive);
    auto *storage = device.as<StorageDrive>();
    QVERIFY(storage);
    QCOMPARE(storage->isInUse(), expected);
    QCOMPARE(storage->property("inUse"), QVariant(expected));

    // The query has to reach the same answer by way of the inUse property that isInUse() gives
    // directly.
    const QStringList inUse = udisOf(Device::listFromQuery(QStringLiteral("StorageDrive.inUse == true")));
    QCOMPARE(inUse.contains(drive), expected);
    // Whatever the row, a drive is listed exactly when it is in use.
    for (const QString &other : {diskUdi, stickUdi, cdromUdi}) {
        QCOMPARE(inUse.contains(other), Device(other).as<StorageDrive>()->isInUse());
    }
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
