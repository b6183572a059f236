/*
 * Checks one fake media player through its getters and its Qt properties, which must agree, and
 * then the number and order of the properties that the class itself declares, with cleanup()
 * requiring that no messages were captured.
 */
#include "messagecapture.h"

#include <Hardel/PortableMediaPlayer>
#include <Hardel/Device>

#include <QtTest/QtTest>

using namespace Hardel;

namespace
{
const QString Live = QStringLiteral("/org/brunto/hardel/fakehw/usb/player");
}

class TestPortableMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void properties();

private:
    QScopedPointer<TestCommon::MessageCapture> m_warnings;
};

void TestPortableMediaPlayer::initTestCase()
{
    m_warnings.reset(new TestCommon::MessageCapture);
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/media.xml"));
    QVERIFY(Device(Live).is<PortableMediaPlayer>());
}

void TestPortableMediaPlayer::cleanup()
{
    QCOMPARE(m_warnings->take(), QStringList());
}

void TestPortableMediaPlayer::properties()
{
    Device device(Live);
    PortableMediaPlayer *iface = device.as<PortableMediaPlayer>();
    QVERIFY(iface);
    const QStringList protocols = QStringList{QStringLiteral("mtp"), QStringLiteral("ums")};
    // The blank in " mtp" is part of the expected name, so trimming driver names would fail the
    // comparison.
    const QStringList drivers = QStringList{QStringLiteral("usb"), QStringLiteral(" mtp")};

    QCOMPARE(iface->supportedProtocols(), protocols);
    QCOMPARE(iface->property("supportedProtocols").toStringList(), protocols);
    // The property asks with the default, empty protocol; a protocol is handed on unchanged.
    QCOMPARE(iface->supportedDrivers(), drivers);
    QCOMPARE(iface->property("supportedDrivers").toStringList(), drivers);
    QCOMPARE(iface->supportedDrivers(QStringLiteral("mtp")), drivers);
    // The driver is known by name, yet asking for its handle has to give an invalid QVariant.
    QVERIFY(!iface->driverHandle(drivers.first()).isValid());

    const QMetaObject *meta = iface->metaObject();
    // propertyCount() includes inherited properties such as objectName; subtracting the offset
    // leaves those that the class declares.
    QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 2);
    QCOMPARE(meta->property(meta->propertyOffset()).name(), "supportedProtocols");
    QCOMPARE(meta->property(meta->propertyOffset() + 1).name(), "supportedDrivers");
}

QTEST_GUILESS_MAIN(TestPortableMediaPlayer)
#include "tst_portablemediaplayer.moc"
