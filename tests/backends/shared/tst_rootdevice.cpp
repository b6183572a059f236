// The ready-made root device, and the contract defaults it relies on (display name, object path).

#include <Hardel/private/rootdevice.h>

#include <QtTest/QTest>

using namespace Hardel;
using namespace Hardel::Backends::Shared;

// Checks a root device as constructed, after its setters, and in the object path derived from its
// identifier. Every test builds its own device on the stack, so nothing is shared and the order of
// the tests doesn't matter.
class TestRootDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void setters();
    void objectPath_data();
    void objectPath();
};

// With only an identifier given, the vendor is the one text that has a default; the display name
// is empty because the description it follows is empty.
void TestRootDevice::defaults()
{
    RootDevice device(QStringLiteral("/org/brunto/hardel/fakehw/root"), QString());
    QCOMPARE(device.metaObject()->className(), "Hardel::Backends::Shared::RootDevice");
    QVERIFY(device.inherits("Hardel::Ifaces::Device"));
    QCOMPARE(device.parent(), nullptr);
    QCOMPARE(device.udi(), QStringLiteral("/org/brunto/hardel/fakehw/root"));
    QVERIFY(device.parentUdi().isEmpty());
    QCOMPARE(device.vendor(), QStringLiteral("Brunto"));
    QVERIFY(device.product().isEmpty());
    QVERIFY(device.icon().isEmpty());
    QVERIFY(device.description().isEmpty());
    QVERIFY(device.displayName().isEmpty());
    QVERIFY(device.emblems().isEmpty());
    // Plain numbers are cast to the enum, so the answer is checked without relying on named types.
    // Both calls have to agree: no interface is offered, and asking for one gives null.
    for (int value : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xffff}) {
        const auto type = DeviceInterface::Type(value);
        QVERIFY(!device.offersInterface(type));
        QCOMPARE(device.makeInterfaceObject(type), nullptr);
    }
}

// The two identifiers come from the constructor; the setters change only the descriptive texts,
// and the last check confirms that the identifier is untouched.
void TestRootDevice::setters()
{
    RootDevice device(QStringLiteral("/r"), QStringLiteral("/p"));
    QCOMPARE(device.parentUdi(), QStringLiteral("/p"));
    device.setVendor(QStringLiteral("V"));
    device.setProduct(QStringLiteral("P"));
    device.setIcon(QStringLiteral("computer"));
    device.setEmblems({QStringLiteral("emblem-a"), QStringLiteral("emblem-b")});
    device.setDescription(QStringLiteral("The whole machine"));
    QCOMPARE(device.vendor(), QStringLiteral("V"));
    QCOMPARE(device.product(), QStringLiteral("P"));
    QCOMPARE(device.icon(), QStringLiteral("computer"));
    QCOMPARE(device.emblems(), (QStringList{QStringLiteral("emblem-a"), QStringLiteral("emblem-b")}));
    QCOMPARE(device.description(), QStringLiteral("The whole machine"));
    // Not overridden: the display name follows the description.
    QCOMPARE(device.displayName(), QStringLiteral("The whole machine"));
    QCOMPARE(device.udi(), QStringLiteral("/r"));
}

// ASCII letters and digits are kept, and each other UTF-8 byte becomes an underscore and two
// upper-case hex digits. For "/dev/sda1" each slash turns into "_2F", and after the fixed
// "Device_" this gives "Device__2Fdev_2Fsda1".
void TestRootDevice::objectPath_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("path");

    QTest::addRow("device file") << "/dev/sda1" << "/org/brunto/hardel/Device__2Fdev_2Fsda1";
    QTest::addRow("empty") << QString() << "/org/brunto/hardel/Device_";
    QTest::addRow("letters and digits kept") << "AZaz09" << "/org/brunto/hardel/Device_AZaz09";
    // Escaping the underscore keeps different identifiers apart: otherwise "a/" and "a_2F" would
    // both end in "a_2F".
    QTest::addRow("underscore is escaped too") << "a_b" << "/org/brunto/hardel/Device_a_5Fb";
    QTest::addRow("punctuation") << "-.~ " << "/org/brunto/hardel/Device__2D_2E_7E_20";
    // Escaping works on bytes, not characters: the first character gives two escapes and the
    // second gives three.
    QTest::addRow("utf-8 bytes, upper-case hex") << QStringLiteral("ü€") << "/org/brunto/hardel/Device__C3_BC_E2_82_AC";
}

void TestRootDevice::objectPath()
{
    QFETCH(QString, udi);
    QFETCH(QString, path);
    QCOMPARE(RootDevice(udi, QString()).objectPath(), path);
}

QTEST_GUILESS_MAIN(TestRootDevice)
#include "tst_rootdevice.moc"
