// "hardel shell": scenarios replayed against a machine, with every signal in the transcript.

#include "hardelprocess.h"
#include "shell.h"

#include <Hardel/MachineFileScope>

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

namespace
{
// Tests the shell command by feeding it scripts or piped input in a child process and comparing
// its output, errors and exit code with what is expected. Each run loads the same test machine
// anew, so no test sees the changes of another. Most scripts go through one helper that puts them
// in a temporary file; long transcripts are compared with a file from the test data. One test also
// runs the shell inside this process, in a thread of its own, to get a reference for the order of
// signals.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The message takes the place of the content, so a missing file shows up in the failed
        // comparison by its path instead of as an empty list.
        return {QStringLiteral("cannot read ") + path};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The newline at the end of a file leaves one empty entry after the split: "a\nb\n" gives a, b
    // and an empty string. Just that one is taken off; blank lines inside the file stay, as they
    // are part of the transcript.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Writes the script to a temporary file and runs the tool on it. The options are placed after the
// word shell, so they reach that command and not the tool as a whole.
HardelRun runScript(const QByteArray &script, const QStringList &options = QStringList())
{
    QTemporaryDir dir;
    // The file name matters: the tool puts it before its error messages, and the tests look for
    // "script.txt:4: " and the like. The folder is deleted on return, when the tool is done with
    // it.
    const QString path = dir.path() + QStringLiteral("/script.txt");
    if (!writeFile(path, script)) {
        return HardelRun();
    }
    return runHardel(QStringList{QStringLiteral("-m"), testMachine(), QStringLiteral("shell")} + options + QStringList{path});
}

// What a shell that watches every device from its start prints for @p script, in a thread of
// its own on a fresh machine.
QString watchingFromTheStart(const QByteArray &script)
{
    QString printed;
    QScopedPointer<QThread> thread(QThread::create([&] {
        // Created inside the thread and ahead of the shell, so that the shell finds the test
        // machine when it is built.
        const Hardel::MachineFileScope scope(testMachine());
        QString errors;
        QTextStream out(&printed), err(&errors);
        Hardel::Tools::Shell::Options options;
        // Matches the --keep-going of the run this text is compared with; otherwise a failing line
        // would end one of the two earlier than the other.
        options.keepGoing = true;
        Hardel::Tools::Shell shell(out, err, options);
        // The stream needs an array it may point to for writing, and the parameter is const, so it
        // gets a copy.
        QByteArray text = script;
        QTextStream input(&text);
        shell.run(input, QStringLiteral("script"));
        out.flush();
    }));
    thread->start();
    // The thread writes into printed by reference; it may be returned only once the thread has
    // ended.
    thread->wait();
    return printed;
}
}

class TestHardelShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transcript();
    void standardInput();
    // Qt Test calls this first to get the table, then runs failingLine() once for each row. The
    // pairing is by name, so the two have to be renamed together.
    void failingLine_data();
    void failingLine();
    void keepGoing();
    void watchedWhenReached_data();
    void watchedWhenReached();
    void shellHelp();
    void noMachine();
    void terminal();
};

void TestHardelShell::transcript()
{
    // Removal order (deepest first), return order (parents first), devices watched again after
    // they come back, mount and charge signals, refusals of a broken or locked device.
    const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("shell"),
                                     QStringLiteral(HARDEL_TEST_DATA "/hardeltool-scenario.txt")});
    QVERIFY(run.finished);
    // Checked before the exit code, so that a failing scenario reports its message and not merely
    // a number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.outLines(), fileLines(QStringLiteral(HARDEL_TEST_DATA "/hardeltool-scenario.out")));
}

void TestHardelShell::standardInput()
{
    // Piped input is echoed after the prompt; "!N" repeats a command; "quit" stops reading.
    const QByteArray input = "list --flat --type Battery\n"
                             "\n"
                             "history\n"
                             "!1\n"
                             "quit\n"
                             "unplug /org/brunto/hardel/fakehw/acpi_BAT0\n";
    const HardelRun run = runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("shell")}, input);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The blank input line is neither echoed nor counted, which is why history is number 2, and it
    // lists itself. "!1" is echoed as typed and then prints the battery table again. The unplug
    // after quit leaves no line.
    const QStringList expected = {
        QStringLiteral("hardel> list --flat --type Battery"),
        QStringLiteral("UDI                                  PRODUCT      VENDOR  ICON    EMBLEMS"),
        QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT0  Battery Bay  -       hwinfo  -"),
        QStringLiteral("hardel> history"),
        QStringLiteral("   1  list --flat --type Battery"),
        QStringLiteral("   2  history"),
        QStringLiteral("hardel> !1"),
        QStringLiteral("UDI                                  PRODUCT      VENDOR  ICON    EMBLEMS"),
        QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT0  Battery Bay  -       hwinfo  -"),
        QStringLiteral("hardel> quit"),
    };
    QCOMPARE(run.outLines(), expected);
}

void TestHardelShell::failingLine_data()
{
    // The first column is the line put into the script, the second the message expected after the
    // file name and line number.
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<QString>("message");

    QTest::addRow("unknown UDI") << QByteArray("set /org/brunto/hardel/fakehw/nothing a b")
                                 << QStringLiteral("no device /org/brunto/hardel/fakehw/nothing");
    QTest::addRow("unknown command") << QByteArray("mout /org/brunto/hardel/fakehw/volume_sda1")
                                     << QStringLiteral("unknown command mout");
    QTest::addRow("missing argument") << QByteArray("set /org/brunto/hardel/fakehw/cpu0 number")
                                      << QStringLiteral("set: missing UDI KEY VALUE");
    QTest::addRow("unknown option") << QByteArray("unplug --all /org/brunto/hardel/fakehw/cpu0")
                                    << QStringLiteral("Unknown option 'all'");
    QTest::addRow("unterminated quote") << QByteArray("lock /org/brunto/hardel/fakehw/cpu0 \"why")
                                        << QStringLiteral("unterminated double quote");
    QTest::addRow("no storage access") << QByteArray("mount /org/brunto/hardel/fakehw/cpu0")
                                       << QStringLiteral("/org/brunto/hardel/fakehw/cpu0 has no storage access");
    QTest::addRow("no battery") << QByteArray("charge-level /org/brunto/hardel/fakehw/cpu0 10")
                                << QStringLiteral("/org/brunto/hardel/fakehw/cpu0 has no battery");
    QTest::addRow("level not a number") << QByteArray("charge-level /org/brunto/hardel/fakehw/acpi_BAT0 ten")
                                        << QStringLiteral("charge-level: ten is not a number");
    QTest::addRow("no charge state") << QByteArray("charge-state /org/brunto/hardel/fakehw/acpi_BAT0 Full")
                                     << QStringLiteral("charge-state: Full is no charge state");
    // This row and the next tell two refusals apart: cpu0 is present, whereas gpu0 is not present
    // but has not been unplugged in this session either, so there is nothing to bring back.
    QTest::addRow("plug of a present device") << QByteArray("plug /org/brunto/hardel/fakehw/cpu0")
                                              << QStringLiteral("/org/brunto/hardel/fakehw/cpu0 is plugged in already");
    QTest::addRow("plug of a device never unplugged") << QByteArray("plug /org/brunto/hardel/fakehw/gpu0")
                                                      << QStringLiteral("/org/brunto/hardel/fakehw/gpu0 was never unplugged");
    QTest::addRow("bad query") << QByteArray("query IS Battery AND") << QStringLiteral("the query does not parse");
    QTest::addRow("unplugged device") << QByteArray("lock /org/brunto/hardel/fakehw/volume_sda1")
                                      << QStringLiteral("no device /org/brunto/hardel/fakehw/volume_sda1 (unknown or unplugged)");
}

void TestHardelShell::failingLine()
{
    // Line 4 fails: the script stops there with the line number, and line 5 never runs.
    QFETCH(QByteArray, failing);
    QFETCH(QString, message);
    const QByteArray script = "# setting up\n"
                              "unplug /org/brunto/hardel/fakehw/volume_sda1\n"
                              "\n"
                              + failing + "\n"
                              "unplug /org/brunto/hardel/fakehw/cpu0\n";
    const HardelRun run = runScript(script);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("script.txt:4: ") + message), qPrintable(run.err));
    // Exactly one message names the script; a second one would mean that the shell went on after
    // the error.
    QCOMPARE(run.err.count(QLatin1String("script.txt:")), 1);
    QVERIFY(run.out.contains(QLatin1String("deviceRemoved(udi=\"/org/brunto/hardel/fakehw/volume_sda1\")")));
    QCOMPARE(run.outLines().last(), QStringLiteral("hardel> ") + QString::fromUtf8(failing));
}

void TestHardelShell::keepGoing()
{
    const QByteArray script = "lock /org/brunto/hardel/fakehw/nothing\n"
                              "unplug /org/brunto/hardel/fakehw/cpu0\n"
                              "unplug /org/brunto/hardel/fakehw/cpu0\n";
    const HardelRun run = runScript(script, {QStringLiteral("--keep-going")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    const QStringList errors = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors.at(0).contains(QLatin1String("script.txt:1: no device /org/brunto/hardel/fakehw/nothing")));
    QVERIFY(errors.at(1).contains(QLatin1String("script.txt:3: no device /org/brunto/hardel/fakehw/cpu0")));
    QCOMPARE(run.out.count(QLatin1String("signal DeviceNotifier.deviceRemoved(udi=\"/org/brunto/hardel/fakehw/cpu0\")")), 1);
}

void TestHardelShell::watchedWhenReached_data()
{
    // Commands that make interfaces of devices no command has reached yet, then changes of
    // them: the interfaces speak in the order of a shell that watched everything at its start.
    QTest::addColumn<QByteArray>("script");
    QTest::addRow("a property query") << QByteArray("query \"StorageAccess.accessible == false\"\n"
                                                    "mount /org/brunto/hardel/fakehw/volume_sda5\n");
    QTest::addRow("a listing with a query") << QByteArray("list --flat --query \"StorageAccess.accessible == true\"\n"
                                                          "unmount /org/brunto/hardel/fakehw/volume_sda1\n");
    QTest::addRow("the look-up by path") << QByteArray("storage /\n"
                                                       "set /org/brunto/hardel/fakehw/volume_sda5 isMounted true\n");
    QTest::addRow("details, a device unplugged and back")
        << QByteArray("details /org/brunto/hardel/fakehw/acpi_BAT0\n"
                      "unplug --tree /org/brunto/hardel/fakehw/storage_disk\n"
                      "plug --tree /org/brunto/hardel/fakehw/storage_disk\n"
                      "charge-level /org/brunto/hardel/fakehw/acpi_BAT0 30\n"
                      "unmount /org/brunto/hardel/fakehw/volume_sda1\n");
}

void TestHardelShell::watchedWhenReached()
{
    QFETCH(QByteArray, script);
    const HardelRun run = runScript(script, {QStringLiteral("--keep-going")});
    QVERIFY(run.finished);
    // Two outputs without any signal would also be equal, so the script has to have caused at
    // least one before the comparison means anything.
    QVERIFY(run.out.contains(QLatin1String("signal ")));
    // The whole text is compared, echoed prompts included, so both the order of the signals and
    // their place between the commands have to agree.
    QCOMPARE(run.out, watchingFromTheStart(script));
}

void TestHardelShell::shellHelp()
{
    const HardelRun run = runScript("help\nset --help\n", {QStringLiteral("--no-echo")});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.out.contains(QLatin1String("hardel> ")));
    for (const char *command : {"plug", "unplug", "set", "remove", "mount", "unmount", "lock", "unlock", "broken",
                                "charge-level", "charge-state", "condition", "history", "list", "query", "details"}) {
        // The newline and two blanks before the name and the blank after it demand an entry of its
        // own. Without them, plug would be found inside unplug and mount inside unmount.
        QVERIFY2(run.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))), command);
    }
    QVERIFY(run.out.contains(QLatin1String("Usage: set UDI KEY VALUE\n")));
}

void TestHardelShell::noMachine()
{
    const HardelRun run = runHardel({QStringLiteral("shell")}, "list\n");
    QVERIFY(run.finished);
    // A shell without a machine ends with 2, unlike a script with a failing line, which ends with
    // 1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QLatin1String("no simulated machine")), qPrintable(run.err));
}

void TestHardelShell::terminal()
{
#ifndef HARDEL_LINE_EDITING
    QSKIP("built without libedit: the shell reads plain lines at a terminal too");
#else
    // script(1) gives the shell a terminal. Tab completes a command, an interface name and an
    // option; the up arrow brings the last line back instead of printing its escape sequence.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty()) {
        QSKIP("script(1) is not installed: no terminal to give the shell");
    }
    QStringList command = hardelCommand({QStringLiteral("-m"), testMachine(), QStringLiteral("shell")});
    for (QString &word : command) {
        // script(1) takes the command as one string and hands it to a shell, so each word is
        // quoted to come out as one argument again.
        word = QLatin1Char('\'') + word + QLatin1Char('\'');
    }
    // The e in -qec makes script(1) return the exit code of the command, without which the check
    // for 0 below would say nothing about the shell. The typescript goes to /dev/null. In the keys
    // sent, \t is Tab and \x1b[A the up arrow, followed by Enter to run the query again.
    const ProgramRun run = runProgram(script, {QStringLiteral("-qec"), command.join(QLatin1Char(' ')), QStringLiteral("/dev/null")},
                                      hardelEnvironment(), "que\t\"IS Batt\t\"\n\x1b[A\nlis\t--fl\t--type Proc\t\nquit\n");
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    // An uncompleted "que" or "lis", or an escape sequence taken as text, would reach the shell as
    // a command it does not know.
    QVERIFY2(!out.contains(QLatin1String("unknown command")), qPrintable(out));
    // The query's answer twice, then the listing of the processor.
    QCOMPARE(out.count(udi("acpi_BAT0")), 2);
    // The UDI has to start a line and be followed by blanks and CPU, as in a row of the listing.
    // It is escaped so that its characters are not read as part of the pattern.
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("\\n%1 +CPU").arg(QRegularExpression::escape(udi("cpu0"))))), qPrintable(out));
#endif
}

QTEST_GUILESS_MAIN(TestHardelShell)
#include "tst_hardelshell.moc"
