/*
 * Checks the protocol and driver lists of the simulated media player. A row gives a device and its
 * two expected lists. The test slot loads the machine file, obtains the interface object through
 * the device and compares whole lists, so order, blanks and empty pieces all count.
 */
#include <Hardel/Ifaces/portablemediaplayer.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/fakeportablemediaplayer.h>

#include <QtTest/QtTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

class TestFakePortableMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_data();
    void readings();
};

void TestFakePortableMediaPlayer::readings_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<QStringList>("drivers");

    // An absent property does not give an empty list: it reads like an empty text split at commas
    // with empty pieces kept, which leaves one empty string.
    QTest::addRow("absent lists hold one empty string") << "bare" << QStringList{QString()}
                                                        << QStringList{QString()};
    // White space is simplified but pieces are not trimmed; empty pieces stay.
    QTest::addRow("comma lists")
        << "lists" << QStringList{QStringLiteral("mtp"), QStringLiteral(" ums")}
        << QStringList{QStringLiteral("usb"), QString(), QStringLiteral(" mtp")};
}

void TestFakePortableMediaPlayer::readings()
{
    QFETCH(QString, device);
    QFETCH(QStringList, protocols);
    QFETCH(QStringList, drivers);

    FakeManager manager(nullptr, QStringLiteral(HARDEL_TEST_DATA "/fakemedia.xml"));
    FakeDevice *fake = manager.loadedDevice(QStringLiteral("/org/brunto/hardel/fakehw/player/") + device);
    QVERIFY(fake);
    auto *player = qobject_cast<Ifaces::PortableMediaPlayer *>(
        fake->makeInterfaceObject(DeviceInterface::PortableMediaPlayer));
    QVERIFY(player);

    QCOMPARE(player->supportedProtocols(), protocols);
    QCOMPARE(player->supportedDrivers(), drivers);
    // Asking for one protocol does not filter the drivers; the full list comes back.
    QCOMPARE(player->supportedDrivers(QStringLiteral("mtp")), drivers);
    // No handle is given even for "usb", which the "lists" device names as a driver.
    QVERIFY(!player->driverHandle(QStringLiteral("usb")).isValid());
}


QTEST_GUILESS_MAIN(TestFakePortableMediaPlayer)
#include "tst_fakeportablemediaplayer.moc"
