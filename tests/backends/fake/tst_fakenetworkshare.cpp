/*
 * Checks the network share object that a FakeDevice makes for rows of expected readings. The data
 * slot names a device and the type and encoded URL it should report. The test slot then loads the
 * machine file again, asks the device for the object and compares both readings, so no row depends
 * on another.
 */
#include <Hardel/Ifaces/networkshare.h>
#include <Hardel/private/fakedevice.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/fakenetworkshare.h>

#include <QtTest/QtTest>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

class TestFakeNetworkShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_data();
    void readings();
};

void TestFakeNetworkShare::readings_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("url"); // encoded form; empty for an empty URL

    QTest::addRow("no properties") << "bare" << int(NetworkShare::Unknown) << QByteArray();
    QTest::addRow("nfs") << "nfs" << int(NetworkShare::Nfs)
                         << QByteArray("nfs://fileserver/export/home");
    // An unknown type word spoils only the type; the URL of the same device is still read.
    QTest::addRow("type words are case-sensitive") << "capital" << int(NetworkShare::Unknown)
                                                   << QByteArray("nfs://fileserver/export");
    QTest::addRow("cifs, blank in the url parsed tolerantly")
        << "cifs" << int(NetworkShare::Cifs) << QByteArray("smb://nas/music%20share");
    QTest::addRow("smb3") << "smb3" << int(NetworkShare::Smb3) << QByteArray("smb://nas/backup");
}

void TestFakeNetworkShare::readings()
{
    QFETCH(QString, device);
    QFETCH(int, type);
    QFETCH(QByteArray, url);

    // HARDEL_TEST_DATA must expand to a string literal, since it is joined to the file name by
    // literal concatenation.
    FakeManager manager(nullptr, QStringLiteral(HARDEL_TEST_DATA "/fakenetworkshare.xml"));
    FakeDevice *fake = manager.loadedDevice(QStringLiteral("/org/brunto/hardel/fakehw/share/") + device);
    QVERIFY(fake);
    QObject *object = fake->makeInterfaceObject(DeviceInterface::NetworkShare);
    auto *share = qobject_cast<Ifaces::NetworkShare *>(object);
    QVERIFY(share);

    QCOMPARE(int(share->type()), type);
    const QUrl address = share->url();
    QCOMPARE(address.toEncoded(), url);
    // An empty QUrl is also invalid, so the "bare" row expects false here and true below.
    QCOMPARE(address.isValid(), !url.isEmpty());
    QCOMPARE(address.isEmpty(), url.isEmpty());
}


QTEST_GUILESS_MAIN(TestFakeNetworkShare)
#include "tst_fakenetworkshare.moc"
