// What every typed interface answers while its backend object lives and once it is gone, read
// by name as predicates and QML read it, over the simulated machine in
// tests/data/interfacedefaults.xml. The one table of the interfaces' values without a backend.

#include "messagecapture.h"

#include <Hardel/Battery>
#include <Hardel/Block>
#include <Hardel/Camera>
#include <Hardel/Device>
#include <Hardel/GenericInterface>
#include <Hardel/NetworkShare>
#include <Hardel/OpticalDisc>
#include <Hardel/OpticalDrive>
#include <Hardel/PortableMediaPlayer>
#include <Hardel/Processor>
#include <Hardel/SimulatedMachine>
#include <Hardel/StorageAccess>
#include <Hardel/StorageDrive>
#include <Hardel/StorageVolume>

#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <functional>

using namespace Hardel;

namespace
{
// The prefix ends in a slash, so names come without a leading one: "reader/card" gives the card
// below the reader.
QString udi(const char *name)
{
    return QStringLiteral("/org/brunto/hardel/fakehw/") + QLatin1String(name);
}

// A getter that is no property, called by hand; its result as a variant.
using Call = std::function<QVariant(const DeviceInterface *)>;

// One expectation: which interface of which device to ask, what to read from it, and the answer
// before and after its backend object is deleted. The battery's "capacity", for example, is 92
// while the backend lives and 100 once it is gone.
struct Row {
    DeviceInterface::Type type;
    QString udi;
    QByteArray name; // the property, or for a call the getter with its argument
    QVariant live;   // enumerations and flags as their numbers, QList<int> as a QVariantList
    QVariant gone;
    Call call;       // empty for a property
};

// The cast gives null for an object of another class, and the table's calls use the result
// unchecked. Each call must therefore name the class that belongs to its row's type.
template<class Iface>
const Iface *typed(const DeviceInterface *iface)
{
    return qobject_cast<const Iface *>(iface);
}

// Builds the form that comparable() turns a QList<int> into, so that both sides of the comparison
// have the same type.
QVariantList ints(std::initializer_list<int> values)
{
    QVariantList list;
    for (int value : values) {
        list << value;
    }
    return list;
}

// The table behind both tests: values() checks each row, and everyPropertyHasARow() checks that no
// property lacks one. Rows are addressed by index, and values() holds a reference into the vector,
// so the table must stay unchanged once built.
const QVector<Row> &rows()
{
    using T = DeviceInterface;
    const QString widget = udi("widget");
    const QString cpu = udi("cpu");
    const QString camera = udi("camera");
    const QString player = udi("player");
    const QString share = udi("share");
    const QString battery = udi("battery");
    const QString reader = udi("reader");
    // The card and the disc are children of their drives. The drives' "inUse" answers depend on
    // what lies below them, so moving these fixtures would change rows of other devices.
    const QString card = udi("reader/card");
    const QString cdrom = udi("cdrom");
    const QString disc = udi("cdrom/disc");
    // An invalid variant, for getters that return a QVariant and have nothing to give.
    const QVariant none;
    // Unlike the invalid variant above, this one holds an empty QString, and the list below an
    // empty QStringList: a typed property keeps its type even when it has no value.
    const QVariant noText = QString();
    const QVariant noList = QStringList();
    // Wide enough for the byte sizes in the table, which do not fit in 32 bits: the reader's is
    // 31914983424. The zero has the same type as those live values.
    const QVariant zero64 = qulonglong(0);

    // Built on the first call and kept for the whole run, so later calls return the same rows at
    // the same indexes.
    static const QVector<Row> all = {
        // GenericInterface has no properties: its three getters, called.
        {T::GenericInterface, widget, "property(name)", QStringLiteral("Widget"), none,
         [](const DeviceInterface *i) { return typed<GenericInterface>(i)->property(QStringLiteral("name")); }},
        {T::GenericInterface, widget, "propertyExists(name)", true, false,
         [](const DeviceInterface *i) { return QVariant(typed<GenericInterface>(i)->propertyExists(QStringLiteral("name"))); }},
        {T::GenericInterface, widget, "allProperties()",
         QVariantMap{{QStringLiteral("interfaces"), QStringLiteral("GenericInterface")},
                     {QStringLiteral("name"), QStringLiteral("Widget")},
                     {QStringLiteral("parent"), udi("computer")}},
         QVariantMap(), [](const DeviceInterface *i) { return QVariant(typed<GenericInterface>(i)->allProperties()); }},

        {T::Processor, cpu, "number", 3, 0, {}},
        {T::Processor, cpu, "maxSpeed", qulonglong(2400), zero64, {}},
        {T::Processor, cpu, "canChangeFrequency", true, false, {}},
        {T::Processor, cpu, "instructionSets", int(Processor::IntelMmx | Processor::IntelSse),
         int(Processor::NoExtensions), {}},

        {T::Camera, camera, "supportedProtocols", QStringList{QStringLiteral("ptp")}, noList, {}},
        {T::Camera, camera, "supportedDrivers", QStringList{QStringLiteral("gphoto")}, noList, {}},
        {T::Camera, camera, "supportedDrivers(ptp)", QStringList{QStringLiteral("gphoto")}, noList,
         [](const DeviceInterface *i) { return QVariant(typed<Camera>(i)->supportedDrivers(QStringLiteral("ptp"))); }},
        // The simulated camera has no handles either.
        {T::Camera, camera, "driverHandle(gphoto)", none, none,
         [](const DeviceInterface *i) { return typed<Camera>(i)->driverHandle(QStringLiteral("gphoto")); }},

        {T::PortableMediaPlayer, player, "supportedProtocols", QStringList{QStringLiteral("mtp")}, noList, {}},
        {T::PortableMediaPlayer, player, "supportedDrivers", QStringList{QStringLiteral("usb")}, noList, {}},
        {T::PortableMediaPlayer, player, "supportedDrivers(mtp)", QStringList{QStringLiteral("usb")}, noList,
         [](const DeviceInterface *i) {
             // A getter with an argument cannot be read through the meta-object as a property,
             // hence the call. The name with its argument in brackets serves as the row's label.
             return QVariant(typed<PortableMediaPlayer>(i)->supportedDrivers(QStringLiteral("mtp")));
         }},
        {T::PortableMediaPlayer, player, "driverHandle(usb)", none, none,
         [](const DeviceInterface *i) { return typed<PortableMediaPlayer>(i)->driverHandle(QStringLiteral("usb")); }},

        {T::NetworkShare, share, "type", int(NetworkShare::Cifs), int(NetworkShare::Unknown), {}},
        // An empty, invalid address.
        {T::NetworkShare, share, "url", QUrl(QStringLiteral("smb://nas/home")), QUrl(), {}},

        {T::Battery, battery, "present", true, false, {}},
        {T::Battery, battery, "type", int(Battery::PrimaryBattery), int(Battery::UnknownBattery), {}},
        {T::Battery, battery, "chargePercent", 75, 0, {}},
        {T::Battery, battery, "capacity", 92, 100, {}},
        {T::Battery, battery, "rechargeable", true, false, {}},
        {T::Battery, battery, "powerSupply", false, true, {}},
        {T::Battery, battery, "chargeState", int(Battery::Charging), int(Battery::NoCharge), {}},
        {T::Battery, battery, "timeToEmpty", qlonglong(11), qlonglong(0), {}},
        {T::Battery, battery, "timeToFull", qlonglong(12), qlonglong(0), {}},
        {T::Battery, battery, "energy", 1.5, 0.0, {}},
        {T::Battery, battery, "energyFull", 2.5, 0.0, {}},
        {T::Battery, battery, "energyFullDesign", 3.5, 0.0, {}},
        {T::Battery, battery, "energyRate", -4.5, 0.0, {}},
        {T::Battery, battery, "voltage", 5.5, 0.0, {}},
        {T::Battery, battery, "temperature", 6.5, 0.0, {}},
        {T::Battery, battery, "technology", int(Battery::LithiumPolymer), int(Battery::UnknownTechnology), {}},
        // Fixed answers, whatever the device says.
        {T::Battery, battery, "recalled", false, false, {}},
        {T::Battery, battery, "recallVendor", noText, noText, {}},
        {T::Battery, battery, "recallUrl", noText, noText, {}},
        {T::Battery, battery, "serial", QStringLiteral("BAT-1234"), noText, {}},
        {T::Battery, battery, "remainingTime", qlonglong(13), qlonglong(-1), {}},

        {T::Block, reader, "major", 8, 0, {}},
        {T::Block, reader, "minor", 16, 0, {}},
        {T::Block, reader, "device", QStringLiteral("/dev/sdb"), noText, {}},

        {T::StorageDrive, reader, "bus", int(StorageDrive::Usb), int(StorageDrive::Platform), {}},
        {T::StorageDrive, reader, "driveType", int(StorageDrive::SdMmc), int(StorageDrive::HardDisk), {}},
        {T::StorageDrive, reader, "removable", true, false, {}},
        {T::StorageDrive, reader, "hotpluggable", true, false, {}},
        // Answered from the mounted card below, not from the drive's own backend object.
        {T::StorageDrive, reader, "inUse", true, true, {}},
        {T::StorageDrive, reader, "size", qulonglong(31914983424ULL), zero64, {}},

        {T::StorageVolume, card, "ignored", false, true, {}},
        {T::StorageVolume, card, "usage", int(StorageVolume::FileSystem), int(StorageVolume::Unused), {}},
        {T::StorageVolume, card, "fsType", QStringLiteral("vfat"), noText, {}},
        {T::StorageVolume, card, "label", QStringLiteral("CARD"), noText, {}},
        {T::StorageVolume, card, "uuid", QStringLiteral("ab12-cd34"), noText, {}},
        {T::StorageVolume, card, "size", qulonglong(31910789120ULL), zero64, {}},
        // The simulated volume lies in no container; without a backend the device is invalid too.
        {T::StorageVolume, card, "encryptedContainer()", QVariantList{false, QString()},
         QVariantList{false, QString()}, [](const DeviceInterface *i) {
             // The returned device is reduced to its validity and UDI, two plain values that a
             // variant list can compare.
             const Device container = typed<StorageVolume>(i)->encryptedContainer();
             return QVariant(QVariantList{container.isValid(), container.udi()});
         }},

        {T::StorageAccess, card, "accessible", true, false, {}},
        {T::StorageAccess, card, "filePath", QStringLiteral("/media/card"), noText, {}},
        {T::StorageAccess, card, "ignored", false, true, {}},
        {T::StorageAccess, card, "encrypted", true, false, {}},

        // The storage drive's getters keep their own defaults on an optical drive.
        {T::OpticalDrive, cdrom, "bus", int(StorageDrive::Ide), int(StorageDrive::Platform), {}},
        {T::OpticalDrive, cdrom, "driveType", int(StorageDrive::CdromDrive), int(StorageDrive::HardDisk), {}},
        {T::OpticalDrive, cdrom, "removable", true, false, {}},
        {T::OpticalDrive, cdrom, "hotpluggable", true, false, {}},
        {T::OpticalDrive, cdrom, "inUse", true, true, {}},
        {T::OpticalDrive, cdrom, "size", qulonglong(4), zero64, {}},
        {T::OpticalDrive, cdrom, "supportedMedia", int(OpticalDrive::Cdr | OpticalDrive::Dvdplusrw), 0, {}},
        {T::OpticalDrive, cdrom, "readSpeed", 7056, 0, {}},
        {T::OpticalDrive, cdrom, "writeSpeed", 4234, 0, {}},
        {T::OpticalDrive, cdrom, "writeSpeeds", ints({4234, 2822}), QVariantList(), {}},

        // And the storage volume's on a disc.
        {T::OpticalDisc, disc, "ignored", false, true, {}},
        {T::OpticalDisc, disc, "usage", int(StorageVolume::FileSystem), int(StorageVolume::Unused), {}},
        {T::OpticalDisc, disc, "fsType", QStringLiteral("iso9660"), noText, {}},
        {T::OpticalDisc, disc, "label", QStringLiteral("PHOTOS"), noText, {}},
        {T::OpticalDisc, disc, "uuid", QStringLiteral("ef56-ab78"), noText, {}},
        {T::OpticalDisc, disc, "size", qulonglong(700000000), zero64, {}},
        {T::OpticalDisc, disc, "availableContent", int(OpticalDisc::Audio | OpticalDisc::Data),
         int(OpticalDisc::NoContent), {}},
        // -1, not CdRom (0).
        {T::OpticalDisc, disc, "discType", int(OpticalDisc::CdRewritable), int(OpticalDisc::UnknownDiscType), {}},
        {T::OpticalDisc, disc, "appendable", true, false, {}},
        {T::OpticalDisc, disc, "blank", true, false, {}},
        {T::OpticalDisc, disc, "rewritable", true, false, {}},
        {T::OpticalDisc, disc, "capacity", qulonglong(737280000), zero64, {}},
    };
    return all;
}

// A property's value in the form the table writes it.
QVariant comparable(const QMetaProperty &property, const QVariant &value)
{
    // True for flags as well as for enumerations, so the instruction sets pass through here just
    // like the battery type and are compared as one combined number.
    if (property.isEnumType()) {
        bool ok = false;
        const int number = value.toInt(&ok);
        // A value that does not convert becomes an invalid variant, which cannot equal the number
        // in the table and so fails the row.
        return ok ? QVariant(number) : QVariant(); // predicates compare through toInt()
    }
    // The optical drive's write speeds, for instance, arrive as a QList<int> and leave as the
    // variant list {4234, 2822}, in the same order.
    if (value.userType() == qMetaTypeId<QList<int>>()) {
        QVariantList list;
        for (int item : value.value<QList<int>>()) {
            list << item;
        }
        return list;
    }
    // Texts, sizes, booleans, addresses and text lists are already in the table's form.
    return value;
}
}

// Runs each table row against the simulated machine, first with a live backend object and then
// without it. The log is watched across all rows, so an interface that answers correctly but logs
// a complaint fails too.
class TestInterfaceDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this after each data row, not just once per test function, so a stray message
    // is reported against the row that caused it.
    void cleanup();
    void values_data();
    void values();
    void everyPropertyHasARow();

private:
    // Made in initTestCase() and kept until the test object goes, because cleanup() uses it after
    // each row.
    QScopedPointer<TestCommon::MessageCapture> m_warnings;
};

void TestInterfaceDefaults::initTestCase()
{
    // Put in place before the machine is loaded, so that messages from loading can be captured as
    // well.
    m_warnings.reset(new TestCommon::MessageCapture);
    // Set before the first use of the machine, which reads the path when this thread's registry is
    // made.
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/interfacedefaults.xml"));
    QVERIFY(SimulatedMachine().isValid());
}

void TestInterfaceDefaults::cleanup()
{
    // A row has to end with nothing logged, also when its interface has just lost its backend
    // object.
    QCOMPARE(m_warnings->take(), QStringList());
}

// Passes the index instead of the row itself, which would have to be registered as a metatype to
// travel through a data column. The label joins type and name, so a failure names the getter at
// once.
void TestInterfaceDefaults::values_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < rows().size(); ++i) {
        const Row &row = rows().at(i);
        QTest::addRow("%s.%s", qPrintable(DeviceInterface::typeToString(row.type)), row.name.constData()) << i;
    }
}

// Takes one interface through its life: plug the device in afresh, read the live value, delete the
// backend object under the interface, then read again through the same pointer. The order matters,
// as the live value cannot be had after the deletion.
void TestInterfaceDefaults::values()
{
    QFETCH(int, row);
    const Row &r = rows().at(row);

    // A fresh device object, whatever the rows before did to its backend objects.
    SimulatedMachine machine;
    // Each row ends with a deleted backend object and many rows share one device. Without this
    // step the second battery row would start with what the first one left behind.
    QVERIFY(machine.unplug(r.udi));
    QVERIFY(machine.plug(r.udi));
    // Kept for the whole test, since the interface is asked for again through this same handle
    // after the deletion.
    Device device(r.udi);
    DeviceInterface *iface = device.asDeviceInterface(r.type);
    QVERIFY(iface);
    QVERIFY(iface->isValid());
    // Stays invalid for a row with a call; the reader below tests for the call first and never
    // touches it then.
    QMetaProperty property;
    if (!r.call) {
        const QMetaObject *meta = iface->metaObject();
        // An unknown name gives index -1 and with it an invalid property, so a misspelt row fails
        // here with its name. The object's own meta-object is used, which also finds inherited
        // properties such as "bus" on an optical drive.
        property = meta->property(meta->indexOfProperty(r.name.constData()));
        QVERIFY2(property.isValid(), r.name.constData());
    }
    // Read anew each time, with the property's own type (an enumeration's, not a bare int).
    const auto read = [&]() {
        // A call's result is compared as it is: its row states the expected value in exactly the
        // form the lambda returns.
        if (r.call) {
            return r.call(iface);
        }
        const QVariant value = property.read(iface);
        // Catches a property that answers with another type than it declares. An enumeration read
        // as a bare int becomes the text "a value of type int", which matches no expected number
        // and shows the cause in the failure message.
        if (value.userType() != property.userType()) {
            return QVariant(QStringLiteral("a value of type %1").arg(QLatin1String(value.typeName())));
        }
        return comparable(property, value);
    };
    QCOMPARE(read(), r.live);

    // Fetched while the interface is valid, as this is the object about to be removed from under
    // it.
    QObject *backend = SimulatedMachine::backendObject(iface);
    QVERIFY(backend);
    // Simulates a backend object that vanishes while a caller still holds the interface. The
    // interface itself must survive this, because the lines below keep using its pointer.
    delete backend;
    QVERIFY(!iface->isValid());
    // The same, now invalid, interface stays until the device record lets go of it.
    QCOMPARE(device.asDeviceInterface(r.type), iface);
    // The same reader on the same object now has to give the fallback: the battery's
    // "remainingTime" goes from 13 to -1, and a drive's "inUse" stays true.
    QCOMPARE(read(), r.gone);
}

// Keeps the table complete: a property added to an interface fails here until it gets a row, and
// so does a new interface type.
void TestInterfaceDefaults::everyPropertyHasARow()
{
    const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
    int interfaces = 0;
    for (int k = 0; k < types.keyCount(); ++k) {
        const auto type = DeviceInterface::Type(types.value(k));
        // These two values are no interfaces, so they have no rows and do not count.
        if (type == DeviceInterface::Unknown || type == DeviceInterface::Last) {
            continue;
        }
        ++interfaces;
        // Holds the labels of calls too. They do no harm, as a label with brackets never equals a
        // property name.
        QSet<QByteArray> named;
        QString fixture;
        for (const Row &r : rows()) {
            if (r.type == type) {
                named.insert(r.name);
                // The last matching row wins, which makes no difference because the rows of one
                // type all use the same device.
                fixture = r.udi;
            }
        }
        // Asked separately because the property loop would pass unnoticed for an interface without
        // properties, such as GenericInterface.
        QVERIFY2(!named.isEmpty(), types.key(k));
        Device device(fixture);
        const DeviceInterface *iface = device.asDeviceInterface(type);
        QVERIFY2(iface, types.key(k));
        const QMetaObject *meta = iface->metaObject();
        // Meta-object indexes count base classes first, so starting at the base interface's count
        // skips the properties common to all interfaces. Those of a class in between are kept: an
        // optical drive needs rows for the storage drive's properties as well.
        for (int p = DeviceInterface::staticMetaObject.propertyCount(); p < meta->propertyCount(); ++p) {
            QVERIFY2(named.contains(meta->property(p).name()),
                     qPrintable(QStringLiteral("%1.%2").arg(QLatin1String(types.key(k)),
                                                            QLatin1String(meta->property(p).name()))));
        }
    }
    // Guards against the loop passing over types: the table covers twelve interfaces, and a new
    // one means raising this number along with adding its rows.
    QCOMPARE(interfaces, 12);
}

QTEST_GUILESS_MAIN(TestInterfaceDefaults)
#include "tst_interfacedefaults.moc"
