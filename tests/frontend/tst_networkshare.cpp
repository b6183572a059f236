/*
 * Reads one fake CIFS share through the NetworkShare getters and through the Qt properties of the
 * same names, expecting the same answers from both, while cleanup() requires the message capture
 * to come back empty.
 */
#include "messagecapture.h"

#include <Hardel/Device>
#include <Hardel/NetworkShare>

#include <QtTest/QtTest>

using namespace Hardel;

namespace
{
const QString Home = QStringLiteral("/org/brunto/hardel/fakehw/net/home");
}

class TestNetworkShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void properties();

private:
    QScopedPointer<TestCommon::MessageCapture> m_warnings;
};

void TestNetworkShare::initTestCase()
{
    m_warnings.reset(new TestCommon::MessageCapture);
    qputenv("HARDEL_FAKEHW", QByteArrayLiteral(HARDEL_TEST_DATA "/networkshare.xml"));
    // A failure here stops the run before the test functions, so a device file without this share
    // is told apart from a wrong property.
    QVERIFY(Device(Home).is<NetworkShare>());
}

void TestNetworkShare::cleanup()
{
    QCOMPARE(m_warnings->take(), QStringList());
}

void TestNetworkShare::properties()
{
    Device device(Home);
    NetworkShare *share = device.as<NetworkShare>();
    QVERIFY(share);

    QCOMPARE(share->type(), NetworkShare::Cifs);
    const QVariant type = share->property("type");
    // Converting the value alone would not show whether the property carries the enumeration's own
    // meta-type or a plain int.
    QCOMPARE(type.userType(), qMetaTypeId<NetworkShare::ShareType>());
    QCOMPARE(type.value<NetworkShare::ShareType>(), NetworkShare::Cifs);
    QCOMPARE(share->url(), QUrl(QStringLiteral("smb://nas/home")));
    QCOMPARE(share->property("url").toUrl(), QUrl(QStringLiteral("smb://nas/home")));

    const QMetaEnum shareType = NetworkShare::staticMetaObject.enumerator(
        NetworkShare::staticMetaObject.indexOfEnumerator("ShareType"));
    QCOMPARE(shareType.keyToValue("Smb3"), 3);
    // keyToValue() gives -1 for a key it does not know, so 0 proves that the key exists.
    QCOMPARE(shareType.keyToValue("Unknown"), 0);
}

QTEST_GUILESS_MAIN(TestNetworkShare)
#include "tst_networkshare.moc"
