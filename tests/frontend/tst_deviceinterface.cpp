// Capability type names and descriptions, and the factory of typed interfaces, driven by a tiny
// backend of the test's own so that every path of the factory can be provoked.

#include <Hardel/Device>
#include <Hardel/DeviceInterface>
#include <Hardel/GenericInterface>
#include <Hardel/Ifaces/device.h>
#include <Hardel/Ifaces/genericinterface.h>
#include <Hardel/private/device_p.h>
#include <Hardel/private/deviceinterface_p.h>
#include <Hardel/private/devicemanager_p.h>

#include "messagecapture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace Hardel;

namespace
{
// Filled by initTestCase() and read by cleanup(), so a problem logged during a test function fails
// that function and not a later one. It is a pointer so that capturing starts when initTestCase()
// creates the object, not during static initialisation.
std::unique_ptr<TestCommon::MessageCapture> loggedProblems;
}

// A capability object implementing the generic contract, with only one of its two signals.
class TestGeneric : public QObject, public Hardel::Ifaces::GenericInterface
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::GenericInterface)
public:
    using QObject::QObject;
    // Upper-casing marks the answer as coming from this object: factoryCachesPerRecord() asks the
    // frontend interface for "abc" and has to get "ABC" back.
    QVariant property(const QString &key) const override { return key.toUpper(); }
    QMap<QString, QVariant> allProperties() const override { return {{QStringLiteral("k"), 1}}; }
    bool propertyExists(const QString &key) const override { return key == QLatin1String("k"); }
Q_SIGNALS:
    // A real signal that overrides a virtual of the contract; moc writes its body.
    // missingSignalIsSkipped() emits it here and expects it to arrive at the frontend interface.
    void propertyChanged(const QMap<QString, int> &changes) override;

protected:
    // Declared outside Q_SIGNALS, so moc does not register it and the meta-object has no
    // conditionRaised signal to connect to. The empty body still overrides the contract's virtual
    // function.
    void conditionRaised(const QString &, const QString &) override {}
};

// A backend device whose answers the test sets.
class TestBackendDevice : public Hardel::Ifaces::Device
{
    Q_OBJECT
public:
    // What makeInterfaceObject() hands back: an object implementing the generic contract, a bare
    // QObject that implements none, or a null pointer.
    enum Make { MakeGeneric, MakePlainObject, MakeNothing };

    explicit TestBackendDevice(const QString &udi)
        : m_udi(udi)
    {
    }
    QString udi() const override { return m_udi; }
    QString vendor() const override { return QStringLiteral("Test"); }
    QString product() const override { return QStringLiteral("Gadget"); }
    QString icon() const override { return QString(); }
    QStringList emblems() const override { return {}; }
    QString description() const override { return QStringLiteral("A test gadget"); }
    // Answers from `offered` alone, independently of `make`. A test can therefore offer a type it
    // does not make, or make one it does not offer.
    bool offersInterface(const DeviceInterface::Type &type) const override { return offered.contains(type); }
    // Every object made is a child of this device, so deleting the backend deletes whatever
    // capability objects are still alive.
    QObject *makeInterfaceObject(const DeviceInterface::Type &type) override
    {
        // Counted before the outcome is chosen, so refused requests count too. For a type not seen
        // before, operator[] inserts 0 and the first request leaves 1.
        ++calls[type];
        QObject *object = nullptr;
        // A type the test did not put into `make` counts as MakeNothing and yields null.
        switch (make.value(type, MakeNothing)) {
        case MakeGeneric:
            object = new TestGeneric(this);
            break;
        case MakePlainObject:
            object = new QObject(this);
            break;
        case MakeNothing:
            break;
        }
        // Null results are appended as well, so the list has one entry per request, and
        // made.first() belongs to the first request whatever its outcome.
        made.append(object);
        return object;
    }

    QList<DeviceInterface::Type> offered;
    QMap<DeviceInterface::Type, Make> make;
    QMap<DeviceInterface::Type, int> calls;
    // QPointer entries turn null when their object is deleted, which lets tests check for deletion
    // without touching a dangling pointer. The list itself dies with the backend, so an entry
    // needed later must be copied out first.
    QList<QPointer<QObject>> made;

private:
    QString m_udi;
};

// Records what the description lookups ask a catalogue for.
class RecordingTranslator : public QTranslator
{
public:
    struct Request {
        QByteArray context;
        QByteArray source;
        QByteArray disambiguation;
        int n;
    };
    // Mutable because QTranslator::translate() is const, yet has to record each call.
    mutable QList<Request> requests;

    // QCoreApplication::installTranslator() returns false for a translator that reports itself
    // empty, and the base class does so when no catalogue is loaded.
    bool isEmpty() const override { return false; }
    // The arguments are copied into byte arrays, so the recorded requests do not depend on how
    // long the caller's strings live. The angle brackets set a translated text apart from the
    // plain source text, which is what an untranslated lookup returns.
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        requests.append({context, source, disambiguation, n});
        return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
    }
};

// Each test that needs devices uses a UDI of its own, so records and cached interfaces of one test
// cannot answer for another. The rows of factoryRefusals() share a UDI, but each row attaches a
// fresh backend with empty counters.
class TestDeviceInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void typeNames_data();
    void typeNames();
    void stringToType_data();
    void stringToType();
    void descriptionsAreTranslated();
    void factoryCachesPerRecord();
    void factoryRefusals_data();
    void factoryRefusals();
    void backendReplacedOrDestroyed();
    void missingSignalIsSkipped();

private:
    // A handle on a record that carries a test backend device; the record owns the device.
    TestBackendDevice *attachTestDevice(const Device &device);
};

void TestDeviceInterface::initTestCase()
{
    // Has to precede the first use of Device: with this variable set, a simulated machine would
    // supply devices, and the empty listing checked below would not hold.
    qunsetenv("HARDEL_FAKEHW");
    loggedProblems.reset(new TestCommon::MessageCapture);
    QVERIFY(Device::allDevices().isEmpty());
}

// Runs after every test function and every data row, so a failure here names the row that caused
// the message.
void TestDeviceInterface::cleanup()
{
    // Pending deleteLater() calls are carried out first, so that a message from one of those
    // destructors is still charged to the test that caused it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList problems = loggedProblems->take();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The returned pointer is borrowed. It dangles once another backend, or null, is attached to the
// same record, so a test that goes on after that must watch it through a QPointer.
TestBackendDevice *TestDeviceInterface::attachTestDevice(const Device &device)
{
    auto *backend = new TestBackendDevice(device.udi());
    // The lookup by UDI reaches the record the given handle already refers to, which is why the
    // handle turns from invalid to valid without being assigned anew.
    DeviceManagerPrivate::instance()->recordForUdi(device.udi())->attachBackend(backend);
    return backend;
}

// The rows cover the values that have a key, the gaps at 11 and 13, and values outside the list.
// An empty name means the value has no key; an empty description means there is no text for it.
void TestDeviceInterface::typeNames_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    QTest::addRow("Unknown") << 0 << "Unknown" << "Unknown";
    QTest::addRow("GenericInterface") << 1 << "GenericInterface" << "Generic Interface";
    QTest::addRow("Processor") << 2 << "Processor" << "Processor";
    QTest::addRow("Block") << 3 << "Block" << "Block";
    QTest::addRow("StorageAccess") << 4 << "StorageAccess" << "Storage Access";
    QTest::addRow("StorageDrive") << 5 << "StorageDrive" << "Storage Drive";
    QTest::addRow("OpticalDrive") << 6 << "OpticalDrive" << "Optical Drive";
    QTest::addRow("StorageVolume") << 7 << "StorageVolume" << "Storage Volume";
    QTest::addRow("OpticalDisc") << 8 << "OpticalDisc" << "Optical Disc";
    QTest::addRow("Camera") << 9 << "Camera" << "Camera";
    QTest::addRow("PortableMediaPlayer") << 10 << "PortableMediaPlayer" << "Portable Media Player";
    QTest::addRow("gap 11") << 11 << QString() << QString();
    QTest::addRow("Battery") << 12 << "Battery" << "Battery";
    QTest::addRow("gap 13") << 13 << QString() << QString();
    QTest::addRow("NetworkShare") << 14 << "NetworkShare" << "Network Share";
    // NetworkShare is 14, but Last is 65535 and not one past it, so 15 must come out nameless.
    QTest::addRow("15 is not Last") << 15 << QString() << QString();
    QTest::addRow("20") << 20 << QString() << QString();
    // -1 is also what stringToType() returns when nothing matches; turning that result back into
    // text has to give an empty string.
    QTest::addRow("negative") << -1 << QString() << QString();
    // Last has a key, so it converts both ways, but it has no description to show to a user.
    QTest::addRow("Last") << 65535 << "Last" << QString();
}

void TestDeviceInterface::typeNames()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(QString, description);

    const auto type = DeviceInterface::Type(value);
    QCOMPARE(DeviceInterface::typeToString(type), name);
    QCOMPARE(DeviceInterface::typeDescription(type), description);
    // Rows without a key are left out of the way back: for 11 the name is empty, and an empty text
    // converts to -1, not to 11.
    if (!name.isEmpty()) {
        QCOMPARE(int(DeviceInterface::stringToType(name)), value);
    }
}

// A text matches only as a complete key, with case and blanks counting; whatever else is given
// yields -1. Unknown is an ordinary key with value 0, so 0 must not be read as a failed lookup.
void TestDeviceInterface::stringToType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::addRow("exact key") << "Battery" << 12;
    QTest::addRow("Unknown is a key") << "Unknown" << 0;
    QTest::addRow("Last") << "Last" << 65535;
    QTest::addRow("lower case") << "battery" << -1;
    QTest::addRow("blank before") << " Battery" << -1;
    QTest::addRow("blank after") << "Battery " << -1;
    QTest::addRow("empty") << QString() << -1;
    QTest::addRow("description text") << "Storage Drive" << -1;
    // QMetaEnum::keyToValue() by itself accepts a key qualified with its scope; this row demands
    // that the lookup refuses one.
    QTest::addRow("class-qualified key") << "Hardel::DeviceInterface::Battery" << -1;
    QTest::addRow("number") << "12" << -1;
    // As a C string this text would end at the NUL and read "Battery". The expected -1 therefore
    // requires that the full length takes part in the comparison, also in the next row, where
    // nothing follows the NUL.
    QTest::addRow("key, NUL, more text") << QStringLiteral("Battery") + QChar(0) + QStringLiteral("x") << -1;
    QTest::addRow("key followed by NUL") << QStringLiteral("Battery") + QChar(0) << -1;
}

void TestDeviceInterface::stringToType()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(int(DeviceInterface::stringToType(text)), value);
}

void TestDeviceInterface::descriptionsAreTranslated()
{
    // Lives on the stack. If a check below returns early, the QTranslator destructor takes it out
    // of the application again.
    RecordingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));

    QCOMPARE(DeviceInterface::typeDescription(DeviceInterface::OpticalDisc), QStringLiteral("<Optical Disc>"));
    // Exactly one lookup per description; this also makes the at(0) calls below valid.
    QCOMPARE(translator.requests.size(), 1);
    QCOMPARE(translator.requests.at(0).context, QByteArray("Hardel::DeviceInterface"));
    QCOMPARE(translator.requests.at(0).source, QByteArray("Optical Disc"));
    QCOMPARE(translator.requests.at(0).disambiguation, QByteArray("Optical Disc device type"));
    // -1 is the value QCoreApplication::translate() passes on when no plural count is given.
    QCOMPARE(translator.requests.at(0).n, -1);

    QCOMPARE(DeviceInterface::typeDescription(DeviceInterface::Unknown), QStringLiteral("<Unknown>"));
    QCOMPARE(translator.requests.last().disambiguation, QByteArray("Unknown device type"));

    // Values without a description make no translation call.
    translator.requests.clear();
    QVERIFY(DeviceInterface::typeDescription(DeviceInterface::Last).isEmpty());
    QVERIFY(DeviceInterface::typeDescription(DeviceInterface::Type(13)).isEmpty());
    QVERIFY(translator.requests.isEmpty());

    // The plain text has to return at once, which shows that the translated description was not
    // kept from the earlier call.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(DeviceInterface::typeDescription(DeviceInterface::OpticalDisc), QStringLiteral("Optical Disc"));
}

void TestDeviceInterface::factoryCachesPerRecord()
{
    const QString udi = QStringLiteral("/test/cached");
    Device first(udi);
    // A handle can be made for a UDI nobody knows. It stays invalid until its record gets a
    // backend.
    QVERIFY(!first.isValid());
    TestBackendDevice *backend = attachTestDevice(first);
    backend->offered = {DeviceInterface::GenericInterface};
    backend->make = {{DeviceInterface::GenericInterface, TestBackendDevice::MakeGeneric}};
    QVERIFY(first.isValid());
    QCOMPARE(first.description(), QStringLiteral("A test gadget"));
    QCOMPARE(first.displayName(), QStringLiteral("A test gadget"));

    Device second(udi);
    GenericInterface *iface = first.as<GenericInterface>();
    QVERIFY(iface);
    // The same pointer through another handle shows that the interface is cached with the record
    // and not in the handle.
    QCOMPARE(second.as<GenericInterface>(), iface);
    // The cast selects the const overload of as(), which has to use the same cache.
    QCOMPARE(static_cast<const Device &>(second).as<GenericInterface>(), iface);
    // Three requests through two handles have reached the backend once.
    QCOMPARE(backend->calls.value(DeviceInterface::GenericInterface), 1);

    // The getters reach the capability object through its contract.
    QCOMPARE(iface->property(QStringLiteral("abc")), QVariant(QStringLiteral("ABC")));
    QVERIFY(iface->propertyExists(QStringLiteral("k")));
    QCOMPARE(iface->allProperties().value(QStringLiteral("k")), QVariant(1));

    // Dropping every handle leaves the record to its cache; the interface stays usable.
    QPointer<GenericInterface> guard(iface);
    first = Device();
    second = Device();
    QVERIFY(guard);
    QCOMPARE(Device(udi).as<GenericInterface>(), iface);
    QCOMPARE(backend->calls.value(DeviceInterface::GenericInterface), 1);

    // Discarding the cache deletes the interface and its capability object; the record follows.
    QPointer<QObject> capability = backend->made.first();
    QPointer<DevicePrivate> record = DeviceManagerPrivate::instance()->recordForUdi(udi);
    record->attachBackend(nullptr);
    QVERIFY(!guard);
    QVERIFY(!capability);
    // The interface and the capability had to be gone already, without this pass. The record is
    // checked after pending deferred deletions have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!record);
}

void TestDeviceInterface::factoryRefusals_data()
{
    QTest::addColumn<DeviceInterface::Type>("type");
    QTest::addColumn<int>("make");
    QTest::addColumn<bool>("offered");

    QTest::addRow("Unknown has no row, even with an object") << DeviceInterface::Unknown << int(TestBackendDevice::MakeGeneric) << true;
    QTest::addRow("gap value has no row") << DeviceInterface::Type(11) << int(TestBackendDevice::MakeGeneric) << true;
    // Not offered, unlike the other rows, so isDeviceInterface() must answer false here while the
    // factory still asks the backend for an object.
    QTest::addRow("Last has no row") << DeviceInterface::Last << int(TestBackendDevice::MakeGeneric) << false;
    QTest::addRow("object without the identifier") << DeviceInterface::GenericInterface
                                                   << int(TestBackendDevice::MakePlainObject) << true;
    QTest::addRow("offered but not made") << DeviceInterface::GenericInterface << int(TestBackendDevice::MakeNothing) << true;
}

// Each row prepares one way for the factory to fail, checks that the failure leaves nothing
// behind, and then makes a valid interface on the same record.
void TestDeviceInterface::factoryRefusals()
{
    QFETCH(DeviceInterface::Type, type);
    QFETCH(int, make);
    QFETCH(bool, offered);

    Device device(QStringLiteral("/test/refusals"));
    TestBackendDevice *backend = attachTestDevice(device);
    if (offered) {
        backend->offered = {type};
    }
    backend->make = {{type, TestBackendDevice::Make(make)}};

    // The backend's answer is passed through as it is: Unknown counts as offered although no
    // interface can be made for it.
    QCOMPARE(device.isDeviceInterface(type), offered);
    QCOMPARE(device.asDeviceInterface(type), nullptr);
    // Nothing is cached: the next request asks the backend again.
    QCOMPARE(static_cast<const Device &>(device).asDeviceInterface(type), nullptr);
    // One call for each of the two requests above. The count also shows that the backend is asked
    // for types without a row in the factory.
    QCOMPARE(backend->calls.value(type), 2);
    // An object the factory did not wrap does not linger.
    for (const QPointer<QObject> &object : qAsConst(backend->made)) {
        QVERIFY(!object);
    }
    // A valid row still works afterwards on the same record.
    backend->offered.append(DeviceInterface::GenericInterface);
    // In the rows whose type is GenericInterface this overwrites the failing entry, for example
    // MakePlainObject, since QMap::insert() replaces an existing value.
    backend->make.insert(DeviceInterface::GenericInterface, TestBackendDevice::MakeGeneric);
    QVERIFY(device.as<GenericInterface>());
}

void TestDeviceInterface::backendReplacedOrDestroyed()
{
    const QString udi = QStringLiteral("/test/replaced");
    Device device(udi);
    TestBackendDevice *backend = attachTestDevice(device);
    // `offered` stays empty on purpose: making an interface does not depend on what
    // offersInterface() says.
    backend->make = {{DeviceInterface::GenericInterface, TestBackendDevice::MakeGeneric}};
    QPointer<GenericInterface> iface = device.as<GenericInterface>();
    QVERIFY(iface);

    // Attaching the object already held changes nothing.
    DeviceManagerPrivate::instance()->recordForUdi(udi)->attachBackend(backend);
    QVERIFY(device.isValid());
    QVERIFY(iface);
    QCOMPARE(device.vendor(), QStringLiteral("Test"));

    // A new backend object: the old one and every interface made from it go.
    QPointer<TestBackendDevice> oldBackend(backend);
    backend = attachTestDevice(device);
    backend->make = {{DeviceInterface::GenericInterface, TestBackendDevice::MakeGeneric}};
    QVERIFY(!oldBackend);
    QVERIFY(!iface);
    iface = device.as<GenericInterface>();
    QVERIFY(iface);
    // The new backend was asked itself, so the interface did not come from a cache filled by the
    // old one.
    QCOMPARE(backend->calls.value(DeviceInterface::GenericInterface), 1);

    // The backend object destroyed by someone else: the record notices and lets go.
    QPointer<QObject> capability = backend->made.first();
    delete backend;
    QVERIFY(!device.isValid());
    QVERIFY(!iface);
    QVERIFY(!capability);
    // With no backend left the request yields null and does not reach the deleted object.
    QCOMPARE(device.as<GenericInterface>(), nullptr);
    // The UDI belongs to the record, so the handle still knows it when no backend can answer.
    QCOMPARE(device.udi(), udi);
}

void TestDeviceInterface::missingSignalIsSkipped()
{
    Device device(QStringLiteral("/test/signals"));
    TestBackendDevice *backend = attachTestDevice(device);
    backend->make = {{DeviceInterface::GenericInterface, TestBackendDevice::MakeGeneric}};
    GenericInterface *iface = device.as<GenericInterface>();
    QVERIFY(iface);
    // Both spies listen on the frontend interface, while the emission below happens on the
    // capability object; a count of 1 therefore means the signal was relayed.
    QSignalSpy changes(iface, &GenericInterface::propertyChanged);
    QSignalSpy conditions(iface, &GenericInterface::conditionRaised);
    // Both signals exist on the frontend class, even though the capability can supply just one of
    // them.
    QVERIFY(changes.isValid() && conditions.isValid());

    auto *capability = qobject_cast<TestGeneric *>(backend->made.first().data());
    QVERIFY(capability);
    const QMap<QString, int> change{{QStringLiteral("k"), 0}};
    Q_EMIT capability->propertyChanged(change);
    QCOMPARE(changes.count(), 1);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    QCOMPARE((changes.at(0).at(0).value<QMap<QString, int>>()), change);
    QCOMPARE(conditions.count(), 0);
    // cleanup() checks that the missing signal made no warning.
}

QTEST_GUILESS_MAIN(TestDeviceInterface)
#include "tst_deviceinterface.moc"
