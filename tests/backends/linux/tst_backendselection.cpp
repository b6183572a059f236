// Which backend a thread's registry loads: HARDEL_FAKEHW, then HARDEL_BACKEND, then the build's default.

#include <Hardel/Device>

#include <QtCore/QThread>
#include <QtTest/QTest>

using namespace Hardel;

namespace
{
// The UDIs a new thread lists with the variables as given; each thread makes its own registry.
QStringList listInNewThread(const QByteArray &fakehw, const QByteArray &backend)
{
    // An empty array leaves the variable set to an empty text instead of removing it, so the rows
    // with empty values rest on empty counting as not given. Both are set before the thread
    // starts, since the environment belongs to the whole process.
    qputenv("HARDEL_FAKEHW", fakehw);
    qputenv("HARDEL_BACKEND", backend);
    QStringList udis;
    QThread *thread = QThread::create([&udis] {
        for (const Device &device : Device::allDevices()) {
            udis << device.udi();
        }
    });
    thread->start();
    // The thread writes into the local list by reference; waiting for its end makes the list
    // complete and lets it be read without a lock.
    thread->wait();
    delete thread;
    return udis;
}
}

class TestBackendSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selection_data();
    void selection();
    void unknownBackend();
};

void TestBackendSelection::selection_data()
{
    QTest::addColumn<QByteArray>("fakehw");
    QTest::addColumn<QByteArray>("backend");
    QTest::addColumn<QString>("firstUdi"); // empty: no devices

    const QByteArray machine = HARDEL_TEST_DATA "/listing.xml";
    QTest::newRow("linux") << QByteArray() << QByteArray("linux") << "/org/brunto/hardel/linux/computer";
    QTest::newRow("none") << QByteArray() << QByteArray("none") << QString();
    // The only row with both variables filled, which settles their order.
    QTest::newRow("simulated machine wins") << machine << QByteArray("linux") << "/org/brunto/hardel/fakehw";
    QTest::newRow("unset: the build's default") << QByteArray() << QByteArray()
                                                 << (qstrcmp(HARDEL_DEFAULT_BACKEND, "linux") == 0 ? "/org/brunto/hardel/linux/computer" : "");
}

void TestBackendSelection::selection()
{
    QFETCH(QByteArray, fakehw);
    QFETCH(QByteArray, backend);
    QFETCH(QString, firstUdi);
    const QStringList udis = listInNewThread(fakehw, backend);
    if (firstUdi.isEmpty()) {
        QVERIFY2(udis.isEmpty(), qPrintable(udis.join(QLatin1Char(' '))));
    } else {
        QVERIFY(!udis.isEmpty());
        QVERIFY2(udis.constFirst().startsWith(firstUdi), qPrintable(udis.constFirst()));
        // One device of the other backend anywhere in the list would mean that two backends were
        // loaded together.
        const QString otherPrefix = firstUdi.contains(QLatin1String("fakehw")) ? QStringLiteral("/org/brunto/hardel/linux")
                                                                               : QStringLiteral("/org/brunto/hardel/fakehw");
        for (const QString &udi : udis) {
            QVERIFY2(!udi.startsWith(otherPrefix), qPrintable(udi));
        }
    }
}

void TestBackendSelection::unknownBackend()
{
    // Has to be announced before the call. The test also fails if the warning never comes, so an
    // unknown name cannot be swallowed silently.
    QTest::ignoreMessage(QtWarningMsg, "Unknown backend \"hal\" in HARDEL_BACKEND - no devices");
    QVERIFY(listInNewThread(QByteArray(), QByteArray("hal")).isEmpty());
}

QTEST_GUILESS_MAIN(TestBackendSelection)
#include "tst_backendselection.moc"
