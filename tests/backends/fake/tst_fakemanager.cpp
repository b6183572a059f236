// The simulated manager: reading machine files, listing, and simulated hot-plug.

#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>

#include "messagecapture.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>
#include <QtXml/QXmlSimpleReader>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>
#include <memory>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// Start of each message the manager logs while reading a file, with the space that separates it
// from the text. Expected messages are compared as whole strings, so renaming or moving that
// method means changing this too.
const char signature[] = "void Hardel::Backends::Fake::FakeManager::parseMachineFile() ";

// HARDEL_TEST_DATA has to be a string literal, since it is joined with "/" at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(HARDEL_TEST_DATA "/") + QLatin1String(name);
}

// The tail brings its own leading slash: "/disk" gives "/org/brunto/hardel/fakehw/disk".
QString fakeUdi(const char *tail)
{
    return QStringLiteral("/org/brunto/hardel/fakehw") + QLatin1String(tail);
}

// Warnings and worse that reach the log, and those a test announced; they must agree.
std::unique_ptr<TestCommon::MessageCapture> loggedProblems;
// Filled by expectWarning() and emptied by cleanup(), so an announcement counts only for the test
// row that made it.
QStringList expectedProblems;

// Call this before the code that warns. The message is registered twice: QtTest then fails the
// test if it never arrives, and cleanup() compares the list with what was logged, which also
// catches warnings nobody announced.
void expectWarning(const QString &message)
{
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    expectedProblems.append(message);
}

// A machine file in @p dir: <machine>, what @p write writes, </machine>. Written piece by piece:
// appending to one growing buffer copies it over and over. Empty when it cannot be written.
QString writtenMachine(const QTemporaryDir &dir, const char *name, const std::function<void(QFile &)> &write)
{
    // The file is a local object, so it is closed and its buffer flushed before the caller gets
    // the path and lets a manager read it.
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write("<machine>\n");
    write(file);
    file.write("</machine>\n");
    return file.error() == QFileDevice::NoError ? path : QString();
}

// The debug line every successful read writes; expected, so it does not clutter the log.
FakeManager *load(const QString &path)
{
    // Has to be registered before the manager is made, because the constructor already reads the
    // file. The quotes are added by hand without escaping, so this works only for paths with no
    // quote or backslash in them.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QLatin1String(signature) + QStringLiteral("Parsing fake computer XML:  \"")
                                                + path + QLatin1Char('"')));
    // Made without a parent: the caller owns the manager, and the tests here put it straight into
    // a scoped pointer.
    return new FakeManager(nullptr, path);
}
}

// Most tests load a small machine file through load() and then question the manager: allUdis() and
// selectUdis() for listings, loadedDevice() for the device in its table, makeDeviceObject() for a
// copy the caller owns. Copies and table device share their state, which is why many tests change
// one and look at the other. Slots such as unplug, plug and parseMachineFile are mostly invoked by
// name, which also proves that they can be invoked that way.
class TestFakeManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    // QtTest pairs a slot with the one named the same plus "_data" and runs it once per row;
    // renaming one of the two breaks the pair.
    void unreadableFiles_data();
    void unreadableFiles();
    void contract();
    void machineFileRules_data();
    void machineFileRules();
    void textContent_data();
    void textContent();
    void loadingAgreesWithTheElementSlot_data();
    void loadingAgreesWithTheElementSlot();
    void loadedTextsHoldNoSpareRoom();
    void selectUdis_data();
    void selectUdis();
    void deviceObjects();
    void unplugAndPlug();
    void parentIndexFollowsChanges();
    void rereadReplacesDevices();
    void listingsAgreeWithAScan_data();
    void listingsAgreeWithAScan();
    void largeMachine();
    void devicesFoundInAnyOrder_data();
    void devicesFoundInAnyOrder();
    void loadedNameFollowsChanges_data();
    void loadedNameFollowsChanges();
};

void TestFakeManager::initTestCase()
{
    // Made once, before any test loads a file; cleanup() uses it without a null check after each
    // row.
    loggedProblems.reset(new TestCommon::MessageCapture);
}

// Runs after every test row. The comparison covers order and repeats, not just which messages
// came.
void TestFakeManager::cleanup()
{
    const QStringList logged = loggedProblems->take();
    // Copied and cleared before the comparison, since a failing QCOMPARE returns at once and would
    // leave the list to the next row.
    const QStringList expected = expectedProblems;
    expectedProblems.clear();
    QCOMPARE(logged, expected);
}

void TestFakeManager::unreadableFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const QString missing = fixture("no-such-machine.xml");
    QTest::addRow("missing file") << missing << QStringLiteral("Error while opening  \"%1\"").arg(missing);
    // The path is written the way the debug stream writes a string: quoted, with escapes.
    const QString quoted = QStringLiteral("/no/such/dir/\"odd\"\\name.xml");
    // The escapes are doubled once more by C++: for the path part "odd"\name the log shows
    // \"odd\"\\name.
    QTest::addRow("path with quotes") << quoted
                                      << QStringLiteral("Error while opening  \"/no/such/dir/\\\"odd\\\"\\\\name.xml\"");
    // An empty path is treated as a file that cannot be opened, and the message shows an empty
    // pair of quotes.
    QTest::addRow("empty path") << QString() << QStringLiteral("Error while opening  \"\"");
    QTest::addRow("syntax error") << fixture("fake-malformed.xml") << QStringLiteral("Error while creating the QDomDocument.");
    QTest::addRow("binary garbage") << fixture("fake-garbage.bin") << QStringLiteral("Error while creating the QDomDocument.");
}

// A manager whose file cannot be read must still construct, list nothing and hand out null for any
// device.
void TestFakeManager::unreadableFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    expectWarning(QLatin1String(signature) + message);
    // Constructed directly and not with load(), which would announce the debug line of a
    // successful read and fail the test when that line does not come.
    FakeManager manager(nullptr, path);
    QVERIFY(manager.allUdis().isEmpty());
    QVERIFY(manager.selectUdis(QString(), DeviceInterface::GenericInterface).isEmpty());
    QCOMPARE(manager.makeDeviceObject(fakeUdi("/computer")), nullptr);
    // Still a usable manager.
    QCOMPARE(manager.managedPrefix(), QStringLiteral("/org/brunto/hardel/fakehw"));
}

void TestFakeManager::contract()
{
    QScopedPointer<FakeManager> manager(load(fixture("fake-tree.xml")));
    QCOMPARE(manager->managedPrefix(), QStringLiteral("/org/brunto/hardel/fakehw"));
    // A set, so the order in which the manager offers its types does not matter. Unknown is not
    // among them: in selectUdis() it stands for no filter.
    const QSet<DeviceInterface::Type> expected = {
        DeviceInterface::GenericInterface, DeviceInterface::Processor, DeviceInterface::Block,
        DeviceInterface::StorageAccess, DeviceInterface::StorageDrive, DeviceInterface::OpticalDrive,
        DeviceInterface::StorageVolume, DeviceInterface::OpticalDisc, DeviceInterface::Camera,
        DeviceInterface::PortableMediaPlayer, DeviceInterface::Battery, DeviceInterface::NetworkShare,
    };
    QCOMPARE(manager->offeredTypes(), expected);
    // QCOMPARE compares two C strings by their text, not by address.
    QCOMPARE(manager->metaObject()->className(), "Hardel::Backends::Fake::FakeManager");
}

// Each row names one device of fake-rules.xml and the complete set of properties it must end up
// with, so a property too many fails as well as one missing.
void TestFakeManager::machineFileRules_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QVariantMap>("properties");

    // The later element replaces the earlier one as a whole; properties of the first are not
    // merged into the second.
    QTest::addRow("later element with the same udi replaces the device")
        << fakeUdi("/zeta") << QVariantMap{{QStringLiteral("name"), QStringLiteral("second zeta")}};
    QTest::addRow("repeated key keeps the last value, key udi is a plain property")
        << fakeUdi("/alpha")
        << QVariantMap{{QStringLiteral("name"), QStringLiteral("alpha")}, {QStringLiteral("udi"), QStringLiteral("/not/the/udi")}};
    QTest::addRow("property without key") << fakeUdi("/nokey")
                                          << QVariantMap{{QString(), QStringLiteral("value under the empty key")}};
    // Such a device is kept and filed under the empty UDI, which is why the expected listing in
    // machineFileRules() starts with an empty string.
    QTest::addRow("device without udi attribute")
        << QString() << QVariantMap{{QStringLiteral("name"), QStringLiteral("no udi attribute")}};
}

void TestFakeManager::machineFileRules()
{
    QFETCH(QString, udi);
    QFETCH(QVariantMap, properties);

    QScopedPointer<FakeManager> manager(load(fixture("fake-rules.xml")));
    // Only property-carrying "device" children of the document element, in ascending UDI order.
    const QStringList expected = {QString(), fakeUdi("/Beta"), fakeUdi("/alpha"), fakeUdi("/nokey"), fakeUdi("/zeta")};
    QCOMPARE(manager->allUdis(), expected);
    // An empty parent and the type Unknown both switch their filter off, so this must equal
    // allUdis().
    QCOMPARE(manager->selectUdis(QString(), DeviceInterface::Unknown), expected);

    FakeDevice *device = manager->loadedDevice(udi);
    QVERIFY(device);
    QCOMPARE(device->udi(), udi);
    QCOMPARE(device->allProperties(), properties);
    for (const QVariant &value : properties) {
        QCOMPARE(value.userType(), int(QMetaType::QString));
    }
}

void TestFakeManager::textContent_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // The key is a plain literal here; QtTest stores a const char pointer as a QString, so it fits
    // the column's type.
    QTest::addRow("predefined and character entities") << "entities" << QStringLiteral("<a> & AB");
    QTest::addRow("entity declared in the document") << "declared" << QStringLiteral("Acme & Sons");
    QTest::addRow("cdata") << "cdata" << QStringLiteral("<not> & markup");
    QTest::addRow("nested markup gives its text") << "nested" << QStringLiteral("one two three four");
    // Leading, trailing and doubled blanks and the line break all stay: text is neither trimmed
    // nor collapsed.
    QTest::addRow("white space as written") << "spaces" << QStringLiteral("  two  blanks\n and a new line  ");
    QTest::addRow("empty element") << "empty" << QString();
    // Text made only of blanks is kept as a value, three blanks here, and not turned into an empty
    // one.
    QTest::addRow("white space alone") << "blank" << QStringLiteral("   ");
    QTest::addRow("white space around markup, comments and instructions left out")
        << "blank around markup" << QStringLiteral(" x  ");
    // The comment itself leaves no trace, not even a blank between the two halves.
    QTest::addRow("text on both sides of a comment") << "split by a comment" << QStringLiteral("onetwo");
    QTest::addRow("non-latin text") << "unicode" << QStringLiteral("Grüße €");
}

void TestFakeManager::textContent()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QScopedPointer<FakeManager> manager(load(fixture("fake-oddcontent.xml")));
    FakeDevice *device = manager->loadedDevice(fakeUdi("/odd"));
    QVERIFY(device);
    // Asked first because a missing property would also read as an empty text and could pass for
    // the "empty element" row.
    QVERIFY(device->propertyExists(key));
    QCOMPARE(device->property(key).toString(), value);
}

// The manager reads its file in one pass and offers the element slot for documents a caller
// holds; both must build the same device from the same element.
void TestFakeManager::loadingAgreesWithTheElementSlot_data()
{
    QTest::addColumn<QString>("path");

    QTest::addRow("rules") << fixture("fake-rules.xml");
    QTest::addRow("odd content") << fixture("fake-oddcontent.xml");
    QTest::addRow("tree") << fixture("fake-tree.xml");
    QTest::addRow("example machine") << QStringLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml");
}

// Loads the file with the manager, then reads it again into a DOM document and passes each device
// element to the manager's own slot. The table must then match what the slot built, in UDIs,
// order, values and null state.
void TestFakeManager::loadingAgreesWithTheElementSlot()
{
    QFETCH(QString, path);

    QScopedPointer<FakeManager> manager(load(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Told to keep text made only of white space, which the DOM drops by default.
    QDomDocument document;
    // The SAX reader classes are marked deprecated, but the DOM offers the white space setting
    // only through them; the push and pop keep the silence to this block.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QXmlInputSource source(&file);
    QXmlSimpleReader reader;
    // This pair of settings turns namespace processing off, so tag and attribute names stay as
    // written in the file, prefix included.
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespaces"), false);
    reader.setFeature(QStringLiteral("http://xml.org/sax/features/namespace-prefixes"), true);
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), true);
    QVERIFY(document.setContent(&source, &reader));
    QT_WARNING_POP

    QMap<QString, QVariantMap> expected; // what the slot builds, later elements replacing
    // Only direct children are visited. Comments and text between elements turn into null elements
    // with an empty tag name, so the check below skips them too.
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.tagName() != QLatin1String("device")) {
            continue;
        }
        FakeDevice *built = nullptr;
        // The return type is matched by its text, so it is spelled with full namespaces. The
        // direct call makes sure the result is there when invokeMethod returns.
        QVERIFY(QMetaObject::invokeMethod(manager.data(), "parseDeviceElement", Qt::DirectConnection,
                                          Q_RETURN_ARG(Hardel::Backends::Fake::FakeDevice *, built), Q_ARG(QDomElement, element)));
        // The slot returns null for an element that makes no device; such an element must then be
        // missing from the manager's listing as well.
        if (built) {
            expected.insert(built->udi(), built->allProperties());
            // The slot's result belongs to the caller, and its properties have been copied into
            // the map by now.
            delete built;
        }
    }

    // QMap gives its keys in ascending order, so this checks the order of the listing along with
    // its content. It also makes sure that loadedDevice() below finds every key.
    QCOMPARE(manager->allUdis(), QStringList(expected.keys()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariantMap loaded = manager->loadedDevice(it.key())->allProperties();
        QCOMPARE(loaded, it.value());
        // A null string and an empty one compare equal, so the comparison of the maps misses that
        // difference; it is checked value by value.
        for (auto value = loaded.cbegin(); value != loaded.cend(); ++value) {
            QCOMPARE(value.value().isNull(), it.value().value(value.key()).isNull());
        }
    }
}

// A machine is held for the whole run: texts copied out of the reader's buffer must not keep
// that buffer's spare room (it tripled the memory of a large machine).
void TestFakeManager::loadedTextsHoldNoSpareRoom()
{
    QScopedPointer<FakeManager> manager(load(QStringLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml")));
    const QStringList udis = manager->allUdis();
    QVERIFY(!udis.isEmpty());
    for (const QString &udi : udis) {
        // Copying a QString shares its buffer, so the capacity seen here is that of the string
        // handed out. An empty text passes as well, with 0 for both.
        QCOMPARE(udi.capacity(), udi.size());
        const QVariantMap properties = manager->loadedDevice(udi)->allProperties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            const QString value = it.value().toString();
            // The failure message names device and property, since the bare numbers would not lead
            // to the text concerned.
            QVERIFY2(value.capacity() == value.size(), qPrintable(udi + QLatin1Char(' ') + it.key()));
        }
    }
}

// The tree has the computer as its root, with battery, cpu and disk below it, and two partitions
// below the disk. Expected lists are in ascending UDI order, because selectUdis() is compared with
// them as lists.
void TestFakeManager::selectUdis_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<DeviceInterface::Type>("type");
    QTest::addColumn<QStringList>("expected");

    const QString computer = fakeUdi("/computer");
    const QString disk = fakeUdi("/disk");
    QTest::addRow("every device") << QString() << DeviceInterface::Unknown
                                  << QStringList{fakeUdi("/battery"), computer, fakeUdi("/cpu"), disk,
                                                 fakeUdi("/disk/part1"), fakeUdi("/disk/part2")};
    // The partitions are missing here although they sit below the disk: a listing goes down one
    // level only.
    QTest::addRow("direct children only") << computer << DeviceInterface::Unknown
                                          << QStringList{fakeUdi("/battery"), fakeUdi("/cpu"), disk};
    QTest::addRow("children offering a type") << disk << DeviceInterface::StorageAccess
                                              << QStringList{fakeUdi("/disk/part1"), fakeUdi("/disk/part2")};
    QTest::addRow("children not offering the type") << computer << DeviceInterface::StorageVolume << QStringList();
    // Gives the same list as Unknown, but by another way: there the type filter is off, here every
    // device has to offer the type.
    QTest::addRow("generic interface on every device") << computer << DeviceInterface::GenericInterface
                                                       << QStringList{fakeUdi("/battery"), fakeUdi("/cpu"), disk};
    QTest::addRow("type anywhere") << QString() << DeviceInterface::Block
                                   << QStringList{disk, fakeUdi("/disk/part1"), fakeUdi("/disk/part2")};
    QTest::addRow("leaf has no children") << fakeUdi("/disk/part1") << DeviceInterface::Unknown << QStringList();
    QTest::addRow("unknown parent") << fakeUdi("/nothing") << DeviceInterface::Unknown << QStringList();
    // Differs from the real parent only in its capital C and must find nothing.
    QTest::addRow("parent compared exactly") << fakeUdi("/Computer") << DeviceInterface::Unknown << QStringList();
}

void TestFakeManager::selectUdis()
{
    QFETCH(QString, parent);
    QFETCH(DeviceInterface::Type, type);
    QFETCH(QStringList, expected);

    QScopedPointer<FakeManager> manager(load(fixture("fake-tree.xml")));
    QCOMPARE(manager->selectUdis(parent, type), expected);
}

void TestFakeManager::deviceObjects()
{
    QScopedPointer<FakeManager> manager(load(fixture("fake-tree.xml")));
    // An unknown UDI gives null from both calls, without a warning; cleanup() would report one.
    QCOMPARE(manager->makeDeviceObject(fakeUdi("/nothing")), nullptr);
    QCOMPARE(manager->loadedDevice(fakeUdi("/nothing")), nullptr);

    const QString udi = fakeUdi("/disk");
    QScopedPointer<QObject> first(manager->makeDeviceObject(udi));
    QScopedPointer<QObject> second(manager->makeDeviceObject(udi));
    auto *a = qobject_cast<FakeDevice *>(first.data());
    auto *b = qobject_cast<FakeDevice *>(second.data());
    QVERIFY(a && b);
    // Each call makes a new object, distinct from the earlier one and from the device in the
    // manager's table, though all three stand for the same device.
    QVERIFY(a != b);
    QVERIFY(a != manager->loadedDevice(udi));
    // No parent means that the scoped pointer is the only owner, and that destroying the manager
    // does not delete the object.
    QCOMPARE(a->parent(), nullptr);

    // The change is made through one object and read through the other two, so they must share
    // their state rather than hold copies of it.
    QVERIFY(a->setProperty(QStringLiteral("vendor"), QStringLiteral("Changed")));
    QCOMPARE(b->vendor(), QStringLiteral("Changed"));
    QCOMPARE(manager->loadedDevice(udi)->vendor(), QStringLiteral("Changed"));

    // Objects handed out belong to the caller and survive the manager.
    QPointer<QObject> guard(a);
    // The shared state has to outlive the table: the second copy is still read after the manager
    // is gone.
    manager.reset();
    QVERIFY(guard);
    QCOMPARE(b->vendor(), QStringLiteral("Changed"));
}

// Follows one partition through unplug and plug, with a copy held all the time. What returns after
// the plug is the set of properties at the moment of the unplug, while lock and broken state start
// afresh.
void TestFakeManager::unplugAndPlug()
{
    QScopedPointer<FakeManager> manager(load(fixture("fake-tree.xml")));
    QSignalSpy removed(manager.data(), &FakeManager::deviceRemoved);
    QSignalSpy added(manager.data(), &FakeManager::deviceAdded);
    QVERIFY(removed.isValid() && added.isValid());

    const QString udi = fakeUdi("/disk/part1");
    const QString parent = fakeUdi("/disk");

    // plug of a device that was never unplugged does nothing.
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "plug", Q_ARG(QString, udi)));
    // The device is present already, so announcing it again would make listeners add it twice.
    QCOMPARE(added.count(), 0);

    // A plain pointer that unplug leaves dangling; after that only the guard made from it is used.
    FakeDevice *loaded = manager->loadedDevice(udi);
    QScopedPointer<QObject> copyObject(manager->makeDeviceObject(udi));
    auto *copy = qobject_cast<FakeDevice *>(copyObject.data());
    // The order matters: a broken device refuses property changes, so the label is set before
    // setBroken().
    QVERIFY(loaded->setProperty(QStringLiteral("label"), QStringLiteral("before unplug")));
    QVERIFY(loaded->lock(QStringLiteral("busy")));
    loaded->setBroken(true);

    // The device is gone from every answer by the time deviceRemoved arrives.
    QStringList seenAtRemoval;
    // The listings are taken inside the slot, since asking after unplug has returned would not
    // show whether the device was already gone when the signal arrived.
    connect(manager.data(), &FakeManager::deviceRemoved, this, [&] {
        seenAtRemoval = manager->allUdis() + manager->selectUdis(parent, DeviceInterface::Unknown);
    });
    QPointer<FakeDevice> loadedGuard(loaded);
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "unplug", Q_ARG(QString, udi)));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), udi);
    QVERIFY(!seenAtRemoval.contains(udi));
    // The guard turns null when the device is deleted, so the table's device must be destroyed
    // before unplug returns, not at some later turn of the event loop.
    QVERIFY(!loadedGuard);
    QCOMPARE(manager->loadedDevice(udi), nullptr);
    QCOMPARE(manager->makeDeviceObject(udi), nullptr);
    QCOMPARE(manager->selectUdis(parent, DeviceInterface::Unknown), QStringList{fakeUdi("/disk/part2")});

    // Unplugging an absent device is harmless and silent: the count stays at 1.
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "unplug", Q_ARG(QString, udi)));
    QCOMPARE(removed.count(), 1);

    // An earlier copy keeps the shared state, but its changes no longer reach the manager.
    copy->setBroken(false);
    // The copy accepts the change although its device is unplugged. The new label must not show up
    // in the replugged device below.
    QVERIFY(copy->setProperty(QStringLiteral("label"), QStringLiteral("after unplug")));

    QVERIFY(QMetaObject::invokeMethod(manager.data(), "plug", Q_ARG(QString, udi)));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), udi);
    FakeDevice *replugged = manager->loadedDevice(udi);
    QVERIFY(replugged);
    // The label was set at run time and yet survives, so plug restores the device as it was when
    // unplugged and does not go back to the file.
    QCOMPARE(replugged->property(QStringLiteral("label")).toString(), QStringLiteral("before unplug"));
    QCOMPARE(replugged->property(QStringLiteral("name")).toString(), QStringLiteral("System"));
    // The device was locked and broken when it was pulled; neither state comes back with it.
    QVERIFY(!replugged->isLocked());
    QVERIFY(replugged->lockReason().isEmpty());
    QVERIFY(!replugged->isBroken());
    // The extra parentheses are needed because the commas inside the braces would otherwise split
    // the macro's arguments.
    QCOMPARE(manager->selectUdis(parent, DeviceInterface::Unknown),
             (QStringList{fakeUdi("/disk/part1"), fakeUdi("/disk/part2")}));

    // A second plug finds nothing to plug.
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "plug", Q_ARG(QString, udi)));
    QCOMPARE(added.count(), 1);
}

// selectUdis() by parent must follow every change of the "parent" property, whichever object it
// comes through, and stop following once the device behind that object has left the table. Steps
// build on each other: the cpu goes from computer to disk, to no parent, to "42".
void TestFakeManager::parentIndexFollowsChanges()
{
    QScopedPointer<FakeManager> manager(load(fixture("fake-tree.xml")));
    const QString computer = fakeUdi("/computer");
    const QString disk = fakeUdi("/disk");
    const QString cpu = fakeUdi("/cpu");

    // A change through a handed-out copy moves the device between parents.
    QScopedPointer<QObject> object(manager->makeDeviceObject(cpu));
    auto *copy = qobject_cast<FakeDevice *>(object.data());
    // The manager is not told about this directly; it has to learn of it through the state that
    // copy and table device share.
    QVERIFY(copy->setProperty(QStringLiteral("parent"), disk));
    QCOMPARE(manager->selectUdis(disk, DeviceInterface::Unknown),
             (QStringList{cpu, fakeUdi("/disk/part1"), fakeUdi("/disk/part2")}));
    QCOMPARE(manager->selectUdis(disk, DeviceInterface::Processor), QStringList{cpu});
    // Checks the old parent too: the device must leave its former list, not just join the new one.
    QCOMPARE(manager->selectUdis(computer, DeviceInterface::Unknown), (QStringList{fakeUdi("/battery"), disk}));

    // A refused change moves nothing.
    copy->setBroken(true);
    // The broken state is set on the copy, whose change is then refused. The cpu must stay below
    // the disk.
    QVERIFY(!copy->setProperty(QStringLiteral("parent"), computer));
    QCOMPARE(manager->selectUdis(computer, DeviceInterface::Unknown), (QStringList{fakeUdi("/battery"), disk}));
    copy->setBroken(false);

    // Without a parent the device is a root: listed only among all devices.
    QVERIFY(copy->removeProperty(QStringLiteral("parent")));
    QCOMPARE(manager->selectUdis(disk, DeviceInterface::Processor), QStringList());
    // A device without a parent can still be found by type when the parent filter is off.
    QCOMPARE(manager->selectUdis(QString(), DeviceInterface::Processor), QStringList{cpu});

    // A value of another type counts by its text.
    QVERIFY(manager->loadedDevice(cpu)->setProperty(QStringLiteral("parent"), QVariant(QStringLiteral("42"))));
    // Text "42" and number 42 name the same parent, so after both calls the device must be listed
    // there once, neither lost nor doubled.
    QVERIFY(manager->loadedDevice(cpu)->setProperty(QStringLiteral("parent"), QVariant(42)));
    QCOMPARE(manager->selectUdis(QStringLiteral("42"), DeviceInterface::Unknown), QStringList{cpu});

    // Unplug and plug keep the index: the re-created device sits under the parent it had.
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "unplug", Q_ARG(QString, cpu)));
    QCOMPARE(manager->selectUdis(QStringLiteral("42"), DeviceInterface::Unknown), QStringList());
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "plug", Q_ARG(QString, cpu)));
    // The parent "42" was set at run time, so it comes from the state saved at unplug, not from
    // the file.
    QCOMPARE(manager->selectUdis(QStringLiteral("42"), DeviceInterface::Unknown), QStringList{cpu});

    // The unplugged device's old copy no longer moves anything.
    QVERIFY(copy->setProperty(QStringLiteral("parent"), computer));
    QCOMPARE(manager->selectUdis(computer, DeviceInterface::Unknown), (QStringList{fakeUdi("/battery"), disk}));

    // Nor does a change made while the removal is announced, when the table's device still
    // exists: the index lets go of it before anyone hears of the removal.
    QScopedPointer<QObject> held(manager->makeDeviceObject(cpu));
    // Made after the replug, so it shares the state of the device now in the table; the older copy
    // is tied to the one unplugged before.
    auto *heldCopy = qobject_cast<FakeDevice *>(held.data());
    QVERIFY(heldCopy);
    // A failing QVERIFY in here leaves the lambda only; the failure is still recorded. The handle
    // is kept so that the connection can be cut again after this one removal.
    const QMetaObject::Connection onRemoval = connect(manager.data(), &FakeManager::deviceRemoved, heldCopy, [&] {
        QVERIFY(heldCopy->setProperty(QStringLiteral("parent"), disk));
    });
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "unplug", Q_ARG(QString, cpu)));
    disconnect(onRemoval);
    // The device must show up neither below the parent set during the signal nor below its old
    // one, "42".
    QVERIFY(!manager->selectUdis(disk, DeviceInterface::Unknown).contains(cpu));
    QCOMPARE(manager->selectUdis(QStringLiteral("42"), DeviceInterface::Unknown), QStringList());
}

void TestFakeManager::rereadReplacesDevices()
{
    QScopedPointer<FakeManager> manager(load(fixture("fake-tree.xml")));
    const QString disk = fakeUdi("/disk");
    FakeDevice *part = manager->loadedDevice(fakeUdi("/disk/part1"));
    // Moves the partition away from the disk at run time, so that the reread has something to
    // undo.
    QVERIFY(part->setProperty(QStringLiteral("parent"), fakeUdi("/computer")));

    // Connected after the first load, so it counts only what the reread announces.
    QSignalSpy added(manager.data(), &FakeManager::deviceAdded);
    QVERIFY(added.isValid());
    // Reading again writes the debug line again, and load() announced it for the first read only.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QLatin1String(signature) + QStringLiteral("Parsing fake computer XML:  \"")
                                                + fixture("fake-tree.xml") + QLatin1Char('"')));
    QVERIFY(QMetaObject::invokeMethod(manager.data(), "parseMachineFile"));
    // One signal for each of the six devices, although all of them were in the table already.
    QCOMPARE(added.count(), 6);
    // Replaced devices come back as written in the file, each listed once.
    QCOMPARE(manager->selectUdis(disk, DeviceInterface::Unknown),
             (QStringList{fakeUdi("/disk/part1"), fakeUdi("/disk/part2")}));
    // Six and not twelve: a device read again takes the place of the one with its UDI. The pointer
    // taken before the reread is not used any more.
    QCOMPARE(manager->allUdis().size(), 6);
}

void TestFakeManager::listingsAgreeWithAScan_data()
{
    // Steps: "unplug X", "plug X", "parent X Y" and "orphan X" (the parent property set or
    // removed through the copy of X held since the start or since "copy X"), "reread". Names
    // are UDI tails in listing.xml. A copy held across a replug or a reread is stale: what is
    // done through it must move nothing.
    QTest::addColumn<QStringList>("steps");

    // Lets a row be written as a plain list of literals; an empty list gives a row that checks the
    // state after loading only.
    const auto steps = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *step : list) {
            out.append(QLatin1String(step));
        }
        return out;
    };
    QTest::addRow("as loaded") << steps({});
    // The two devices leave and return interleaved, and the row ends with /c-part still missing.
    QTest::addRow("unplug and plug a child")
        << steps({"unplug /c-part", "plug /c-part", "unplug /f-part", "unplug /c-part", "plug /f-part"});
    // A parent is only a name to its children: /f-part can be moved below /b-disk while that one
    // is unplugged, and is listed there before and after it returns.
    QTest::addRow("unplugged parent keeps its children listed")
        << steps({"unplug /b-disk", "parent /f-part /b-disk", "plug /b-disk"});
    // The last step moves /b-disk while it has children of its own; they must stay listed below
    // it.
    QTest::addRow("moves between parents") << steps({"parent /c-part /e-disk", "parent /a-volume /b-disk",
                                                      "parent /c-part /b-disk", "parent /b-disk /e-disk"});
    QTest::addRow("parent that names nothing, then none")
        << steps({"parent /c-part /nowhere", "orphan /c-part", "parent /d-battery /c-part"});
    // The step "parent /f-part /computer" comes twice on purpose. The first goes through the copy
    // made before the replug and must move nothing, the second through a fresh copy and must move
    // the device.
    QTest::addRow("moved device unplugged and plugged")
        << steps({"parent /f-part /b-disk", "unplug /f-part", "plug /f-part", "parent /f-part /computer",
                  "copy /f-part", "parent /f-part /computer"});
    // The first reread brings /d-battery back and puts /c-part where the file has it. The step
    // after it uses a stale copy, and only after "copy /c-part" does a change count again.
    QTest::addRow("reread after changes") << steps({"parent /c-part /e-disk", "unplug /d-battery", "reread",
                                                     "parent /c-part /b-disk", "unplug /c-part", "reread",
                                                     "copy /c-part", "orphan /c-part"});
}

// After every step, each listing the manager gives must be what a walk over every device says.
void TestFakeManager::listingsAgreeWithAScan()
{
    QFETCH(QStringList, steps);
    const QString path = fixture("listing.xml");
    QScopedPointer<FakeManager> manager(load(path));

    // Every UDI of listing.xml, written out by hand: a device added to the file has to be added
    // here too, or allUdis() no longer agrees with the walk.
    QStringList universe;
    for (const char *tail : {"/computer", "/a-volume", "/b-disk", "/c-part", "/d-battery", "/e-disk", "/f-part"}) {
        universe.append(fakeUdi(tail));
    }
    // Sorted as the manager sorts, so that lists collected by walking it can be compared directly
    // with the listings.
    std::sort(universe.begin(), universe.end());
    // Besides the real devices, the empty parent, which means all devices, and one that no device
    // carries in the file.
    const QStringList parents = universe + QStringList{QString(), fakeUdi("/nowhere")};
    const QList<DeviceInterface::Type> types{DeviceInterface::Unknown, DeviceInterface::Block,
                                             DeviceInterface::StorageVolume, DeviceInterface::StorageDrive,
                                             DeviceInterface::Battery, DeviceInterface::GenericInterface};

    // Copies made up front, as the frontend holds them.
    QHash<QString, QSharedPointer<QObject>> copies;
    // Made before the first step, so a copy goes stale as soon as its device is replugged or
    // reread, until a "copy" step renews it.
    for (const QString &udi : qAsConst(universe)) {
        copies.insert(udi, QSharedPointer<QObject>(manager->makeDeviceObject(udi)));
    }

    // Compares the manager with a plain walk over the devices it holds. The macros inside return
    // from this lambda only, so each caller has to ask currentTestFailed() afterwards to stop.
    const auto check = [&](const QString &after) {
        QStringList present;
        for (const QString &udi : qAsConst(universe)) {
            if (manager->loadedDevice(udi)) {
                present.append(udi);
            }
        }
        QCOMPARE(manager->allUdis(), present);
        // Device objects, asked for in table order, backwards and skipping, are the ones asked.
        QStringList asked = universe + QStringList{fakeUdi("/nowhere")};
        // With seven devices, the list ends up with 21 lookups: 7 forwards, 1 unknown, 7
        // backwards, 4 with every second left out and the first 2 again.
        for (int i = universe.size() - 1; i >= 0; --i) {
            asked.append(universe.at(i));
        }
        for (int i = 0; i < universe.size(); i += 2) {
            asked.append(universe.at(i));
        }
        asked += universe.mid(0, 2); // and the next step may take away the third
        for (const QString &udi : qAsConst(asked)) {
            QScopedPointer<QObject> object(manager->makeDeviceObject(udi));
            auto *device = qobject_cast<FakeDevice *>(object.data());
            // An absent device must give null, and a present one must not; comparing with the
            // table covers both.
            QCOMPARE(bool(device), bool(manager->loadedDevice(udi)));
            if (device) {
                QCOMPARE(device->udi(), udi);
                QCOMPARE(device->allProperties(), manager->loadedDevice(udi)->allProperties());
            }
        }
        for (const QString &parent : parents) {
            for (DeviceInterface::Type type : types) {
                QStringList expected;
                for (const QString &udi : qAsConst(present)) {
                    FakeDevice *device = manager->loadedDevice(udi);
                    // The rule for a listing, spelled out: an empty parent admits every device,
                    // otherwise the parent must match; Unknown admits every type. With 9 parents
                    // and 6 types this makes 54 listings per check.
                    if ((parent.isEmpty() || device->parentUdi() == parent)
                        && (type == DeviceInterface::Unknown || device->offersInterface(type))) {
                        expected.append(udi);
                    }
                }
                const QStringList listed = manager->selectUdis(parent, type);
                // All five values are passed in one call, so a percent sign in one of them is not
                // taken for a place marker.
                const QString message = QStringLiteral("after %1: parent '%2', type %3: %4 instead of %5")
                                            .arg(after, parent, DeviceInterface::typeToString(type),
                                                 listed.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
                QVERIFY2(listed == expected, qPrintable(message));
            }
        }
    };

    check(QStringLiteral("loading"));
    // Without this the steps would run on after a failed check and bury the first difference under
    // later ones.
    if (QTest::currentTestFailed()) {
        return;
    }
    for (const QString &step : qAsConst(steps)) {
        const QStringList words = step.split(QLatin1Char(' '));
        const QString verb = words.at(0);
        // "parent /c-part /e-disk" splits into three words: the verb, the device and, at index 2,
        // the new parent. "reread" has just the verb, so the UDI stays null.
        const QString udi = words.size() > 1 ? fakeUdi(qPrintable(words.at(1))) : QString();
        if (verb == QLatin1String("unplug") || verb == QLatin1String("plug")) {
            // The verb is also the name of the slot, so both steps need no case of their own.
            QVERIFY(QMetaObject::invokeMethod(manager.data(), qPrintable(verb), Q_ARG(QString, udi)));
        } else if (verb == QLatin1String("copy")) {
            // Only a device in the table can be copied; the new copy replaces the stale one held
            // under the same UDI.
            QVERIFY(manager->loadedDevice(udi));
            copies.insert(udi, QSharedPointer<QObject>(manager->makeDeviceObject(udi)));
        } else if (verb == QLatin1String("parent")) {
            auto *copy = qobject_cast<FakeDevice *>(copies.value(udi).data());
            // The call has to succeed on a stale copy too; that it moves nothing is left to
            // check().
            QVERIFY(copy && copy->setProperty(QStringLiteral("parent"), fakeUdi(qPrintable(words.at(2)))));
        } else if (verb == QLatin1String("orphan")) {
            auto *copy = qobject_cast<FakeDevice *>(copies.value(udi).data());
            QVERIFY(copy && copy->removeProperty(QStringLiteral("parent")));
        } else if (verb == QLatin1String("reread")) {
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QLatin1String(signature)
                                                        + QStringLiteral("Parsing fake computer XML:  \"") + path
                                                        + QLatin1Char('"')));
            QVERIFY(QMetaObject::invokeMethod(manager.data(), "parseMachineFile"));
        } else {
            // Catches a misspelt step in the data, which would otherwise pass without doing
            // anything.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        check(step);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

// Checks the counts and the order of listings on a machine of more than a hundred thousand
// devices, written to a temporary file that goes away with the directory.
void TestFakeManager::largeMachine()
{
    QTemporaryDir dir;
    const QString path = writtenMachine(dir, "large.xml", [](QFile &file) {
        file.write("<device udi=\"/org/brunto/hardel/fakehw/computer\"><property key=\"name\">Big</property></device>\n");
        for (int disk = 0; disk < 1000; ++disk) {
            // Padded with zeros so that text order is number order: drive 7 becomes "disk0007" and
            // comes before "disk0010".
            const QByteArray diskUdi = "/org/brunto/hardel/fakehw/disk" + QByteArray::number(disk).rightJustified(4, '0');
            file.write("<device udi=\"" + diskUdi + "\"><property key=\"parent\">/org/brunto/hardel/fakehw/computer</property>"
                       "<property key=\"interfaces\">Block,StorageDrive</property></device>\n");
            for (int part = 0; part < 99; ++part) {
                file.write("<device udi=\"" + diskUdi + "/part" + QByteArray::number(part).rightJustified(2, '0')
                           + "\"><property key=\"parent\">" + diskUdi
                           + "</property><property key=\"interfaces\">Block,StorageVolume</property></device>\n");
            }
        }
    });
    QVERIFY(!path.isEmpty());

    QScopedPointer<FakeManager> manager(load(path));
    // One computer and 1000 drives with 99 partitions each: 1 + 1000 * (1 + 99) = 100001.
    QCOMPARE(manager->allUdis().size(), 100001);
    QCOMPARE(manager->selectUdis(fakeUdi("/computer"), DeviceInterface::StorageDrive).size(), 1000);
    const QStringList parts = manager->selectUdis(fakeUdi("/disk0500"), DeviceInterface::Unknown);
    QCOMPARE(parts.size(), 99);
    QCOMPARE(parts.first(), fakeUdi("/disk0500/part00"));
    // Partitions count from 00, so the last of the 99 is 98.
    QCOMPARE(parts.last(), fakeUdi("/disk0500/part98"));
    // The drive offers this type itself but is not its own child, and its partitions do not offer
    // it.
    QCOMPARE(manager->selectUdis(fakeUdi("/disk0500"), DeviceInterface::StorageDrive), QStringList());
}

void TestFakeManager::devicesFoundInAnyOrder_data()
{
    // Which UDIs are asked for, in which order: the strings of a listing (the manager's own
    // data) or strings of their own, after a listing by type or none.
    // The file lists the devices in UDI order, each drive's partitions backwards (a few places
    // back each), or the drives backwards (far back).
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("ownStrings");
    // Gives 90 rows: three files, six orders, and five pairings of listing and strings, since
    // "none" goes with strings of their own only.
    for (const char *file : {"sorted", "partitions backwards", "drives backwards"}) {
        for (const char *listing : {"none", "all", "drives"}) {
            for (const char *order : {"forward", "backward", "every 40th", "drives only", "from the middle", "twice each"}) {
                for (bool own : {false, true}) {
                    // Without a listing there are no listed strings to ask with. The QByteArray
                    // makes this a comparison of text, not of addresses.
                    if (!own && listing == QByteArray("none")) {
                        continue;
                    }
                    QTest::addRow("%s file, %s listed, %s, %s", file, listing, order, own ? "strings of their own" : "listed strings")
                        << QString::fromLatin1(file) << QString::fromLatin1(listing) << QString::fromLatin1(order) << own;
                }
            }
        }
    }
}

// Looks up devices by UDI in a given order and checks that each answer is the device asked for,
// first on the full table, then with one device unplugged.
void TestFakeManager::devicesFoundInAnyOrder()
{
    QFETCH(QString, file);
    QFETCH(QString, listing);
    QFETCH(QString, order);
    QFETCH(bool, ownStrings);

    // Ten drives of 29 partitions: drives stand 30 apart in table order.
    QTemporaryDir dir;
    const QString path = writtenMachine(dir, "drives.xml", [&file](QFile &out) {
        for (int d = 0; d < 10; ++d) {
            // For "drives backwards" the first drive written is 9 and the last 0, each still
            // followed by its own partitions.
            const int disk = file == QLatin1String("drives backwards") ? 9 - d : d;
            const QByteArray diskUdi = "/org/brunto/hardel/fakehw/disk" + QByteArray::number(disk);
            // The name is the UDI itself, so product() tells which device a lookup really found.
            out.write("<device udi=\"" + diskUdi + "\"><property key=\"name\">" + diskUdi
                      + "</property><property key=\"interfaces\">StorageDrive</property></device>\n");
            for (int p = 10; p < 39; ++p) {
                // Mirrors the range 10 to 38: 10 becomes 38 and 38 becomes 10. All numbers have
                // two digits, so text order and number order agree.
                const int part = file == QLatin1String("partitions backwards") ? 48 - p : p;
                const QByteArray partUdi = diskUdi + "/part" + QByteArray::number(part);
                out.write("<device udi=\"" + partUdi + "\"><property key=\"parent\">" + diskUdi
                          + "</property><property key=\"name\">" + partUdi + "</property></device>\n");
            }
        }
    });
    QVERIFY(!path.isEmpty());
    QScopedPointer<FakeManager> manager(load(path));
    QStringList udis; // in table order
    for (int disk = 0; disk < 10; ++disk) {
        udis.append(fakeUdi("/disk") + QString::number(disk));
        for (int part = 10; part < 39; ++part) {
            // The last entry is the drive or one of its partitions; its sections 0 to 5 are the
            // drive's UDI in both cases. For "/org/brunto/hardel/fakehw/disk0/part10" section 0 is
            // the empty text before the first slash and section 5 is "disk0".
            udis.append(udis.constLast().section(QLatin1Char('/'), 0, 5) + QStringLiteral("/part%1").arg(part));
        }
    }
    if (listing == QLatin1String("drives")) {
        // This listing by type comes first, and the full listing below follows it in the "drives"
        // rows too.
        QCOMPARE(manager->selectUdis(QString(), DeviceInterface::StorageDrive).size(), 10);
    }
    if (listing != QLatin1String("none")) {
        QCOMPARE(manager->allUdis(), udis);
        if (!ownStrings) {
            // From here on the lookups use the very strings the listing returned; otherwise they
            // use equal ones built above.
            udis = manager->allUdis();
        }
    }
    QStringList asked;
    for (int i = 0; i < udis.size(); ++i) {
        // With 300 devices, "from the middle" starts at 150 and wraps to 0 after 299. "twice each"
        // asks 0, 0, 1, 1 and so on up to 149, so it covers the first half.
        const int n = order == QLatin1String("backward") ? udis.size() - 1 - i
            : order == QLatin1String("from the middle") ? (i + 150) % udis.size()
            : order == QLatin1String("twice each") ? i / 2
                                                  : i;
        // Every 40th leaves 8 lookups, 0 to 280. Drives stand at the multiples of 30, since each
        // is followed by its 29 partitions, which leaves 10.
        if ((order == QLatin1String("every 40th") && n % 40 != 0) || (order == QLatin1String("drives only") && n % 30 != 0)) {
            continue;
        }
        asked.append(udis.at(n));
    }
    for (const QString &udi : qAsConst(asked)) {
        const Ifaces::Device *shared = manager->sharedDevice(udi);
        // Checked before use, and with the UDI in the message, as a row can make up to 300
        // lookups.
        QVERIFY2(shared, qPrintable(udi));
        QCOMPARE(shared->product(), udi);
        QScopedPointer<QObject> object(manager->makeDeviceObject(udi));
        QCOMPARE(qobject_cast<FakeDevice *>(object.data())->udi(), udi);
    }
    // In table order this UDI would fall between the last partition of disk3 and disk4, so a
    // lookup that stops at a neighbour instead of comparing would show here.
    QCOMPARE(manager->sharedDevice(fakeUdi("/disk3/part99")), nullptr);
    // A change of the table: what is left is found, before the next listing and after it.
    manager->unplug(udis.at(31));
    // The first round asks right after the removal, the second after a new listing of the 299
    // devices left.
    for (bool listed : {false, true}) {
        if (listed) {
            QCOMPARE(manager->allUdis().size(), 299);
        }
        for (const QString &udi : qAsConst(asked)) {
            const Ifaces::Device *shared = manager->sharedDevice(udi);
            // Entry 31 is the first partition of disk1, the device just unplugged. In the rows
            // that do not ask for it, this still checks that the others are found.
            QCOMPARE(bool(shared), udi != udis.at(31));
            if (shared) {
                QCOMPARE(shared->product(), udi);
            }
        }
    }
}

void TestFakeManager::loadedNameFollowsChanges_data()
{
    // The product, once read from the loaded form, and then a change through the device or a
    // copy of it, of the name or of another property.
    QTest::addColumn<bool>("throughCopy");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("product");
    // The product follows the name; a changed vendor must leave it as it was, at "Partition".
    QTest::addRow("name, on the device") << false << QStringLiteral("name") << QStringLiteral("Renamed");
    QTest::addRow("name, through a copy") << true << QStringLiteral("name") << QStringLiteral("Renamed");
    QTest::addRow("vendor, on the device") << false << QStringLiteral("vendor") << QStringLiteral("Partition");
    QTest::addRow("vendor, through a copy") << true << QStringLiteral("vendor") << QStringLiteral("Partition");
}

void TestFakeManager::loadedNameFollowsChanges()
{
    QFETCH(bool, throughCopy);
    QFETCH(QString, key);
    QFETCH(QString, product);
    QScopedPointer<FakeManager> manager(load(fixture("listing.xml")));
    FakeDevice *device = manager->loadedDevice(fakeUdi("/c-part"));
    QVERIFY(device);
    // Read before the change on purpose: a text kept from this first reading would show up as a
    // stale answer below.
    QCOMPARE(device->product(), QStringLiteral("Partition"));
    QCOMPARE(device->description(), QStringLiteral("Partition"));
    QScopedPointer<QObject> copy(manager->makeDeviceObject(fakeUdi("/c-part")));
    // Both ways have to give the same result, as device and copy share their state.
    FakeDevice *changed = throughCopy ? qobject_cast<FakeDevice *>(copy.data()) : device;
    QVERIFY(changed->setProperty(key, QStringLiteral("Renamed")));
    QCOMPARE(device->product(), product);
    QCOMPARE(device->description(), product);
    // The copy must agree with the table's device, whichever of the two was changed.
    QCOMPARE(qobject_cast<FakeDevice *>(copy.data())->product(), product);
    QVERIFY(changed->removeProperty(QStringLiteral("name")));
    // Without a name the product is null, not merely empty. That holds in the vendor rows too,
    // where the vendor is still set, so it does not step in for the name.
    QVERIFY(device->product().isNull());
}

// Runs with a QCoreApplication and so needs no display.
QTEST_GUILESS_MAIN(TestFakeManager)
#include "tst_fakemanager.moc"
