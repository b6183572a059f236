/*
 * Drives the simulated battery of the fake backend with devices loaded from a machine file and
 * compares it with tables of expected answers. One test merges the differences a row lists into a
 * full set of neutral answers and checks the result. Another performs one action on a battery,
 * then checks the notifications in order, the stored property with its type, and one reading. The
 * last covers a queued call by name. The tests share just the machine path, which has to be set
 * first; each test function builds its own manager, so a change made in one row does not reach the
 * next.
 */
#include <Hardel/Ifaces/battery.h>
#include <Hardel/private/fakebattery.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>

#include <QtTest/QtTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// Rows give the short device name; the tests put this prefix before it to get the UDI, so "half"
// becomes "/org/brunto/hardel/fakehw/half".
const QString Prefix = QStringLiteral("/org/brunto/hardel/fakehw/");

// Every reading of the contract, keyed by operation name, so a row can state what it expects.
QVariantMap readAll(const Ifaces::Battery *battery)
{
    // Enumerations go in as int, so a row can compare them without a registered meta-type and a
    // failure message can print them as numbers.
    return {
        {QStringLiteral("isPresent"), battery->isPresent()},
        {QStringLiteral("type"), int(battery->type())},
        {QStringLiteral("chargePercent"), battery->chargePercent()},
        {QStringLiteral("capacity"), battery->capacity()},
        {QStringLiteral("isRechargeable"), battery->isRechargeable()},
        {QStringLiteral("isPowerSupply"), battery->isPowerSupply()},
        {QStringLiteral("chargeState"), int(battery->chargeState())},
        {QStringLiteral("timeToEmpty"), battery->timeToEmpty()},
        {QStringLiteral("timeToFull"), battery->timeToFull()},
        {QStringLiteral("technology"), int(battery->technology())},
        {QStringLiteral("energy"), battery->energy()},
        {QStringLiteral("energyFull"), battery->energyFull()},
        {QStringLiteral("energyFullDesign"), battery->energyFullDesign()},
        {QStringLiteral("energyRate"), battery->energyRate()},
        {QStringLiteral("voltage"), battery->voltage()},
        {QStringLiteral("temperature"), battery->temperature()},
        {QStringLiteral("serial"), battery->serial()},
        {QStringLiteral("remainingTime"), battery->remainingTime()},
    };
}

// What a battery without any property answers: the neutral values of the conversions.
QVariantMap neutral()
{
    // The keys must match those of readAll(). readings() walks this map, so a reading added there
    // but not here would go unchecked, and a row naming it would be rejected.
    return {
        {QStringLiteral("isPresent"), false},
        {QStringLiteral("type"), int(Battery::UnknownBattery)},
        {QStringLiteral("chargePercent"), 0},
        {QStringLiteral("capacity"), 0},
        {QStringLiteral("isRechargeable"), false},
        {QStringLiteral("isPowerSupply"), false},
        {QStringLiteral("chargeState"), int(Battery::NoCharge)},
        {QStringLiteral("timeToEmpty"), qlonglong(0)},
        {QStringLiteral("timeToFull"), qlonglong(0)},
        {QStringLiteral("technology"), int(Battery::UnknownTechnology)},
        {QStringLiteral("energy"), 0.0},
        {QStringLiteral("energyFull"), 0.0},
        {QStringLiteral("energyFullDesign"), 0.0},
        {QStringLiteral("energyRate"), 0.0},
        {QStringLiteral("voltage"), 0.0},
        {QStringLiteral("temperature"), 0.0},
        {QStringLiteral("serial"), QString()},
        {QStringLiteral("remainingTime"), qlonglong(0)},
    };
}

// Turns plain literals into a string list, decoding them as UTF-8, so that the expected logs in
// changes_data() stay readable.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items) {
        list << QString::fromUtf8(item);
    }
    return list;
}

// Builds the map of differences for a row. The order of the items does not matter; if a name comes
// twice, the later value replaces the earlier one.
QVariantMap values(std::initializer_list<std::pair<const char *, QVariant>> items)
{
    QVariantMap map;
    for (const auto &item : items) {
        map.insert(QString::fromUtf8(item.first), item.second);
    }
    return map;
}

// Writes one change notification as a line of the log. QMap iterates in key order, so several
// changes in one signal give the same text whatever order they were made in. A map holding
// chargeState with code 1 becomes "propertyChanged chargeState=1".
QString changeText(const QMap<QString, int> &changes)
{
    QStringList parts;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        parts << it.key() + QLatin1Char('=') + QString::number(it.value());
    }
    return QStringLiteral("propertyChanged ") + parts.join(QLatin1Char(','));
}
}

// Qt Test runs the private slots in the order of declaration and calls each test once for every
// row of its _data() partner. initTestCase() comes before them all.
class TestFakeBattery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readings_data();
    void readings();
    void changes_data();
    void changes();
    void queuedInvocation();

private:
    QString m_machine;
};

// A failure here stops the whole run, so a wrong data path shows up as one clear error and not as
// a missing device in row after row.
void TestFakeBattery::initTestCase()
{
    // The path is joined at compile time, so HARDEL_TEST_DATA has to be a string literal.
    m_machine = QStringLiteral(HARDEL_TEST_DATA "/fakebattery.xml");
    QVERIFY(QFile::exists(m_machine));
}

void TestFakeBattery::readings_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QVariantMap>("expected"); // only what differs from neutral()

    // An empty map means that the device must answer exactly what neutral() lists.
    QTest::addRow("no properties at all") << "bare" << QVariantMap();
    QTest::addRow("primary, half charged")
        << "half" << values({{"type", int(Battery::PrimaryBattery)}, {"chargePercent", 50}});
    // The percentage is the level times 100 divided by the full level. With the full level absent,
    // zero or negative there is nothing sensible to divide by, and these three rows expect 0.
    QTest::addRow("full level absent") << "nofull" << QVariantMap();
    QTest::addRow("full level zero") << "zerofull" << QVariantMap();
    QTest::addRow("full level negative") << "negativefull" << QVariantMap();
    // Integer rounding is toward zero: a third gives 33, and the negative level below gives -51,
    // not -52. Results outside 0 to 100 are handed on as they are.
    QTest::addRow("quotient truncated") << "third" << values({{"chargePercent", 33}});
    QTest::addRow("above full is not clamped") << "overfull" << values({{"chargePercent", 150}});
    QTest::addRow("negative level truncates toward zero")
        << "negativelevel" << values({{"chargePercent", -51}});
    // The product has to be formed in a type wider than 32 bits. An int overflows here, although
    // the final quotient is just 100.
    QTest::addRow("level times 100 beyond 32 bits")
        << "hugelevels" << values({{"chargePercent", 100}});
    // Here the quotient itself does not fit the int that is returned, so the largest int is
    // expected in place of a wrapped value.
    QTest::addRow("quotient beyond int saturates")
        << "hugequotient" << values({{"chargePercent", std::numeric_limits<int>::max()}});
    // Words for the type and the state are matched with their letter case, and technology is read
    // as a number. What does not match falls back to the neutral value without an error.
    QTest::addRow("words in the wrong case, technology as a word") << "capitalword" << QVariantMap();
    QTest::addRow("no word for phone; noCharge reads as NoCharge") << "phone" << QVariantMap();
    QTest::addRow("keyboard_mouse, fully charged, technology as a number")
        << "keyboardmouse"
        << values({{"type", int(Battery::KeyboardMouseBattery)},
                   {"chargeState", int(Battery::FullyCharged)},
                   {"technology", int(Battery::LithiumIon)}});
    // Covers conversions that the short rows leave out. 6000000000 is more than 32 bits can hold,
    // so timeToFull has to stay 64 bits wide all the way. A negative rate and a remaining time of
    // -1 come through unchanged.
    QTest::addRow("every key set")
        << "laptop"
        << values({{"isPresent", true},
                   {"type", int(Battery::TabletBattery)},
                   {"chargePercent", 25},
                   {"capacity", 87},
                   {"isRechargeable", true},
                   {"isPowerSupply", false},
                   {"chargeState", int(Battery::Discharging)},
                   {"timeToEmpty", qlonglong(5400)},
                   {"timeToFull", qlonglong(6000000000LL)},
                   {"technology", int(Battery::LeadAcid)},
                   {"energy", 21.5},
                   {"energyFull", 43.25},
                   {"energyFullDesign", 50.0},
                   {"energyRate", -3.5},
                   {"voltage", 11.1},
                   {"temperature", 30.5},
                   {"serial", QStringLiteral("SN-0042")},
                   {"remainingTime", qlonglong(-1)}});
}

// Checks the complete set of readings in each row and not just the ones it lists, so a property
// that leaks into an unrelated reading is noticed too.
void TestFakeBattery::readings()
{
    QFETCH(QString, device);
    QFETCH(QVariantMap, expected);

    FakeManager manager(nullptr, m_machine);
    FakeDevice *fake = manager.loadedDevice(Prefix + device);
    // A failed QVERIFY returns from the function, so a device missing from the file ends the row
    // before the pointer is used.
    QVERIFY(fake);
    QObject *object = fake->makeInterfaceObject(DeviceInterface::Battery);
    QVERIFY(object);
    // The cast to the contract succeeds only if the object's class declares that interface to the
    // meta-object system, so this also tests the declaration.
    auto *battery = qobject_cast<Ifaces::Battery *>(object);
    QVERIFY(battery);

    QVariantMap want = neutral();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A misspelt reading name in a row fails here under its own name; otherwise insert() would
        // quietly add it as a new expectation.
        QVERIFY2(want.contains(it.key()), qPrintable(it.key()));
        want.insert(it.key(), it.value());
    }
    const QVariantMap got = readAll(battery);
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
        QVERIFY2(got.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: got %2, expected %3")
                                .arg(it.key(), got.value(it.key()).toString(), it.value().toString())));
    }
}


// A row describes one action and its whole outcome. In the log, the number after a property is the
// kind of change, 1 for a key that was added and 0 for one that was modified; the number in a
// battery signal is the announced value.
void TestFakeBattery::changes_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QStringList>("log");          // every notification, in order; @ is the UDI
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");          // the property afterwards, with its type
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QVariant>("readBack");

    // The bare device has no chargeState yet, so the first line carries 1. The later rows set a
    // key that exists and expect 0. The property notification comes before the battery signal.
    QTest::addRow("charging, key added")
        << "bare" << false << "setChargeState" << int(Battery::Charging)
        << texts({"propertyChanged chargeState=1", "chargeStateChanged 1 @"})
        << "chargeState" << QVariant(QStringLiteral("charging")) << "chargeState"
        << QVariant(int(Battery::Charging));
    QTest::addRow("no charge written as its word")
        << "keyboardmouse" << false << "setChargeState" << int(Battery::NoCharge)
        << texts({"propertyChanged chargeState=0", "chargeStateChanged 0 @"})
        << "chargeState" << QVariant(QStringLiteral("noCharge")) << "chargeState"
        << QVariant(int(Battery::NoCharge));
    QTest::addRow("fully charged")
        << "laptop" << false << "setChargeState" << int(Battery::FullyCharged)
        << texts({"propertyChanged chargeState=0", "chargeStateChanged 3 @"})
        << "chargeState" << QVariant(QStringLiteral("fullyCharged")) << "chargeState"
        << QVariant(int(Battery::FullyCharged));
    // The signal carries the raw argument 7, while the property gets a null string. Reading it
    // back finds no word and gives NoCharge, so announced and read values differ here.
    QTest::addRow("state without a word stores a null string, announced unchanged")
        << "laptop" << false << "setChargeState" << 7
        << texts({"propertyChanged chargeState=0", "chargeStateChanged 7 @"})
        << "chargeState" << QVariant(QString()) << "chargeState" << QVariant(int(Battery::NoCharge));
    // The percentage is worked out again from the new level: the laptop's full level is 80, so 60
    // * 100 / 80 gives 75. The battery signal carries this percentage and not the level.
    QTest::addRow("level stored as int, percentage announced")
        << "laptop" << false << "setChargeLevel" << 60
        << texts({"propertyChanged currentLevel=0", "chargePercentChanged 75 @"})
        << "currentLevel" << QVariant(60) << "chargePercent" << QVariant(75);
    QTest::addRow("level on a battery without full level")
        << "nofull" << false << "setChargeLevel" << 60
        << texts({"propertyChanged currentLevel=0", "chargePercentChanged 0 @"})
        << "currentLevel" << QVariant(60) << "chargePercent" << QVariant(0);
    // The write is refused, so no property change is logged and the text "40" from the file stays.
    // The percentage is computed from the property after the attempt, hence 50 and not the 25 that
    // a level of 20 would give.
    QTest::addRow("broken device keeps the level, still announces the old percentage")
        << "half" << true << "setChargeLevel" << 20
        << texts({"chargePercentChanged 50 @"})
        << "currentLevel" << QVariant(QStringLiteral("40")) << "chargePercent" << QVariant(50);
    // Unlike the percentage above, the state is announced from the argument, so listeners hear of
    // Charging while the reading remains Discharging.
    QTest::addRow("broken device keeps the state, still announces the new one")
        << "laptop" << true << "setChargeState" << int(Battery::Charging)
        << texts({"chargeStateChanged 1 @"})
        << "chargeState" << QVariant(QStringLiteral("discharging")) << "chargeState"
        << QVariant(int(Battery::Discharging));
    // The key is set directly on the device, past the battery's setters. The int 1 reads back as
    // true, yet presentStateChanged is not expected.
    QTest::addRow("other keys announce no battery signal")
        << "half" << false << "setProperty" << 1
        << texts({"propertyChanged isPresent=1"})
        << "isPresent" << QVariant(1) << "isPresent" << QVariant(true);
}

void TestFakeBattery::changes()
{
    QFETCH(QString, device);
    QFETCH(bool, broken);
    QFETCH(QString, action);
    QFETCH(int, argument);
    QFETCH(QStringList, log);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, reading);
    QFETCH(QVariant, readBack);

    const QString udi = Prefix + device;
    FakeManager manager(nullptr, m_machine);
    FakeDevice *fake = manager.loadedDevice(udi);
    QVERIFY(fake);
    QObject *object = fake->makeInterfaceObject(DeviceInterface::Battery);
    auto *battery = qobject_cast<FakeBattery *>(object);
    QVERIFY(battery);
    // The flag is set before anything listens, so the log holds nothing but the results of the
    // action.
    fake->setBroken(broken);

    // Declared before the listener on purpose: locals are destroyed in reverse order, so the
    // connections are gone before the list that their lambdas refer to.
    QStringList seen;
    QObject listening; // the connections end with the test function
    connect(fake, &FakeDevice::propertyChanged, &listening,
            [&seen](const QMap<QString, int> &changes) { seen << changeText(changes); });
    // Makes a slot that writes a battery signal as "name value udi". The inner lambda is generic
    // because the signals carry an enumeration, an int or other values that QString::number()
    // accepts. The UDI of the tested device becomes "@"; a different one is written in full and
    // fails the comparison.
    const auto record = [&seen, udi](const char *name) {
        return [&seen, udi, name](auto value, const QString &signalUdi) {
            seen << QStringLiteral("%1 %2 %3")
                        .arg(QLatin1String(name), QString::number(value),
                             signalUdi == udi ? QStringLiteral("@") : signalUdi);
        };
    };
    connect(battery, &FakeBattery::chargeStateChanged, &listening, record("chargeStateChanged"));
    connect(battery, &FakeBattery::chargePercentChanged, &listening, record("chargePercentChanged"));
    connect(battery, &FakeBattery::presentStateChanged, &listening, record("presentStateChanged"));

    // The setters are reached by name, the way test drivers and scripts call them.
    if (action == QLatin1String("setChargeState")) {
        // The argument type is compared by its text, so it has to be spelled with its full scope
        // as the meta-object knows it. A name or type that does not match makes invokeMethod()
        // return false.
        QVERIFY(QMetaObject::invokeMethod(battery, "setChargeState",
                                          Q_ARG(Hardel::Battery::ChargeState,
                                                Hardel::Battery::ChargeState(argument))));
    } else if (action == QLatin1String("setChargeLevel")) {
        QVERIFY(QMetaObject::invokeMethod(battery, "setChargeLevel", Q_ARG(int, argument)));
    } else {
        QVERIFY(fake->setProperty(key, QVariant(argument)));
    }

    // Sender and receiver live in the same thread, so the slots have run by the time the setter
    // returns and the log is complete without an event loop.
    QCOMPARE(seen, log);
    const QVariant value = fake->property(key);
    // Comparing the values is not enough: QVariant may convert between types first, and a null
    // string equals an empty one. Type and null state are therefore checked on their own.
    QCOMPARE(value.userType(), stored.userType());
    QCOMPARE(value, stored);
    QCOMPARE(value.isNull(), stored.isNull());
    QCOMPARE(readAll(battery).value(reading), readBack);
}

// The half device has no charge state in its readings, so Discharging is a real change.
void TestFakeBattery::queuedInvocation()
{
    // A queued call by name needs the enumeration known to the meta-type system by its name.
    FakeManager manager(nullptr, m_machine);
    FakeDevice *fake = manager.loadedDevice(Prefix + QStringLiteral("half"));
    QVERIFY(fake);
    auto *battery = qobject_cast<FakeBattery *>(fake->makeInterfaceObject(DeviceInterface::Battery));
    QVERIFY(battery);
    QSignalSpy spy(battery, &FakeBattery::chargeStateChanged);
    QVERIFY(spy.isValid());

    QVERIFY(QMetaObject::invokeMethod(battery, "setChargeState", Qt::QueuedConnection,
                                      Q_ARG(Hardel::Battery::ChargeState, Hardel::Battery::Discharging)));
    // A queued call just posts an event; nothing may have happened yet.
    QCOMPARE(spy.count(), 0);
    // Delivers the pending calls for this object alone, at a known moment, so no event loop or
    // waiting is needed.
    QCoreApplication::sendPostedEvents(battery, QEvent::MetaCall);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), int(Battery::Discharging));
    QCOMPARE(battery->chargeState(), Battery::Discharging);
}

// Runs with a QCoreApplication, so no display is required. The include below it is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestFakeBattery)
#include "tst_fakebattery.moc"
