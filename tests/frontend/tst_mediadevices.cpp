// Cameras and media players: what each reads from its device, through the getters and the
// properties alike, and the driver look-up that hands a protocol on unchanged.

#include "messagecapture.h"

#include <Hardel/Camera>
#include <Hardel/Device>
#include <Hardel/PortableMediaPlayer>

#include <QtTest/QtTest>

using namespace Hardel;

namespace
{
// Both interfaces answer the same questions; the test asks them of either one.
template <typename Iface>
void checkMediaInterface(const QString &udi, const QStringList &protocols, const QStringList &drivers,
                         const QString &protocol)
{
    Device device(udi);
    Iface *iface = device.as<Iface>();
    QVERIFY(iface);

    QCOMPARE(iface->supportedProtocols(), protocols);
    QCOMPARE(iface->property("supportedProtocols").toStringList(), protocols);
    // The property asks with the default, empty protocol; a protocol is handed on unchanged.
    QCOMPARE(iface->supportedDrivers(), drivers);
    QCOMPARE(iface->property("supportedDrivers").toStringList(), drivers);
    QCOMPARE(iface->supportedDrivers(protocol), drivers);
    QVERIFY(!iface->driverHandle(drivers.first()).isValid());

    const QMetaObject *meta = iface->metaObject();
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 2);
    QCOMPARE(meta->property(meta->propertyOffset()).name(), "supportedProtocols");
    QCOMPARE(meta->property(meta->propertyOffset() + 1).name(), "supportedDrivers");
}
}

class TestMediaDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void properties_data();
    void properties();

private:
    QScopedPointer<TestCommon::MessageCapture> m_warnings;
};

void TestMediaDevices::initTestCase()
{
    m_warnings.reset(new TestCommon::MessageCapture);
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/media.xml"));
}

void TestMediaDevices::cleanup()
{
    QCOMPARE(m_warnings->take(), QStringList());
}

void TestMediaDevices::properties_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<QStringList>("drivers");
    QTest::addColumn<QString>("protocol");

    QTest::addRow("camera") << int(DeviceInterface::Camera) << QStringLiteral("/org/brunto/hardel/fakehw/usb/camera")
                            << QStringList{QStringLiteral("ptp")} << QStringList{QStringLiteral("gphoto")}
                            << QStringLiteral("ptp");
    // The blank before "mtp" is the file's own: driver names are kept as written.
    QTest::addRow("media player") << int(DeviceInterface::PortableMediaPlayer)
                                  << QStringLiteral("/org/brunto/hardel/fakehw/usb/player")
                                  << QStringList{QStringLiteral("mtp"), QStringLiteral("ums")}
                                  << QStringList{QStringLiteral("usb"), QStringLiteral(" mtp")} << QStringLiteral("mtp");
}

void TestMediaDevices::properties()
{
    QFETCH(int, type);
    QFETCH(QString, udi);
    QFETCH(QStringList, protocols);
    QFETCH(QStringList, drivers);
    QFETCH(QString, protocol);

    if (type == DeviceInterface::Camera) {
        checkMediaInterface<Camera>(udi, protocols, drivers, protocol);
    } else {
        checkMediaInterface<PortableMediaPlayer>(udi, protocols, drivers, protocol);
    }
}

QTEST_GUILESS_MAIN(TestMediaDevices)
#include "tst_mediadevices.moc"
