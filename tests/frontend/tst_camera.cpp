/*
 * Checks the Camera interface on a simulated camera from media.xml, comparing its protocols and
 * drivers as read by the C++ getters and by property name. HARDEL_FAKEHW must be set before the
 * first Device is made, and cleanup() fails the test on any captured message.
 */
#include "messagecapture.h"

#include <Hardel/Camera>
#include <Hardel/Device>

#include <QtTest/QtTest>

using namespace Hardel;

namespace
{
const QString Live = QStringLiteral("/org/brunto/hardel/fakehw/usb/camera");
}

class TestCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void properties();

private:
    QScopedPointer<TestCommon::MessageCapture> m_warnings;
};

void TestCamera::initTestCase()
{
    m_warnings.reset(new TestCommon::MessageCapture);
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/media.xml"));
    QVERIFY(Device(Live).is<Camera>());
}

void TestCamera::cleanup()
{
    QCOMPARE(m_warnings->take(), QStringList());
}

void TestCamera::properties()
{
    Device device(Live);
    Camera *iface = device.as<Camera>();
    QVERIFY(iface);
    const QStringList protocols = QStringList{QStringLiteral("ptp")};
    const QStringList drivers = QStringList{QStringLiteral("gphoto")};

    QCOMPARE(iface->supportedProtocols(), protocols);
    QCOMPARE(iface->property("supportedProtocols").toStringList(), protocols);
    // The property asks with the default, empty protocol; a protocol is handed on unchanged.
    QCOMPARE(iface->supportedDrivers(), drivers);
    QCOMPARE(iface->property("supportedDrivers").toStringList(), drivers);
    QCOMPARE(iface->supportedDrivers(QStringLiteral("ptp")), drivers);
    // Even a driver that the camera lists yields an invalid handle here.
    QVERIFY(!iface->driverHandle(drivers.first()).isValid());

    const QMetaObject *meta = iface->metaObject();
    // Subtracting the offset leaves inherited properties out; the two names are then checked in
    // their order of declaration.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 2);
    QCOMPARE(meta->property(meta->propertyOffset()).name(), "supportedProtocols");
    QCOMPARE(meta->property(meta->propertyOffset() + 1).name(), "supportedDrivers");
}

QTEST_GUILESS_MAIN(TestCamera)
#include "tst_camera.moc"
