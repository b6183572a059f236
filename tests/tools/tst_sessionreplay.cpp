// The session replayer of examples/apptest: inside a test's own thread, a recorded session makes
// the simulated machine send what "hardel shell" makes it send.

#include "hardelprocess.h"

#include "../../examples/apptest/sessionreplay.h"
#include "shell.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

using namespace Hardel::Tools;

namespace
{
// Every command a session holds, with the quoting the monitor writes.
const QByteArray session = "# hardel shell script written by hardel monitor, started 2026-12-25T12:00:00.250Z\n"
                           "# +0.250 s\n"
                           "mount /org/brunto/hardel/fakehw/volume_sda5\n"
                           "# +0.500 s\n"
                           "charge-level /org/brunto/hardel/fakehw/acpi_BAT0 20\n"
                           "charge-state /org/brunto/hardel/fakehw/acpi_BAT0 Charging\n"
                           "charge-state /org/brunto/hardel/fakehw/acpi_BAT0 0\n"
                           "set /org/brunto/hardel/fakehw/volume_sda1 label \"Holiday \\\"23\\\" #1\"\n"
                           "set -- /org/brunto/hardel/fakehw/cpu0 vendor -x\n"
                           "remove /org/brunto/hardel/fakehw/volume_sda1 uuid\n"
                           "condition /org/brunto/hardel/fakehw/cpu0 overheat \"\"\n"
                           "unplug /org/brunto/hardel/fakehw/volume_sda5\n"
                           "unplug /org/brunto/hardel/fakehw/volume_sda2\n"
                           "plug /org/brunto/hardel/fakehw/volume_sda2\n"
                           "plug /org/brunto/hardel/fakehw/volume_sda5\n"
                           "unmount /org/brunto/hardel/fakehw/volume_sda5\n";

// One line on the test machine as its file describes it: a thread of its own has a machine of its own.
bool replayOnFreshMachine(const QString &line, QString *error)
{
    // The worker writes this local and the caller's error text through references. Both may be
    // read only after wait() has returned, which is also why the thread is not left running.
    bool replayed = false;
    qputenv("HARDEL_FAKEHW", QFile::encodeName(testMachine()));
    QThread *thread = QThread::create([&] { replayed = SessionReplay::replayLine(line, error); });
    thread->start();
    thread->wait();
    delete thread;
    return replayed;
}
}

class TestSessionReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheShell();
    void refusals_data();
    void refusals();
    void refusedChangesGoOn_data();
    void refusedChangesGoOn();
};

// Runs one session twice, first in a child process through the shell and then in this process
// through the replayer, and compares what listeners heard. Both start from the same machine file,
// so any difference comes from the way the commands were carried out.
void TestSessionReplay::sameAsTheShell()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.hsh"));
    QVERIFY(writeFile(path, session));
    const HardelRun shell = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("shell"), path});
    // Checked before the exit code, which says nothing useful about a process that did not run to
    // its end.
    QVERIFY(shell.finished);
    QCOMPARE(shell.exitCode, 0);

    QString transcript, errors, error;
    bool replayed = false;
    qputenv("HARDEL_FAKEHW", QFile::encodeName(testMachine()));
    QThread *thread = QThread::create([&] {
        QTextStream out(&transcript), err(&errors);
        // The listener has to exist before the replay starts, or the first signals would go
        // unheard. It lives on the replaying thread, whose machine is the one being changed, and
        // is destroyed before the two streams it prints to.
        Shell listener(out, err, Shell::Options()); // prints what an application hears
        replayed = SessionReplay::run(path, &error);
        out.flush();
    });
    thread->start();
    thread->wait();
    delete thread;
    QVERIFY2(replayed, qPrintable(error));
    // Only the signal lines are compared, since the shell's output may hold other text that a mere
    // listener does not print.
    QCOMPARE(signalLines(transcript), signalLines(shell.out));
    // A fixed count keeps two equally short transcripts from passing as equal. The session has 13
    // commands but yields 18 signal lines, so some commands announce more than one change.
    QCOMPARE(signalLines(transcript).size(), 18);
}

void TestSessionReplay::refusals_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    // Expected errors are whole messages. An unsuitable device for charge-level and an unknown
    // command both give "cannot replay" followed by the complete line, while the mount of a CPU
    // names the missing capability instead.
    QTest::addRow("unknown device") << "set /org/brunto/hardel/fakehw/nothing a b" << "no simulated device /org/brunto/hardel/fakehw/nothing";
    QTest::addRow("plug of a device never there") << "plug /org/brunto/hardel/fakehw/gpu0" << "cannot plug /org/brunto/hardel/fakehw/gpu0";
    QTest::addRow("plug of a present device") << "plug /org/brunto/hardel/fakehw/cpu0" << "cannot plug /org/brunto/hardel/fakehw/cpu0";
    QTest::addRow("no storage access") << "mount /org/brunto/hardel/fakehw/cpu0" << "/org/brunto/hardel/fakehw/cpu0 has no storage access";
    QTest::addRow("no battery") << "charge-level /org/brunto/hardel/fakehw/cpu0 5" << "cannot replay charge-level /org/brunto/hardel/fakehw/cpu0 5";
    QTest::addRow("unknown command") << "lock /org/brunto/hardel/fakehw/cpu0" << "cannot replay lock /org/brunto/hardel/fakehw/cpu0";
}

void TestSessionReplay::refusals()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    QString said;
    // Each row gets a machine straight from the file, so plugging cpu0 is refused because the file
    // has it present, not because of an earlier row.
    const bool replayed = replayOnFreshMachine(line, &said);
    QVERIFY(!replayed);
    QCOMPARE(said, error);
}

void TestSessionReplay::refusedChangesGoOn_data()
{
    QTest::addColumn<QString>("line");
    // These commands are well formed and name existing devices, but the device has nothing to
    // change. That must not stop a session, unlike the rows of refusals_data().
    QTest::addRow("unmount of what is not mounted") << "unmount /org/brunto/hardel/fakehw/volume_sda5";
    QTest::addRow("remove of a missing key") << "remove /org/brunto/hardel/fakehw/cpu0 nosuchkey";
}

void TestSessionReplay::refusedChangesGoOn()
{
    QFETCH(QString, line);
    QString said;
    const bool replayed = replayOnFreshMachine(line, &said);
    // A refused change counts as replayed: the result is true and the error text stays untouched,
    // so a caller cannot tell it from a change that was made.
    QVERIFY2(replayed, qPrintable(said));
    QVERIFY(said.isEmpty());
}

QTEST_GUILESS_MAIN(TestSessionReplay)
#include "tst_sessionreplay.moc"
