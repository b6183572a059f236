/*
 * Loads simulated cameras from a media description and checks the protocols and drivers they
 * report through the camera contract. Each row names a device and its expected lists, and builds a
 * manager of its own, so the rows are independent.
 */
#include <Hardel/Ifaces/camera.h>
#include <Hardel/private/fakecamera.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>

#include <QtTest/QtTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

class TestFakeCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_data();
    void readings();
};

void TestFakeCamera::readings_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<QStringList>("drivers");

    const QStringList gphoto{QStringLiteral("gphoto")};
    // Without an access method the list holds one empty string and is not itself empty, so its
    // size is 1.
    QTest::addRow("no access method: one empty protocol") << "bare" << QStringList{QString()}
                                                          << QStringList();
    QTest::addRow("gphoto support") << "gphoto" << QStringList{QStringLiteral("ptp")} << gphoto;
    // The blanks around and inside the text must survive, as it is neither trimmed nor split.
    QTest::addRow("access method taken as written, gphoto off")
        << "nogphoto" << QStringList{QStringLiteral(" usb mass storage ")} << QStringList();
}

void TestFakeCamera::readings()
{
    QFETCH(QString, device);
    QFETCH(QStringList, protocols);
    QFETCH(QStringList, drivers);

    FakeManager manager(nullptr, QStringLiteral(HARDEL_TEST_DATA "/fakemedia.xml"));
    FakeDevice *fake = manager.loadedDevice(QStringLiteral("/org/brunto/hardel/fakehw/camera/") + device);
    QVERIFY(fake);
    // The cast to the contract fails if the class does not declare the interface.
    auto *camera = qobject_cast<Ifaces::Camera *>(fake->makeInterfaceObject(DeviceInterface::Camera));
    QVERIFY(camera);

    QCOMPARE(camera->supportedProtocols(), protocols);
    // The protocol plays no part in the simulation.
    QCOMPARE(camera->supportedDrivers(), drivers);
    // A known and an unknown protocol must both return the same list as no protocol.
    QCOMPARE(camera->supportedDrivers(QStringLiteral("ptp")), drivers);
    QCOMPARE(camera->supportedDrivers(QStringLiteral("no such protocol")), drivers);
    // An invalid variant is expected for a known driver name as well as for an empty one.
    QVERIFY(!camera->driverHandle(QStringLiteral("gphoto")).isValid());
    QVERIFY(!camera->driverHandle(QString()).isValid());
}


QTEST_GUILESS_MAIN(TestFakeCamera)
#include "tst_fakecamera.moc"
