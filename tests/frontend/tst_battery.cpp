/*
 * Runs the Battery interface against a simulated machine described by battery.xml. The data-driven
 * tests check the declared properties through the meta-object, then follow changes from the
 * backend object or the simulated device up to the signals of Battery and GenericInterface. BAT0
 * serves for reading and for signals raised by name, while the mouse takes the changes that alter
 * state. initTestCase() has to choose the simulated machine before anything touches the frontend,
 * and after each test function cleanup() fails the test if a message was captured. The machine
 * lives as long as the run, so what one row changes is there for the next.
 */
#include "interfacetesthelpers.h"
#include "messagecapture.h"

#include <Hardel/Battery>
#include <Hardel/Device>
#include <Hardel/GenericInterface>
#include <Hardel/private/fakebattery.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/SimulatedMachine>

#include <QtTest/QtTest>

using namespace Hardel;
using Hardel::Backends::Fake::FakeBattery;
using Hardel::Backends::Fake::FakeManager;

namespace
{
// The tests set nothing on this device, so the values that properties_data() expects of it hold
// whatever ran before. Tests that set or remove something use the mouse below.
const QString Bat0 = QStringLiteral("/org/brunto/hardel/fakehw/acpi/BAT0");
const QString Mouse = QStringLiteral("/org/brunto/hardel/fakehw/usb/mouse");

// Turns a change map into one comparable line. QMap iterates in key order, so the text does not
// depend on insertion order: a map of currentLevel to 0 and name to 2 gives "propertyChanged
// currentLevel=0,name=2".
QString changeText(const QMap<QString, int> &changes)
{
    QStringList parts;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        parts << it.key() + QLatin1Char('=') + QString::number(it.value());
    }
    return QStringLiteral("propertyChanged ") + parts.join(QLatin1Char(','));
}

// The SimulatedMachine is a temporary that ends with the statement. Callers go on using the
// manager, which belongs to this thread's registry and not to that object.
FakeManager *fakeManager()
{
    return SimulatedMachine().manager();
}

// Lets a data row write its expected log as a braced list of literals, which are read as UTF-8. An
// empty log is written as QStringList() instead.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items) {
        list << QString::fromUtf8(item);
    }
    return list;
}
}

class TestBattery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void properties_data();
    void properties();
    void settersReachListeners_data();
    void settersReachListeners();
    void oneArgumentChargeStateChanged();
    void backendSignalsForwarded_data();
    void backendSignalsForwarded();
    void deviceChangesReachGenericInterface_data();
    void deviceChangesReachGenericInterface();

private:
    // Null until initTestCase() fills it, then kept for the whole run, so that cleanup() can ask
    // it after each row.
    QScopedPointer<TestCommon::MessageCapture> m_warnings;
};

void TestBattery::initTestCase()
{
    m_warnings.reset(new TestCommon::MessageCapture); // after QtTest's own handler, so it sees every message
    // Before the first frontend call, which makes this thread's registry.
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/battery.xml"));
    // The first frontend call, so the registry is made here and reads the variable set above. A
    // failure in initTestCase() makes QtTest skip the remaining tests, which could not work
    // without the simulated machine.
    QVERIFY(fakeManager());
    QVERIFY(Device(Bat0).as<Battery>());
}

// QtTest calls this after each data row as well as after each plain test, so an unexpected message
// is charged to the row that caused it.
void TestBattery::cleanup()
{
    QCOMPARE(m_warnings->take(), QStringList());
}

void TestBattery::properties_data()
{
    // Counted from the first property that Battery itself declares, so inherited properties do not
    // shift the numbers.
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value"); // read from BAT0, which has every key set
    QTest::addColumn<bool>("constant");
    QTest::addColumn<QByteArray>("notify");

    // Rows in meta-object order.
    int position = 0;
    // Numbers the rows as they are added: "present" gets 0, "type" gets 1 and "remainingTime", the
    // last, gets 20. A new property therefore needs its row at the place of its declaration, and
    // the count of 21 in properties() needs raising. The tag goes through "%s" because addRow()
    // takes a format string. Returning the QTestData lets the caller stream the other columns.
    const auto row = [&position](const char *tag) -> QTestData & {
        return QTest::addRow("%s", tag) << position++;
    };
    row("present") << QByteArray("present") << QVariant(true) << false
        << QByteArray("presentStateChanged(bool,QString)");
    // An empty signature stands for a property without a notify signal, as with the other constant
    // ones. Enumeration values are written as ints, the form in which properties() compares them.
    row("type") << QByteArray("type") << QVariant(int(Battery::PrimaryBattery)) << true
        << QByteArray();
    row("chargePercent") << QByteArray("chargePercent") << QVariant(50) << false
        << QByteArray("chargePercentChanged(int,QString)");
    row("capacity") << QByteArray("capacity") << QVariant(92) << false
        << QByteArray("capacityChanged(int,QString)");
    row("rechargeable") << QByteArray("rechargeable") << QVariant(true) << true
        << QByteArray();
    row("powerSupply") << QByteArray("powerSupply") << QVariant(true) << false
        << QByteArray("powerSupplyStateChanged(bool,QString)");
    row("chargeState") << QByteArray("chargeState") << QVariant(int(Battery::Charging))
        << false << QByteArray("chargeStateChanged(int,QString)");
    row("timeToEmpty") << QByteArray("timeToEmpty") << QVariant(qlonglong(11)) << false
        << QByteArray("timeToEmptyChanged(qlonglong,QString)");
    row("timeToFull") << QByteArray("timeToFull") << QVariant(qlonglong(12)) << false
        << QByteArray("timeToFullChanged(qlonglong,QString)");
    row("energy") << QByteArray("energy") << QVariant(1.5) << false
        << QByteArray("energyChanged(double,QString)");
    row("energyFull") << QByteArray("energyFull") << QVariant(2.5) << false
        << QByteArray("energyFullChanged(double,QString)");
    row("energyFullDesign") << QByteArray("energyFullDesign") << QVariant(3.5) << false
        << QByteArray("energyFullDesignChanged(double,QString)");
    row("energyRate") << QByteArray("energyRate") << QVariant(-4.5) << false
        << QByteArray("energyRateChanged(double,QString)");
    row("voltage") << QByteArray("voltage") << QVariant(5.5) << false
        << QByteArray("voltageChanged(double,QString)");
    row("temperature") << QByteArray("temperature") << QVariant(6.5) << false
        << QByteArray("temperatureChanged(double,QString)");
    row("technology") << QByteArray("technology") << QVariant(int(Battery::LithiumPolymer))
        << true << QByteArray();
    // This row and the next two are neither constant nor announced by a signal. They expect false
    // and empty strings although the device has these keys set as well.
    row("recalled, whatever the device says") << QByteArray("recalled") << QVariant(false)
        << false << QByteArray();
    row("recallVendor, whatever the device says")
        << QByteArray("recallVendor") << QVariant(QString()) << false << QByteArray();
    row("recallUrl, whatever the device says")
        << QByteArray("recallUrl") << QVariant(QString()) << false << QByteArray();
    row("serial") << QByteArray("serial") << QVariant(QStringLiteral("BAT0-1234")) << true
        << QByteArray();
    row("remainingTime") << QByteArray("remainingTime") << QVariant(qlonglong(13)) << false
        << QByteArray("remainingTimeChanged(qlonglong,QString)");
}

void TestBattery::properties()
{
    QFETCH(int, position);
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    QFETCH(bool, constant);
    QFETCH(QByteArray, notify);

    Device device(Bat0);
    Battery *battery = device.as<Battery>();
    QVERIFY(battery);
    QVERIFY(battery->isValid());

    const QMetaObject *meta = battery->metaObject();
    // The difference leaves out what the base classes declare. It catches a property added to
    // Battery without a row here, which the row-by-row checks could not notice.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 21);
    const int index = meta->indexOfProperty(name.constData());
    // indexOfProperty() also searches the base classes. An index below the offset would mean that
    // the name was found there, or not at all, since a missing name gives -1.
    QVERIFY(index >= meta->propertyOffset());
    QCOMPARE(index - meta->propertyOffset(), position);
    const QMetaProperty property = meta->property(index);
    QVERIFY(property.isReadable());
    QVERIFY(!property.isWritable());
    QCOMPARE(property.isConstant(), constant);
    QCOMPARE(property.hasNotifySignal(), !notify.isEmpty());
    if (!notify.isEmpty()) {
        QCOMPARE(property.notifySignal().methodSignature(), notify);
    }

    // Reads by name through the meta-object, so the property's declared getter is tested and not
    // just the C++ method.
    const QVariant read = battery->property(name.constData());
    QVERIFY(read.isValid());
    if (property.isEnumType()) {
        // Of the enumeration's own type, not a bare int.
        QCOMPARE(QMetaType::typeName(read.userType()),
                 QByteArray(QByteArray("Hardel::Battery::") + property.enumerator().name()).constData());
    }
    QCOMPARE(plainValue(read), value);
}

void TestBattery::settersReachListeners_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QStringList>("log"); // both listeners, in order; @ is the device's UDI
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // The argument and the announced number differ on purpose of the check: level 20 comes out as
    // 25 percent, so a raw level passed on by mistake would not match. The generic signal names
    // the changed key, currentLevel, with code 0 for a modified one.
    QTest::addRow("charge level, announced as a percentage")
        << QByteArray("setChargeLevel") << 20
        << texts({"propertyChanged currentLevel=0", "chargePercentChanged 25 @"})
        << QByteArray("chargePercent") << QVariant(25);
    // The 1 in the expected text is Battery::Charging as the int that the signal carries.
    QTest::addRow("charge state, announced as an int")
        << QByteArray("setChargeState") << int(Battery::Charging)
        << texts({"propertyChanged chargeState=0", "chargeStateChanged 1 @"})
        << QByteArray("chargeState") << QVariant(int(Battery::Charging));
}

void TestBattery::settersReachListeners()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, argument);
    QFETCH(QStringList, log);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    Device device(Mouse);
    Battery *battery = device.as<Battery>();
    GenericInterface *generic = device.as<GenericInterface>();
    QVERIFY(battery);
    QVERIFY(generic);
    // The slots are called on the backend's own object. Whatever the listeners below see has
    // therefore travelled from the backend to the two frontend interfaces.
    FakeBattery *backend = capabilityObject<FakeBattery>(Mouse);
    QVERIFY(backend);

    // Both listeners write to this one list, so the comparison at the end also fixes the order in
    // which the two signals arrive.
    QStringList seen;
    // Declared after the list, so it is destroyed first and cuts the connections while the list
    // that the lambdas refer to still exists.
    QObject listening; // the connections end with the test function
    connect(generic, &GenericInterface::propertyChanged, &listening,
            [&seen](const QMap<QString, int> &changes) { seen << changeText(changes); });
    // Builds one listener for each typed signal. The name is captured as a pointer, which is
    // enough because the callers pass string literals; the list is captured by reference.
    const auto record = [&seen](const char *name) {
        return [&seen, name](int value, const QString &udi) {
            // The mouse's own UDI is shortened to "@". Any other UDI is written out in full and so
            // makes the comparison with the expected log fail.
            seen << QStringLiteral("%1 %2 %3").arg(QLatin1String(name), QString::number(value),
                                                   udi == Mouse ? QStringLiteral("@") : udi);
        };
    };
    connect(battery, &Battery::chargePercentChanged, &listening, record("chargePercentChanged"));
    connect(battery, &Battery::chargeStateChanged, &listening, record("chargeStateChanged"));

    // invokeMethod() finds the slot by the type names of its arguments. The charge state has to be
    // passed under its qualified enumeration name, as a plain int would not match that slot.
    if (slot == "setChargeState") {
        QVERIFY(QMetaObject::invokeMethod(backend, slot.constData(),
                                          Q_ARG(Hardel::Battery::ChargeState,
                                                Hardel::Battery::ChargeState(argument))));
    } else {
        QVERIFY(QMetaObject::invokeMethod(backend, slot.constData(), Q_ARG(int, argument)));
    }

    // No event loop runs in between: calls and signals within one thread are direct here, so the
    // log is complete when invokeMethod() returns.
    QCOMPARE(seen, log);
    // Asks for the value again after the signal, so that the announcement and the stored state
    // cannot drift apart.
    QCOMPARE(plainValue(battery->property(property.constData())), value);
}

void TestBattery::oneArgumentChargeStateChanged()
{
    Device device(Bat0);
    Battery *battery = device.as<Battery>();
    QVERIFY(battery);

    const QMetaObject *meta = battery->metaObject();
    const int full = meta->indexOfSignal("chargeStateChanged(int,QString)");
    QVERIFY(full >= 0);
    // A signal with a default argument gets a second entry in the meta-object, without that
    // argument and directly behind the full one. Connections made by the text
    // "chargeStateChanged(int)" depend on this entry.
    QCOMPARE(meta->indexOfSignal("chargeStateChanged(int)"), full + 1);

    QSignalSpy spy(battery, &Battery::chargeStateChanged);
    QVERIFY(spy.isValid());
    // Raises the short form by name. The spy listens to the full signal, so it must see a single
    // emission whose second argument is the default, an empty string.
    QVERIFY(QMetaObject::invokeMethod(battery, "chargeStateChanged", Q_ARG(int, int(Battery::FullyCharged))));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), int(Battery::FullyCharged));
    QCOMPARE(spy.at(0).at(1).toString(), QString());
}

void TestBattery::backendSignalsForwarded_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QVariantList>("arguments");

    // Each notify signal named in properties_data() has a row here. Values such as -7 percent are
    // outside the usual range, so a frontend that clamped or recomputed them would be noticed.
    const QVariant udi(Bat0);
    QTest::addRow("presentStateChanged") << QByteArray("presentStateChanged(bool,QString)")
                                         << QVariantList{false, udi};
    QTest::addRow("chargePercentChanged") << QByteArray("chargePercentChanged(int,QString)")
                                          << QVariantList{-7, udi};
    QTest::addRow("capacityChanged") << QByteArray("capacityChanged(int,QString)")
                                     << QVariantList{81, udi};
    QTest::addRow("powerSupplyStateChanged") << QByteArray("powerSupplyStateChanged(bool,QString)")
                                             << QVariantList{true, udi};
    QTest::addRow("chargeStateChanged, a value without a key")
        << QByteArray("chargeStateChanged(int,QString)") << QVariantList{9, udi};
    // 6000000000 does not fit into 32 bits, so the row fails if the value passes through an int on
    // its way.
    QTest::addRow("timeToEmptyChanged") << QByteArray("timeToEmptyChanged(qlonglong,QString)")
                                        << QVariantList{qlonglong(6000000000LL), udi};
    QTest::addRow("timeToFullChanged") << QByteArray("timeToFullChanged(qlonglong,QString)")
                                       << QVariantList{qlonglong(-2), udi};
    QTest::addRow("energyChanged") << QByteArray("energyChanged(double,QString)")
                                   << QVariantList{10.25, udi};
    QTest::addRow("energyFullChanged") << QByteArray("energyFullChanged(double,QString)")
                                       << QVariantList{20.25, udi};
    QTest::addRow("energyFullDesignChanged") << QByteArray("energyFullDesignChanged(double,QString)")
                                             << QVariantList{30.25, udi};
    QTest::addRow("energyRateChanged") << QByteArray("energyRateChanged(double,QString)")
                                       << QVariantList{-3.5, udi};
    QTest::addRow("voltageChanged") << QByteArray("voltageChanged(double,QString)")
                                    << QVariantList{12.5, udi};
    QTest::addRow("temperatureChanged") << QByteArray("temperatureChanged(double,QString)")
                                        << QVariantList{-10.5, udi};
    QTest::addRow("remainingTimeChanged") << QByteArray("remainingTimeChanged(qlonglong,QString)")
                                          << QVariantList{qlonglong(-1), udi};
    // The frontend must hand on the UDI it received and not put its own device's in its place.
    QTest::addRow("another UDI passes unchanged") << QByteArray("energyRateChanged(double,QString)")
                                                  << QVariantList{1.0, QStringLiteral("elsewhere")};
}

void TestBattery::backendSignalsForwarded()
{
    QFETCH(QByteArray, signature);
    QFETCH(QVariantList, arguments);

    Device device(Bat0);
    Battery *battery = device.as<Battery>();
    QVERIFY(battery);
    FakeBattery *backend = capabilityObject<FakeBattery>(Bat0);
    QVERIFY(backend);

    // The character 2 is what Qt's SIGNAL() macro puts before a signature. The string form of
    // QSignalSpy needs it to recognise a signal.
    QSignalSpy spy(battery, QByteArray('2' + signature).constData());
    QVERIFY(spy.isValid());

    // The simulated battery emits only two of its signals itself; raise any of them by name.
    const int index = backend->metaObject()->indexOfSignal(signature.constData());
    QVERIFY(index >= 0);
    const QMetaMethod method = backend->metaObject()->method(index);
    QCOMPARE(method.parameterCount(), arguments.size());
    // Room for the value and the UDI, the two parameters that each signature in the rows has. The
    // arguments point straight into the variants, so a row must store the exact type of the
    // signature: qlonglong(-1) and not -1 for a qlonglong.
    QGenericArgument args[2];
    for (int i = 0; i < arguments.size(); ++i) {
        args[i] = QGenericArgument(arguments.at(i).typeName(), arguments.at(i).constData());
    }
    QVERIFY(method.invoke(backend, Qt::DirectConnection, args[0], args[1]));

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), arguments);
}

void TestBattery::deviceChangesReachGenericInterface_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("log");

    // The first four rows build on each other and must stay in this order. The key is absent at
    // first, so setting it reports 1 for added; setting the same value again still reports 0 for
    // modified; removing it reports 2, and removing it once more reports nothing. Run alone, the
    // second row would see 1 instead of 0.
    QTest::addRow("key added") << "set health" << texts({"propertyChanged health=1"});
    QTest::addRow("key modified, same value") << "set health" << texts({"propertyChanged health=0"});
    QTest::addRow("key removed") << "remove health" << texts({"propertyChanged health=2"});
    QTest::addRow("absent key removed: nothing") << "remove health" << QStringList();
    QTest::addRow("condition") << "raise" << texts({"conditionRaised overheated|above 60 degrees"});
}

void TestBattery::deviceChangesReachGenericInterface()
{
    QFETCH(QString, action);
    QFETCH(QStringList, log);

    Device device(Mouse);
    GenericInterface *generic = device.as<GenericInterface>();
    QVERIFY(generic);
    // The manager's own copy of the device: the change must travel through the shared state.
    Backends::Fake::FakeDevice *simulated = fakeManager()->loadedDevice(Mouse);
    QVERIFY(simulated);

    QStringList seen;
    QObject listening; // the connections end with the test function
    connect(generic, &GenericInterface::propertyChanged, &listening,
            [&seen](const QMap<QString, int> &changes) { seen << changeText(changes); });
    connect(generic, &GenericInterface::conditionRaised, &listening,
            [&seen](const QString &condition, const QString &reason) {
                seen << QStringLiteral("conditionRaised ") + condition + QLatin1Char('|') + reason;
            });

    if (action == QLatin1String("set health")) {
        QVERIFY(simulated->setProperty(QStringLiteral("health"), QStringLiteral("good")));
    } else if (action == QLatin1String("remove health")) {
        // The result must say whether there was a key to remove. The expected log tells the two
        // cases apart: it is empty only in the row where the key is already gone.
        QCOMPARE(simulated->removeProperty(QStringLiteral("health")), !log.isEmpty());
    } else {
        simulated->raiseCondition(QStringLiteral("overheated"), QStringLiteral("above 60 degrees"));
    }
    QCOMPARE(seen, log);
}

// The GUI-less main makes a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestBattery)
#include "tst_battery.moc"
