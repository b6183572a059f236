/*
 * Runs UPowerClient against a mock UPower service on a private system bus, so that each test
 * decides which devices exist and what they report. The bus starts once for the whole class, while
 * a fresh mock with one battery and one line power supply starts before every test and stops after
 * it. A test builds its own client on the system bus, waits for its ready signal, then changes the
 * mock over the separate control connection and watches the client's signals and cached values
 * follow.
 */
#include "../../common/privatesystembus.h"
#include "../../common/upowermock.h"

#include <Hardel/private/upowerclient.h>

#include <QtCore/QProcess>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtTest/QtTest>

using Hardel::Backends::Linux::UPowerBattery;
using Hardel::Backends::Linux::UPowerClient;

namespace
{
const QString upower = QStringLiteral("org.freedesktop.UPower");
const QString devices = UPowerMock::devicePrefix;

// The C++ type of each value matters, because it decides the D-Bus type sent: 2u travels as an
// unsigned 32-bit integer, qlonglong as a signed 64-bit one. Percentage and state are parameters
// because the tests vary them; the rest is fixed, and initialReading compares against these same
// numbers.
QVariantMap batteryProperties(const QString &nativePath, double percentage, uint state)
{
    return {
        {QStringLiteral("NativePath"), nativePath},
        {QStringLiteral("Type"), 2u},
        {QStringLiteral("PowerSupply"), true},
        {QStringLiteral("IsPresent"), true},
        {QStringLiteral("IsRechargeable"), true},
        {QStringLiteral("Percentage"), percentage},
        {QStringLiteral("Capacity"), 87.4},
        {QStringLiteral("State"), state},
        {QStringLiteral("TimeToEmpty"), qlonglong(5400)},
        {QStringLiteral("TimeToFull"), qlonglong(0)},
        {QStringLiteral("Energy"), 30.5},
        {QStringLiteral("EnergyFull"), 48.0},
        {QStringLiteral("EnergyFullDesign"), 55.0},
        {QStringLiteral("EnergyRate"), 9.25},
        {QStringLiteral("Voltage"), 11.9},
        {QStringLiteral("Temperature"), 31.5},
        {QStringLiteral("Technology"), 1u},
        {QStringLiteral("Serial"), QStringLiteral("SN-0042")},
    };
}
}

class TestUPowerClient : public QObject
{
    Q_OBJECT

private:
    PrivateSystemBus m_bus;
    QProcess *m_mock = nullptr;

    // A failed check marks the running test as failed but returns only from this helper, so the
    // caller carries on with its next line.
    void call(const QString &method, const QVariantList &arguments)
    {
        const QDBusMessage reply = UPowerMock::call(m_bus.control(), method, arguments);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }
    void addDevice(const QString &name, const QVariantMap &properties)
    {
        const QString error = UPowerMock::addDevice(m_bus.control(), name, properties);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // Devices are added again after each start, since a new mock process knows nothing of the last
    // one's. Both init and serviceLeavesAndReturns rely on this to get the same starting set.
    void startMock()
    {
        m_mock = m_bus.startMock(QStringLiteral("upower"), upower);
        QVERIFY2(m_mock, qPrintable(m_bus.errorString()));
        // State 2 is read back as Discharging and 1 as Charging. The fraction in 63.6 lets
        // initialReading tell rounding from truncation.
        addDevice(QStringLiteral("battery_BAT0"), batteryProperties(QStringLiteral("BAT0"), 63.6, 2));
        // Gives the client a device it has to leave out: initialReading expects no entry for AC.
        addDevice(QStringLiteral("line_power_AC"),
                  {{QStringLiteral("NativePath"), QStringLiteral("AC")}, {QStringLiteral("Type"), 1u},
                   {QStringLiteral("Online"), true}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        UPowerMock::registerTypes();
        const QString missing = PrivateSystemBus::missingTools();
        // Skipping here skips the whole class, so a machine without the bus tools reports a skip
        // and not a failure.
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
    }

    // Qt Test calls this before every data row too, so the three supplyNames rows each get a mock
    // although they don't use it.
    void init()
    {
        startMock();
    }

    void cleanup()
    {
        // The pointer is null if the mock failed to start, or if serviceLeavesAndReturns failed
        // between stopping its mock and starting the next.
        if (m_mock)
            m_bus.stopMock(m_mock);
        m_mock = nullptr;
    }

    void supplyNames_data()
    {
        QTest::addColumn<QString>("nativePath");
        QTest::addColumn<QString>("supply");
        QTest::addRow("kernel name") << "BAT0" << "BAT0";
        QTest::addRow("sysfs path") << "/sys/devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT1" << "BAT1";
        QTest::addRow("none") << "" << "";
    }
    // The name is the last path component: ".../power_supply/BAT1" gives "BAT1", a bare "BAT0"
    // stays as it is, and empty stays empty.
    void supplyNames()
    {
        QFETCH(QString, nativePath);
        QFETCH(QString, supply);
        QCOMPARE(UPowerBattery::supplyNameOf(nativePath), supply);
    }

    // The first reading: batteries only (no line power, no display device), every value mapped.
    void initialReading()
    {
        UPowerClient client(QDBusConnection::systemBus());
        // The spy can only be attached after construction, so the client has to emit ready later,
        // from the event loop; a signal sent inside the constructor would be missed and the wait
        // would time out.
        QSignalSpy ready(&client, &UPowerClient::ready);
        QVERIFY(ready.wait(10000));
        QVERIFY(client.isReady());
        QCOMPARE(client.supplyNames(), QStringList{QStringLiteral("BAT0")});
        const UPowerBattery battery = client.battery(QStringLiteral("BAT0"));
        QVERIFY(battery.isValid());
        QCOMPARE(battery.type(), Hardel::Battery::PrimaryBattery);
        // Rounded to the nearest whole number: 63.6 becomes 64, and the capacity of 87.4 becomes
        // 87.
        QCOMPARE(battery.chargePercent(), 64);
        QCOMPARE(battery.capacity(), 87);
        QCOMPARE(battery.chargeState(), Hardel::Battery::Discharging);
        QCOMPARE(battery.timeToEmpty(), qlonglong(5400));
        // While discharging, the remaining time is the time to empty, not the time to full, which
        // is 0 here.
        QCOMPARE(battery.remainingTime(), qlonglong(5400));
        QCOMPARE(battery.technology(), Hardel::Battery::LithiumIon);
        QCOMPARE(battery.energy(), 30.5);
        QCOMPARE(battery.energyFull(), 48.0);
        QCOMPARE(battery.energyFullDesign(), 55.0);
        QCOMPARE(battery.energyRate(), 9.25);
        QCOMPARE(battery.voltage(), 11.9);
        QCOMPARE(battery.temperature(), 31.5);
        QCOMPARE(battery.serial(), QStringLiteral("SN-0042"));
        QVERIFY(battery.isPresent());
        QVERIFY(battery.isRechargeable());
        QVERIFY(battery.isPowerSupply());
        QVERIFY(!client.battery(QStringLiteral("AC")).isValid());
    }

    // UPower pushes a change; the listener reads the new values when the signal arrives.
    void propertyChangeReachesListener()
    {
        UPowerClient client(QDBusConnection::systemBus());
        QSignalSpy ready(&client, &UPowerClient::ready);
        QVERIFY(ready.wait(10000));
        // These starting values differ from the expected ones, so the checks below can't pass
        // before the listener has run.
        int seenPercent = -1;
        Hardel::Battery::ChargeState seenState = Hardel::Battery::NoCharge;
        QStringList seenNames;
        // Reading through the client inside the slot proves that its cache is updated before the
        // signal goes out.
        connect(&client, &UPowerClient::batteryChanged, this, [&](const QString &supply, const QStringList &names) {
            seenPercent = client.battery(supply).chargePercent();
            seenState = client.battery(supply).chargeState();
            seenNames = names;
        });
        // The path must be wrapped as QDBusObjectPath, or it would be sent as a plain string. Only
        // two properties change.
        call(QStringLiteral("SetDeviceProperties"),
             {QVariant::fromValue(QDBusObjectPath(devices + QStringLiteral("battery_BAT0"))),
              QVariantMap{{QStringLiteral("Percentage"), 42.0}, {QStringLiteral("State"), 1u}}});
        // The slot sets the percentage before the state, so once the state matches, the percentage
        // can be compared without waiting.
        QTRY_COMPARE(seenState, Hardel::Battery::Charging);
        QCOMPARE(seenPercent, 42);
        QVERIFY(seenNames.contains(QStringLiteral("State")));
    }

    void batteriesComeAndGo()
    {
        UPowerClient client(QDBusConnection::systemBus());
        QSignalSpy ready(&client, &UPowerClient::ready);
        QVERIFY(ready.wait(10000));
        // Both spies are made after ready, so their counts cover only the changes made below.
        QSignalSpy changed(&client, &UPowerClient::batteryChanged);
        QSignalSpy removed(&client, &UPowerClient::batteryRemoved);
        addDevice(QStringLiteral("battery_BAT1"), batteryProperties(QStringLiteral("BAT1"), 10.0, 1));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("BAT1"));
        QCOMPARE(client.battery(QStringLiteral("BAT1")).chargeState(), Hardel::Battery::Charging);
        // The extra parentheses keep the macro from splitting its argument at the comma inside the
        // braces.
        QCOMPARE(client.supplyNames(), (QStringList{QStringLiteral("BAT0"), QStringLiteral("BAT1")}));
        call(QStringLiteral("RemoveDevice"), {QVariant::fromValue(QDBusObjectPath(devices + QStringLiteral("battery_BAT1")))});
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), QStringLiteral("BAT1"));
        QVERIFY(!client.battery(QStringLiteral("BAT1")).isValid());
    }

    void serviceLeavesAndReturns()
    {
        UPowerClient client(QDBusConnection::systemBus());
        QSignalSpy ready(&client, &UPowerClient::ready);
        QVERIFY(ready.wait(10000));
        QSignalSpy removed(&client, &UPowerClient::batteryRemoved);
        m_bus.stopMock(m_mock, true);
        // Cleared at once, so that cleanup doesn't stop the same process twice if a check below
        // fails.
        m_mock = nullptr;
        QTRY_COMPARE(removed.count(), 1);
        QVERIFY(!client.isReady());
        QVERIFY(client.supplyNames().isEmpty());
        // The client is not rebuilt: the same object has to notice the service's return and read
        // its devices again.
        startMock();
        QTRY_VERIFY(client.isReady());
        // Waits again, because the client may become ready before the restarted mock has been
        // given its battery.
        QTRY_COMPARE(client.supplyNames(), QStringList{QStringLiteral("BAT0")});
    }
};

QTEST_GUILESS_MAIN(TestUPowerClient)
#include "tst_upowerclient.moc"
