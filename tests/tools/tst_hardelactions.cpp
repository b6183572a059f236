// hardel mount, unmount and eject on the simulated machine, which answers at once, and the same
// commands in the shell. (The live backend's asynchronous answers are tested with its mocks.)
#include "hardelprocess.h"

#include <QtTest/QtTest>

// Starts the hardel tool as a separate process through runHardel() and compares its exit code,
// standard output and standard error with literal text. commands() takes its cases from
// commands_data(); missingUdi() and shell() cover a call without a device and the same actions
// scripted on standard input. A run loads the fixture machine afresh, so no case sees what another
// one mounted or unmounted: volume_sda5 is mounted by the first row and still expected unmounted
// by a later one.
class TestHardelActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data()
    {
        // The cells below are plain string literals: QTest stores a const char * cell as a
        // QString, which is why these columns are declared as QString.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addRow("mount") << "mount" << "volume_sda5" << 0
                               << "mounted /org/brunto/hardel/fakehw/volume_sda5 at /media/photos\n" << "";
        QTest::addRow("mount of a mounted volume") << "mount" << "volume_sda1" << 1 << ""
                                                   << "cannot mount /org/brunto/hardel/fakehw/volume_sda1: it is mounted already";
        QTest::addRow("unmount") << "unmount" << "volume_sda1" << 0 << "unmounted /org/brunto/hardel/fakehw/volume_sda1\n" << "";
        QTest::addRow("unmount of an unmounted volume") << "unmount" << "volume_sda5" << 1 << ""
                                                        << "cannot unmount /org/brunto/hardel/fakehw/volume_sda5: it is not mounted";
        QTest::addRow("mount without storage access") << "mount" << "volume_sda2" << 1 << ""
                                                      << "cannot mount /org/brunto/hardel/fakehw/volume_sda2: it has no storage access";
        QTest::addRow("eject, which the simulated drive refuses") << "eject" << "cdrom" << 1 << ""
                                                                  << "cannot eject /org/brunto/hardel/fakehw/cdrom: the backend refused";
        QTest::addRow("eject of no optical drive") << "eject" << "storage_disk" << 1 << ""
                                                   << "cannot eject /org/brunto/hardel/fakehw/storage_disk: it is not an optical drive";
        QTest::addRow("unknown device") << "unmount" << "nothing_here" << 1 << ""
                                        << "cannot unmount /org/brunto/hardel/fakehw/nothing_here: there is no such device";
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(QString, device);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The table holds only the last part of the UDI; udi() puts the simulated machine's prefix
        // before it.
        const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), command, udi(qPrintable(device))});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
        // The err column leaves out the "hardel mount: " prefix and the line feed, which are added
        // here. An empty cell means that nothing at all may be written to standard error.
        if (err.isEmpty())
            QCOMPARE(run.err, QString());
        else
            QCOMPARE(run.err, QStringLiteral("hardel %1: %2\n").arg(command, err));
    }

    void missingUdi()
    {
        // A command line that is incomplete ends with 2, whereas an action that was understood but
        // failed ends with 1.
        const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("eject")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QLatin1String("Try 'hardel eject --help'")));
    }

    // The shell keeps its own answers for the simulated machine and says the reason of a refusal.
    void shell()
    {
        // One command per line, both run by a single shell process.
        const QByteArray script = "unmount " + udi("volume_sda1").toUtf8() + "\neject " + udi("cdrom").toUtf8() + "\n";
        const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("shell"), QStringLiteral("--no-echo"), QStringLiteral("-")}, script);
        // The refused eject does not change the shell's exit code; the refusal shows only in the
        // output.
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QLatin1String("StorageAccess.accessibilityChanged(accessible=false")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("refused: eject %1: the backend refused\n").arg(udi("cdrom"))), qPrintable(run.out));
    }
};

QTEST_GUILESS_MAIN(TestHardelActions)
#include "tst_hardelactions.moc"
