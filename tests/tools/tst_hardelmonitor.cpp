// "hardel monitor": the event lines, the replayable script and stopping on a signal.
//
// Scenarios run in-process: the shell drives the simulated machine while the monitor watches
// in the same thread, each scenario on a thread of its own so that it starts from the machine
// file. The script the monitor writes is then replayed by the built tool, and the signals of
// both runs are compared as transcripts.

#include "hardelprocess.h"

#include "machinesnapshot.h"
#include "monitorcore.h"
#include "monitorscript.h"
#include "recorder.h"
#include "shell.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <csignal>

using namespace Hardel::Tools;

namespace
{
// What one scenario leaves behind. monitored() fills it on the scenario's thread and hands it out
// only after that thread has ended, so it needs no lock. If the monitor does not start, lines
// holds the error text, machine is already set, and the other two stay empty.
struct Session {
    QStringList shellSignals; ///< what the shell printed as each signal arrived
    QStringList lines;        ///< what the monitor printed
    QString script;           ///< what the monitor wrote as a script
    QByteArray machine;       ///< the machine as recorded at the start
};

// Drives @p scenario through the shell on a fresh simulated machine while a monitor watches.
Session monitored(const QByteArray &scenario, const MonitorCore::Options &options = MonitorCore::Options(),
                  MonitorScript::Source source = MonitorScript::GenericProperties)
{
    Session session;
    // The captures by reference hold because monitored() waits for the thread before it returns.
    // The simulated machine, the shell and the monitor are all used on this thread.
    QThread *thread = QThread::create([&session, &scenario, &options, source] {
        QString shellText, shellErrors, lineText, scriptText;
        QTextStream shellOut(&shellText), shellErr(&shellErrors), lines(&lineText), script(&scriptText);
        Shell::Options shellOptions;
        // What the shell writes to its error stream is not carried into the Session, so a scenario
        // may contain commands that are refused.
        shellOptions.keepGoing = true;
        Shell shell(shellOut, shellErr, shellOptions);

        MonitorCore core(&lines, options);
        // A clock that moves a quarter of a second at each reading.
        QDateTime now = QDateTime(QDate(2026, 12, 25), QTime(12, 0), Qt::UTC);
        // The first reading gives 12:00:00.250, the start time in the script's header, and the
        // first event gets 12:00:00.500. The times therefore count readings and do not depend on
        // how fast the test runs.
        core.setClock([&now] {
            now = now.addMSecs(250);
            return now;
        });
        QStringList notes;
        // Recorded before the first scenario line, because replaySnapshot() replays against the
        // machine as it was at the start.
        session.machine = Recorder::machineFile(MachineSnapshot::recordAll(&notes), &notes);
        MonitorScript writer(script, source);
        // Set before start(), since the script opens with the time at which the monitor started.
        core.setScript(&writer);
        QString error;
        if (!core.start(&error)) {
            // The error takes the place of the event lines, so a test that compares the lines
            // shows it.
            session.lines << error;
            return;
        }
        // A line at a time, with the event loop between, as changes reach a real monitor.
        for (const QByteArray &line : scenario.split('\n')) {
            // The stream constructor used here takes a pointer to a byte array it may change, so
            // the constant line is copied first. A scenario that ends in a newline also yields one
            // last empty piece, which is run like the others.
            QByteArray text = line;
            QTextStream input(&text);
            shell.run(input, QStringLiteral("scenario"));
            // This handles the events of the calling thread, which is the scenario's own, so
            // changes queued by one command are delivered before the next command runs.
            QCoreApplication::processEvents();
        }
        // The texts are copied only after finish(), or anything it still writes would be missing
        // from the Session.
        core.finish();
        session.shellSignals = signalLines(shellText);
        session.lines = lineText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        session.script = scriptText;
    });
    thread->start();
    // Waits without a time limit. The thread writes into the local session, and a QThread must not
    // be deleted while it runs.
    thread->wait();
    delete thread;
    return session;
}

// Returns the whole file, or an empty array if it cannot be opened. stopSignal() relies on this
// while it polls for a script that may not exist yet. In replay_data() an unreadable scenario
// becomes an empty row, which replay() then rejects for having no signals.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char *const disk = "/org/brunto/hardel/fakehw/storage_disk";
}

// The tests fall into three groups. The replay tests run a scenario in-process, let the built tool
// run the resulting script, and compare the two lists of signals. The text, JSON and query tests
// compare the monitor's output with fixed expectations, which works because monitored() supplies
// the clock. The last ones start the tool itself to check its exit code and error output.
class TestHardelMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void replay_data();
    void replay();
    void replaySnapshot_data();
    void replaySnapshot();
    void text();
    void json();
    void query();
    void badQuery();
    void stopSignal_data();
    void stopSignal();
};

// Must run before the first scenario thread, which takes its machine from this variable. The
// variable is set for the whole process, so stopSignal() removes it again from the environment of
// the tool it starts.
void TestHardelMonitor::initTestCase()
{
    // Read when each thread's registry is made; the main thread never makes one.
    qputenv("HARDEL_FAKEHW", QFile::encodeName(testMachine()));
}

// Rows for both replay() and replaySnapshot(). A row holds only commands; the expected signals are
// those the live run gave, so a new row needs no expected output.
void TestHardelMonitor::replay_data()
{
    QTest::addColumn<QByteArray>("scenario");

    QTest::addRow("the shell's own scenario") << fileContent(QStringLiteral(HARDEL_TEST_DATA "/hardeltool-scenario.txt"));
    // Changes the mount state by writing the property as well as by the mount and unmount
    // commands, and removes the property in between. The script must bring back the same signals
    // whichever way a change was made.
    QTest::addRow("mounting through the property")
        << QByteArray("set /org/brunto/hardel/fakehw/volume_sda5 isMounted true\n"
                      "set /org/brunto/hardel/fakehw/volume_sda5 isMounted yes\n"
                      "unmount /org/brunto/hardel/fakehw/volume_sda5\n"
                      "remove /org/brunto/hardel/fakehw/volume_sda5 isMounted\n"
                      "mount /org/brunto/hardel/fakehw/volume_sda5\n");
    // Mixes properties written directly with the battery commands, and includes a negative level,
    // a state given as a number and a level that is set twice in a row. Live run and replay must
    // agree on which of these give signals.
    QTest::addRow("battery properties set directly")
        << QByteArray("set /org/brunto/hardel/fakehw/acpi_BAT0 currentLevel 10\n"
                      "charge-level /org/brunto/hardel/fakehw/acpi_BAT0 -5\n"
                      "set /org/brunto/hardel/fakehw/acpi_BAT0 chargeState charging\n"
                      "charge-state /org/brunto/hardel/fakehw/acpi_BAT0 NoCharge\n"
                      "charge-state /org/brunto/hardel/fakehw/acpi_BAT0 7\n"
                      "charge-level /org/brunto/hardel/fakehw/acpi_BAT0 30\n"
                      "charge-level /org/brunto/hardel/fakehw/acpi_BAT0 30\n");
    // After the C++ escapes, the first value reaches the shell as "it's \"quoted\" # not a
    // comment" and the last key's value as \\back. The script must quote quotes, a hash sign,
    // spaces, backslashes and a leading hyphen so that the shell reads back the same text.
    QTest::addRow("values that need quoting")
        << QByteArray("set /org/brunto/hardel/fakehw/cpu0 name \"it's \\\"quoted\\\" # not a comment\"\n"
                      "set /org/brunto/hardel/fakehw/cpu0 vendor -x\n"
                      "set /org/brunto/hardel/fakehw/cpu0 empty ''\n"
                      "set /org/brunto/hardel/fakehw/cpu0 'odd key' \\\\back\n"
                      "condition /org/brunto/hardel/fakehw/cpu0 overheat ''\n");
    // Devices come back one by one, parents first: volume_sda5 leaves together with volume_sda2 in
    // text(), so it is plugged after it here. The size change and the unmount fall between the
    // plugs, so the script has to keep them in that order.
    QTest::addRow("a tree out and back, changed on its return")
        << QByteArray("unplug --tree /org/brunto/hardel/fakehw/storage_disk\n"
                      "plug /org/brunto/hardel/fakehw/storage_disk\n"
                      "plug /org/brunto/hardel/fakehw/volume_sda2\n"
                      "set /org/brunto/hardel/fakehw/storage_disk size 5\n"
                      "plug /org/brunto/hardel/fakehw/volume_sda1\n"
                      "unmount /org/brunto/hardel/fakehw/volume_sda1\n"
                      "plug /org/brunto/hardel/fakehw/volume_sda5\n");
}

// Runs the scenario live, saves the monitor's script and lets the built tool replay it against the
// same machine file. Both signal lists must be equal, order included.
void TestHardelMonitor::replay()
{
    QFETCH(QByteArray, scenario);
    const Session live = monitored(scenario);
    // Two empty lists would compare equal, so a scenario without signals must fail here.
    QVERIFY(!live.shellSignals.isEmpty());

    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("session.hsh"));
    QVERIFY(writeFile(scriptPath, live.script.toUtf8()));
    const HardelRun replayed = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("shell"), scriptPath});
    QVERIFY(replayed.finished);
    // Checked before the exit code because its message is the more useful one: it shows the tool's
    // errors together with the script that caused them.
    QVERIFY2(replayed.err.isEmpty(), qPrintable(replayed.err + live.script));
    QCOMPARE(replayed.exitCode, 0);
    const QStringList again = signalLines(replayed.out);
    if (again != live.shellSignals) {
        // Printed before the comparison, since QCOMPARE leaves the test when it fails and would
        // not show the script.
        qWarning().noquote() << "script:\n" << live.script;
    }
    QCOMPARE(again, live.shellSignals);
    // Nothing the shell does without a signal (refusals, locks, queries) reaches the script.
    QVERIFY(!live.script.contains(QLatin1String("lock")));
    QVERIFY(!live.script.contains(QLatin1String("broken")));
}

// Uses the same rows, so that both sources of the script are held to the same scenarios.
void TestHardelMonitor::replaySnapshot_data()
{
    replay_data();
}

void TestHardelMonitor::replaySnapshot()
{
    // Written from the machine-file form of the typed interfaces, the way a live machine is
    // recorded, and replayed against the file recorded at the start: the typed signals and the
    // hot-plug come back alike; the generic interface speaks each machine's own keys.
    QFETCH(QByteArray, scenario);
    // Differs from replay() in two ways: the script is written from the Snapshot source, and it is
    // replayed against the machine recorded at the start, not the test's own machine file.
    const Session live = monitored(scenario, MonitorCore::Options(), MonitorScript::Snapshot);
    QTemporaryDir dir;
    const QString machinePath = dir.filePath(QStringLiteral("recorded.xml"));
    const QString scriptPath = dir.filePath(QStringLiteral("session.hsh"));
    QVERIFY(writeFile(machinePath, live.machine));
    QVERIFY(writeFile(scriptPath, live.script.toUtf8()));
    const HardelRun replayed = runHardel({QStringLiteral("--machine"), machinePath, QStringLiteral("shell"), scriptPath});
    QVERIFY(replayed.finished);
    QVERIFY2(replayed.err.isEmpty(), qPrintable(replayed.err + live.script));
    QCOMPARE(replayed.exitCode, 0);
    // Drops only the propertyChanged lines of the generic interface; its conditionRaised lines are
    // still compared. Of the two signals that mounting volume_sda5 gives in text(), the
    // accessibilityChanged one stays. Both lists go through the same filter, so the order of the
    // remaining lines counts.
    auto typed = [](const QStringList &lines) {
        QStringList result;
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("signal GenericInterface.propertyChanged"))) {
                result << line;
            }
        }
        return result;
    };
    const QStringList again = typed(signalLines(replayed.out));
    if (again != typed(live.shellSignals)) {
        qWarning().noquote() << "script:\n" << live.script;
    }
    QCOMPARE(again, typed(live.shellSignals));
}

// Fixes the exact form of the event lines and of the script for one scenario. The times depend on
// how often the clock is read, so one more reading in the monitor would shift all the later ones.
void TestHardelMonitor::text()
{
    const Session session = monitored("mount /org/brunto/hardel/fakehw/volume_sda5\n"
                                      "charge-level /org/brunto/hardel/fakehw/acpi_BAT0 20\n"
                                      "remove /org/brunto/hardel/fakehw/volume_sda1 label\n"
                                      "set /org/brunto/hardel/fakehw/volume_sda1 label \"Holiday \\\"23\\\"\"\n"
                                      "unplug --tree /org/brunto/hardel/fakehw/volume_sda2\n"
                                      "plug /org/brunto/hardel/fakehw/volume_sda2\n"
                                      "condition /org/brunto/hardel/fakehw/cpu0 overheat hot\n");
    // One command can give several events: mounting changes a property and then the accessibility.
    // A level of 20 is reported as 25 percent, so the property and the signal use different
    // scales. A removed property shows no value, and "unplug --tree" reports volume_sda5 before
    // its parent volume_sda2.
    const QStringList expected = {
        QStringLiteral("2026-12-25T12:00:00.500Z /org/brunto/hardel/fakehw/volume_sda5 GenericInterface.propertyChanged isMounted=true (modified)"),
        QStringLiteral("2026-12-25T12:00:00.750Z /org/brunto/hardel/fakehw/volume_sda5 StorageAccess.accessibilityChanged accessible=true"),
        QStringLiteral("2026-12-25T12:00:01.000Z /org/brunto/hardel/fakehw/acpi_BAT0 GenericInterface.propertyChanged currentLevel=20 (modified)"),
        QStringLiteral("2026-12-25T12:00:01.250Z /org/brunto/hardel/fakehw/acpi_BAT0 Battery.chargePercentChanged value=25"),
        QStringLiteral("2026-12-25T12:00:01.500Z /org/brunto/hardel/fakehw/volume_sda1 GenericInterface.propertyChanged label (removed)"),
        QStringLiteral("2026-12-25T12:00:01.750Z /org/brunto/hardel/fakehw/volume_sda1 GenericInterface.propertyChanged label=\"Holiday \\\"23\\\"\" (added)"),
        QStringLiteral("2026-12-25T12:00:02.000Z /org/brunto/hardel/fakehw/volume_sda5 DeviceNotifier.deviceRemoved"),
        QStringLiteral("2026-12-25T12:00:02.250Z /org/brunto/hardel/fakehw/volume_sda2 DeviceNotifier.deviceRemoved"),
        QStringLiteral("2026-12-25T12:00:02.500Z /org/brunto/hardel/fakehw/volume_sda2 DeviceNotifier.deviceAdded"),
        QStringLiteral("2026-12-25T12:00:02.750Z /org/brunto/hardel/fakehw/cpu0 GenericInterface.conditionRaised condition=\"overheat\", reason=\"hot\""),
    };
    QCOMPARE(session.lines, expected);

    // The same events as shell commands, each after the time since the one before.
    const QStringList script = session.script.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A delay runs from the event behind the previous command. The mount comes from the event at
    // 0.500, the accessibility event at 0.750 adds no command, and the charge level follows at
    // 1.000, hence +0.500. "unplug --tree" becomes one plain unplug for each removed device, child
    // first, and the label keeps its quotes and escapes.
    const QStringList expectedScript = {
        QStringLiteral("# hardel shell script written by hardel monitor, started 2026-12-25T12:00:00.250Z"),
        QStringLiteral("# Replay: hardel shell --machine MACHINE.xml SCRIPT, against the machine as it was at the start."),
        QStringLiteral("# +0.250 s"),
        QStringLiteral("mount /org/brunto/hardel/fakehw/volume_sda5"),
        QStringLiteral("# +0.500 s"),
        QStringLiteral("charge-level /org/brunto/hardel/fakehw/acpi_BAT0 20"),
        QStringLiteral("# +0.500 s"),
        QStringLiteral("remove /org/brunto/hardel/fakehw/volume_sda1 label"),
        QStringLiteral("# +0.250 s"),
        QStringLiteral("set /org/brunto/hardel/fakehw/volume_sda1 label \"Holiday \\\"23\\\"\""),
        QStringLiteral("# +0.250 s"),
        QStringLiteral("unplug /org/brunto/hardel/fakehw/volume_sda5"),
        QStringLiteral("# +0.250 s"),
        QStringLiteral("unplug /org/brunto/hardel/fakehw/volume_sda2"),
        QStringLiteral("# +0.250 s"),
        QStringLiteral("plug /org/brunto/hardel/fakehw/volume_sda2"),
        QStringLiteral("# +0.250 s"),
        QStringLiteral("condition /org/brunto/hardel/fakehw/cpu0 overheat hot"),
    };
    QCOMPARE(script, expectedScript);
}

// Checks the JSON form of property changes, typed signals and a removal by content, not by
// spelling.
void TestHardelMonitor::json()
{
    MonitorCore::Options options;
    options.json = true;
    const Session session = monitored("mount /org/brunto/hardel/fakehw/volume_sda5\n"
                                      "remove /org/brunto/hardel/fakehw/volume_sda5 fsType\n"
                                      "charge-state /org/brunto/hardel/fakehw/acpi_BAT0 Charging\n"
                                      "unplug /org/brunto/hardel/fakehw/cpu0\n",
                                      options);
    // Both sides are parsed before they are compared, so spacing, line breaks and the order of
    // keys in these strings do not matter. A property change lists its keys under "changes" and
    // leaves "arguments" empty, while a typed signal has arguments and no "changes". A removed key
    // has no "value". The charge state is the text "charging" as a property but the number 1 in
    // the signal.
    const QList<QByteArray> expected = {
        R"({"time": "2026-12-25T12:00:00.500Z", "udi": "/org/brunto/hardel/fakehw/volume_sda5", "interface": "GenericInterface",
            "signal": "propertyChanged", "arguments": {}, "changes": [{"key": "isMounted", "change": "modified", "value": true}]})",
        R"({"time": "2026-12-25T12:00:00.750Z", "udi": "/org/brunto/hardel/fakehw/volume_sda5", "interface": "StorageAccess",
            "signal": "accessibilityChanged", "arguments": {"accessible": true}})",
        R"({"time": "2026-12-25T12:00:01.000Z", "udi": "/org/brunto/hardel/fakehw/volume_sda5", "interface": "GenericInterface",
            "signal": "propertyChanged", "arguments": {}, "changes": [{"key": "fsType", "change": "removed"}]})",
        R"({"time": "2026-12-25T12:00:01.250Z", "udi": "/org/brunto/hardel/fakehw/acpi_BAT0", "interface": "GenericInterface",
            "signal": "propertyChanged", "arguments": {}, "changes": [{"key": "chargeState", "change": "modified", "value": "charging"}]})",
        R"({"time": "2026-12-25T12:00:01.500Z", "udi": "/org/brunto/hardel/fakehw/acpi_BAT0", "interface": "Battery",
            "signal": "chargeStateChanged", "arguments": {"newState": 1}})",
        R"({"time": "2026-12-25T12:00:01.750Z", "udi": "/org/brunto/hardel/fakehw/cpu0", "interface": "DeviceNotifier",
            "signal": "deviceRemoved", "arguments": {}})",
    };
    // Must come before the loop, which uses the same index for both lists.
    QCOMPARE(session.lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // One object per line, nothing else on it.
        QJsonParseError error;
        const QJsonDocument line = QJsonDocument::fromJson(session.lines.at(i).toUtf8(), &error);
        // fromJson also reports an error for text after the object, so this enforces one object
        // per line.
        QVERIFY2(error.error == QJsonParseError::NoError && line.isObject(), qPrintable(session.lines.at(i)));
        QCOMPARE(line.object(), QJsonDocument::fromJson(expected.at(i)).object());
    }
}

void TestHardelMonitor::query()
{
    // A device shows while it matches, and in the change that makes it stop matching; a device
    // that never matches is not shown.
    MonitorCore::Options options;
    // volume_sda5 starts to match when it is mounted, and volume_sda1 matches from the start.
    // Unmounting volume_sda1 still shows both of its signals; its new label and its removal come
    // later and stay hidden. volume_sda5 is still mounted when it is unplugged, so its removal
    // shows. volume_sda2 gets a label but never matches.
    options.query = QStringLiteral("[IS StorageAccess AND StorageAccess.accessible == true]");
    const Session session = monitored("mount /org/brunto/hardel/fakehw/volume_sda5\n"
                                      "set /org/brunto/hardel/fakehw/volume_sda2 label x\n"
                                      "unmount /org/brunto/hardel/fakehw/volume_sda1\n"
                                      "set /org/brunto/hardel/fakehw/volume_sda1 label y\n"
                                      "unplug /org/brunto/hardel/fakehw/volume_sda5\n"
                                      "unplug /org/brunto/hardel/fakehw/volume_sda1\n",
                                      options);
    QStringList udis;
    for (const QString &line : session.lines) {
        // Field 0 is the time; fields 1 and 2 are the UDI and the signal name. The values after
        // them are left out, as this test is only about which events get through.
        udis << line.section(QLatin1Char(' '), 1, 2);
    }
    const QStringList expected = {
        QStringLiteral("/org/brunto/hardel/fakehw/volume_sda5 GenericInterface.propertyChanged"),
        QStringLiteral("/org/brunto/hardel/fakehw/volume_sda5 StorageAccess.accessibilityChanged"),
        QStringLiteral("/org/brunto/hardel/fakehw/volume_sda1 GenericInterface.propertyChanged"),
        QStringLiteral("/org/brunto/hardel/fakehw/volume_sda1 StorageAccess.accessibilityChanged"),
        QStringLiteral("/org/brunto/hardel/fakehw/volume_sda5 DeviceNotifier.deviceRemoved"),
    };
    QCOMPARE(udis, expected);
}

// The query ends after AND with no right-hand side. The tool must give up with exit code 1 and
// repeat the query in its message.
void TestHardelMonitor::badQuery()
{
    const HardelRun run = runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("monitor"), QStringLiteral("--query"),
                                     QStringLiteral("IS Battery AND")});
    // A monitor that accepted the query would go on watching, so the end of the run is checked
    // first.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QLatin1String("hardel monitor: the query does not parse: IS Battery AND")), qPrintable(run.err));
}

// One row for each signal that must end the monitor in an orderly way.
void TestHardelMonitor::stopSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGINT") << int(SIGINT);
    QTest::addRow("SIGTERM") << int(SIGTERM);
}

// Starts the real tool, waits until it watches, sends the signal and expects an ordinary exit with
// code 0. It uses QProcess directly because it needs the process id while the tool is still
// running.
void TestHardelMonitor::stopSignal()
{
#ifdef HARDEL_TOOL_EMULATOR
    QSKIP("QProcess cannot start a program under the emulator, and the test must signal it while it runs");
#else
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("session.hsh"));
    QProcess monitor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // initTestCase() set this variable for the test process. Without it the child can take its
    // machine only from the -m option.
    environment.remove(QStringLiteral("HARDEL_FAKEHW"));
    monitor.setProcessEnvironment(environment);
    monitor.start(QStringLiteral(HARDEL_TOOL),
                  {QStringLiteral("-m"), testMachine(), QStringLiteral("monitor"), QStringLiteral("--script"), scriptPath});
    QVERIFY(monitor.waitForStarted());
    // The header is written once the monitor watches, after its handlers are in place.
    QTRY_VERIFY(fileContent(scriptPath).contains("# Replay: "));
    // If the tool had already ended, the signal below would not be sent to a running monitor.
    QVERIFY(monitor.state() == QProcess::Running);
    ::kill(pid_t(monitor.processId()), signal);
    QVERIFY(monitor.waitForFinished(10000));
    // By default either signal kills a process, which QProcess reports as CrashExit. NormalExit
    // therefore shows that the tool handled the signal and left by itself.
    QCOMPARE(monitor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(monitor.exitCode(), 0);
    QCOMPARE(monitor.readAllStandardError(), QByteArray());
#endif
}

// The GUI-less main creates a QCoreApplication, which is enough for the event loops and processes
// used here and needs no display.
QTEST_GUILESS_MAIN(TestHardelMonitor)
#include "tst_hardelmonitor.moc"
