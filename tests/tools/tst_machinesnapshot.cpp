// The machine-file form of what the frontend shows: loaded again by the simulated backend, it
// shows the same devices, interfaces and property values, and "hardel check" finds nothing.

#include "deviceview.h"
#include "hardelprocess.h"

#include "machinesnapshot.h"
#include "recorder.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

using namespace Hardel::Tools;

namespace
{
// Runs @p work on a new thread, whose registry reads @p machine.
void onMachine(const QString &machine, const std::function<void()> &work)
{
    // The variable belongs to the whole process, so it has to be set before the thread starts.
    // Because the function waits for the thread, the next call cannot change it while this work
    // still reads it, and work may capture the caller's locals by reference.
    qputenv("HARDEL_FAKEHW", QFile::encodeName(machine));
    QThread *thread = QThread::create(work);
    thread->start();
    thread->wait();
    delete thread;
}

// Both readings of the round trip get this identity, so the two views are compared under UDIs
// exactly as each machine reports them.
QString sameUdi(const QString &udi)
{
    return udi;
}
}

class TestMachineSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void udis_data();
    void udis();
};

void TestMachineSnapshot::roundTrip_data()
{
    QTest::addColumn<QString>("machine");
    for (const char *name : {"hardeltool.xml", "storage.xml", "battery.xml", "media.xml", "networkshare.xml", "processor.xml",
                             "predicates.xml", "listing.xml"}) {
        QTest::addRow("%s", name) << QStringLiteral(HARDEL_TEST_DATA "/") + QLatin1String(name);
    }
    QTest::addRow("example.xml") << QStringLiteral(HARDEL_EXAMPLES_DIR "/machines/example.xml");
}

void TestMachineSnapshot::roundTrip()
{
    QFETCH(QString, machine);
    QMap<QString, QString> before;
    QByteArray file;
    QStringList notes;
    // The view and the recording are taken in one run on one thread, so both describe the same
    // state of the same machine.
    onMachine(machine, [&] {
        before = machineView(sameUdi);
        file = Recorder::machineFile(MachineSnapshot::recordAll(&notes), &notes);
    });
    // Without this, a machine that failed to load would give two empty maps and the comparisons
    // below would pass.
    QVERIFY(!before.isEmpty());

    QTemporaryDir dir;
    const QString recorded = dir.filePath(QStringLiteral("recorded.xml"));
    QVERIFY(writeFile(recorded, file));
    QMap<QString, QString> after;
    onMachine(recorded, [&] { after = machineView(sameUdi); });

    // Every fact at once, so that a failure names each one that differs.
    QStringList differences;
    // This loop sees only facts present before. A fact that appears only afterwards, or a lost one
    // whose value was empty, slips through and is caught by the comparison of keys.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value()) {
            differences << QStringLiteral("%1: %2 became %3").arg(it.key(), it.value(), after.value(it.key(), QStringLiteral("(missing)")));
        }
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    QCOMPARE(after.keys(), before.keys());

    const HardelRun check = runHardel({QStringLiteral("check"), recorded});
    QCOMPARE(check.out, recorded + QStringLiteral(": no problems found\n"));
    QCOMPARE(check.exitCode, 0);
}

void TestMachineSnapshot::udis_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("simulated");
    // Only the live prefix is exchanged: linux/block/sda1 becomes fakehw/block/sda1 with its tail
    // kept. UDIs already simulated, or from outside the tree, come back unchanged.
    QTest::addRow("live") << "/org/brunto/hardel/linux/block/sda1" << "/org/brunto/hardel/fakehw/block/sda1";
    QTest::addRow("live root") << "/org/brunto/hardel/linux" << "/org/brunto/hardel/fakehw";
    QTest::addRow("simulated") << "/org/brunto/hardel/fakehw/cpu0" << "/org/brunto/hardel/fakehw/cpu0";
    QTest::addRow("foreign") << "/org/other/x" << "/org/other/x";
}

void TestMachineSnapshot::udis()
{
    QFETCH(QString, udi);
    QFETCH(QString, simulated);
    QCOMPARE(MachineSnapshot::simulatedUdi(udi), simulated);
}

QTEST_GUILESS_MAIN(TestMachineSnapshot)
#include "tst_machinesnapshot.moc"
