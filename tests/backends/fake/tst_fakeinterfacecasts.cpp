/*
 * Builds one simulated device per capability type and asks the object it makes to cast itself by
 * name. Each row gives the device type, the object's class name, the two names of its contract and
 * one identifier it must refuse. The test passes these strings to qt_metacast directly, the call
 * that qobject_cast relies on, so a mismatch in a declared name or version shows up here as a null
 * pointer.
 */
#include <Hardel/private/fakedevice.h>

#include <QtTest/QtTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

// Each simulated capability object must answer its class name, its contract's class name and
// its contract's versioned identifier, since the frontend casts by identifier only.
class TestFakeInterfaceCasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
};

void TestFakeInterfaceCasts::names_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArray>("contract");
    QTest::addColumn<QByteArray>("identifier");
    QTest::addColumn<QByteArray>("notAnswered");

    // The refused identifier differs from the accepted one only in its version, 0.1 against 0.3,
    // so the version has to take part in the match.
    QTest::addRow("battery, version 0.3")
        << int(DeviceInterface::Battery) << QByteArray("Hardel::Backends::Fake::FakeBattery")
        << QByteArray("Hardel::Ifaces::Battery") << QByteArray("org.brunto.Hardel.Ifaces.Battery/0.3")
        << QByteArray("org.brunto.Hardel.Ifaces.Battery/0.1");
    QTest::addRow("processor")
        << int(DeviceInterface::Processor) << QByteArray("Hardel::Backends::Fake::FakeProcessor")
        << QByteArray("Hardel::Ifaces::Processor") << QByteArray("org.brunto.Hardel.Ifaces.Processor/0.1")
        << QByteArray("org.brunto.Hardel.Ifaces.GenericInterface/0.1");
    // Camera and media player each refuse the other's identifier, which would catch two contracts
    // declared under the same one.
    QTest::addRow("camera")
        << int(DeviceInterface::Camera) << QByteArray("Hardel::Backends::Fake::FakeCamera")
        << QByteArray("Hardel::Ifaces::Camera") << QByteArray("org.brunto.Hardel.Ifaces.Camera/0.1")
        << QByteArray("org.brunto.Hardel.Ifaces.PortableMediaPlayer/0.1");
    QTest::addRow("portable media player")
        << int(DeviceInterface::PortableMediaPlayer)
        << QByteArray("Hardel::Backends::Fake::FakePortableMediaPlayer")
        << QByteArray("Hardel::Ifaces::PortableMediaPlayer")
        << QByteArray("org.brunto.Hardel.Ifaces.PortableMediaPlayer/0.1")
        << QByteArray("org.brunto.Hardel.Ifaces.Camera/0.1");
    QTest::addRow("network share")
        << int(DeviceInterface::NetworkShare) << QByteArray("Hardel::Backends::Fake::FakeNetworkShare")
        << QByteArray("Hardel::Ifaces::NetworkShare")
        << QByteArray("org.brunto.Hardel.Ifaces.NetworkShare/0.1")
        << QByteArray("org.brunto.Hardel.Ifaces.Block/0.1");
}

void TestFakeInterfaceCasts::names()
{
    QFETCH(int, type);
    QFETCH(QByteArray, className);
    QFETCH(QByteArray, contract);
    QFETCH(QByteArray, identifier);
    QFETCH(QByteArray, notAnswered);

    const auto interfaceType = DeviceInterface::Type(type);
    // The device has the type under test as its "interfaces" property, in the text form
    // typeToString gives.
    FakeDevice device(QStringLiteral("/org/brunto/hardel/fakehw/any"),
                      {{QStringLiteral("interfaces"), DeviceInterface::typeToString(interfaceType)}});
    QObject *object = device.makeInterfaceObject(interfaceType);
    QVERIFY(object);
    // The device owns the object, so nothing deletes it here; both end with the local device.
    QCOMPARE(object->parent(), &device);

    QCOMPARE(QByteArray(object->metaObject()->className()), className);
    // qt_metacast returns an untyped address inside the object, so it can be compared but must not
    // be used as a QObject.
    void *part = object->qt_metacast(contract.constData());
    QVERIFY(part);
    // Both names give the same part of the object: the contract, not the QObject.
    QCOMPARE(object->qt_metacast(identifier.constData()), part);
    // Only checked for not being null: the address for the object's own class need not equal that
    // of the contract part.
    QVERIFY(object->qt_metacast(className.constData()));
    QVERIFY(object->qt_metacast("Hardel::Backends::Fake::FakeDeviceInterface"));
    QVERIFY(object->qt_metacast("org.brunto.Hardel.Ifaces.DeviceInterface/0.1"));
    QVERIFY(!object->qt_metacast(notAnswered.constData()));
}

QTEST_GUILESS_MAIN(TestFakeInterfaceCasts)
#include "tst_fakeinterfacecasts.moc"
