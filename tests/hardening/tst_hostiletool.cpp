// The hardel tool on hostile machine files, trees and queries: it ends normally every time, in
// time linear in the machine and in bounded memory, "check" refuses exactly what the library
// refuses, the listing of a refused file fails with status 2, and no control character of a
// device's name reaches a terminal.
//
// Time is bounded by the test's timeout; memory by an address-space limit on the tool, where
// neither a sanitizer nor an emulator reserves address space of its own.

#include "../tools/hardelprocess.h"
#include "hostileinput.h"

#include <signalprinter.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HOSTILE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HOSTILE_SANITIZED 1
#endif
#endif

namespace
{
// Far above what the tool needs for any machine below (it stays under 100 MB), far below what
// holding a deep tree's padded rows or nested JSON copies took.
const int addressSpaceMegabytes = 256;

struct CountedRun {
    bool finished = false;
    int exitCode = -1;
    int matches = -1; ///< output lines holding the pattern
    QString err;
};

// Runs the tool through a shell that limits its address space and counts the lines of its
// output that hold @p pattern, so that output of hundreds of megabytes goes no further.
CountedRun runCounted(const QStringList &arguments, const QString &pattern, const QByteArray &input = QByteArray())
{
#if defined(HOSTILE_SANITIZED) || defined(HARDEL_TOOL_EMULATOR)
    const int limit = 0;
#else
    const int limit = addressSpaceMegabytes * 1024;
#endif
    const QString script = QStringLiteral("pattern=$1; limit=$2; shift 2\n"
                                          "if [ \"$limit\" -gt 0 ]; then ulimit -v \"$limit\" || exit 125; fi\n"
                                          "{ \"$@\"; echo \"exit $?\" >&2; } | grep -c -F -e \"$pattern\"\n"
                                          "exit 0\n");
    const ProgramRun ran = runProgram(QStringLiteral("/bin/sh"),
                                      QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), pattern, QString::number(limit)}
                                          + hardelCommand(arguments),
                                      hardelEnvironment(), input);
    CountedRun run;
    run.err = QString::fromUtf8(ran.err);
    const int status = run.err.lastIndexOf(QLatin1String("exit "));
    if (ran.finished && ran.exitCode == 0 && status >= 0) {
        run.finished = true;
        run.exitCode = run.err.mid(status + 5).trimmed().toInt();
        run.err.truncate(status);
        run.matches = QString::fromUtf8(ran.out).trimmed().toInt();
    }
    return run;
}

bool hasControls(const QString &text)
{
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\n')) || (c.unicode() >= 0x7f && c.unicode() <= 0x9f) || c.unicode() == 0x202e) {
            return true;
        }
    }
    return false;
}
}

using namespace Hostile;

class TestHostileTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void hostileFiles_data();
    void hostileFiles();
    void hostileQueries_data();
    void hostileQueries();
    void hostileTrees_data();
    void hostileTrees();
    void unreadableMachineFiles_data();
    void unreadableMachineFiles();
    void controlCharacters_data();
    void controlCharacters();
    void outsidePrefix();
    void watchesFollowObjects();
    void longScript();

private:
    QTemporaryDir m_dir;
};

void TestHostileTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestHostileTool::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // empty when the file is loaded

    const QByteArray bigEntity = "<!DOCTYPE machine [\n<!ENTITY big \"" + QByteArray(4000, 'x') + "\">\n]>\n";
    QTest::addRow("billion laughs") << billionLaughs() << QStringLiteral("entity references add more than 1048576 characters to the text");
    QTest::addRow("one entity named 20000 times") << quadraticBlowup(4000, 20000)
                                                  << QStringLiteral("entity references add more than 1048576 characters to the text");
    QTest::addRow("one entity named 20000 times in an attribute")
        << bigEntity + "<machine x=\"" + QByteArray("&big;").repeated(20000) + "\"/>\n"
        << QStringLiteral("entity references add more than 1048576 characters to the text");
    QTest::addRow("100000 levels deep") << nestedElements(100000) << QStringLiteral("elements nested deeper than 256 levels");
    QTest::addRow("NUL byte") << machineWithName(QByteArray("a\0b", 3)) << QStringLiteral("Unexpected ''");
    QTest::addRow("invalid UTF-8") << machineWithName("x", QByteArray(), fakeUdi("\xff")) << QStringLiteral("Encountered incorrectly encoded content");
    QTest::addRow("external entity") << machineWithName("[&s;]", "<!DOCTYPE machine [\n<!ENTITY s SYSTEM \"file:///etc/passwd\">\n]>\n")
                                     << QString();
    QTest::addRow("256 levels deep") << nestedElements(256) << QString();
}

void TestHostileTool::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    const QString path = m_dir.filePath(QStringLiteral("machine.xml"));
    QVERIFY(Hostile::writeFile(path, content));

    const HardelRun check = runHardel({QStringLiteral("check"), QStringLiteral("--json"), path});
    QVERIFY2(check.finished, qPrintable(check.err));
    const QJsonArray problems = QJsonDocument::fromJson(check.out.toUtf8()).object().value(QStringLiteral("problems")).toArray();
    const HardelRun list = runHardel({QStringLiteral("--machine"), path, QStringLiteral("list")});
    QVERIFY2(list.finished, qPrintable(list.err));
    // A file the library refuses is a file the tool cannot read.
    QCOMPARE(list.exitCode, reason.isEmpty() ? 0 : 2);

    if (reason.isEmpty()) {
        QCOMPARE(check.exitCode, 0);
        QCOMPARE(problems.size(), 0);
        QVERIFY2(list.out.contains(QLatin1String(fakeUdi("victim"))), qPrintable(list.out));
        QVERIFY(!list.out.contains(QLatin1String("root:")));
        return;
    }
    // One XML error that says why, and the library loads nothing, saying so once.
    QCOMPARE(check.exitCode, 1);
    QCOMPARE(problems.size(), 1);
    const QJsonObject problem = problems.at(0).toObject();
    QCOMPARE(problem.value(QStringLiteral("kind")).toString(), QStringLiteral("xml-error"));
    QCOMPARE(problem.value(QStringLiteral("message")).toString(),
             QStringLiteral("XML error: %1; the simulated backend loads no device from this file").arg(reason));
    QVERIFY(!list.out.contains(QLatin1String(fakeUdi("victim"))));
    QCOMPARE(list.err.count(QStringLiteral("Error while creating the QDomDocument.")), 1);
}

void TestHostileTool::hostileQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("warning"); // a line the tool must write on its error stream

    // A single argument may hold at most 128 KiB.
    QTest::addRow("100 KB of bad bytes") << QString(100000, QLatin1Char('!')) << 1 << QStringList() << QString();
    QTest::addRow("100000 open brackets") << QString(100000, QLatin1Char('[')) << 1 << QStringList() << QString();
    QTest::addRow("8000 levels deep") << QString(8000, QLatin1Char('[')) + QStringLiteral("IS Processor") + QStringLiteral(" OR IS Camera]").repeated(8000)
                                      << 0 << QStringList{udi("cpu0")} << QString();
    // Names that do not exist match nothing silently in the library; the tool says so.
    QTest::addRow("unknown property") << QStringLiteral("Battery.bogus == 1") << 1 << QStringList()
                                      << QStringLiteral("hardel query: warning: Battery has no property \"bogus\"; its properties: present, type, chargePercent,");
    QTest::addRow("unknown interface inside brackets")
        << QStringLiteral("[IS Batery OR IS Processor]") << 1 << QStringList{udi("cpu0")}
        << QStringLiteral("hardel query: warning: \"Batery\" is no interface name (names are case-sensitive): GenericInterface, ");
    QTest::addRow("names inside a quoted text are no names") << QStringLiteral("Processor.number == 'Bogus.bogus IS Nothing'") << 0
                                                             << QStringList() << QString();
    QTest::addRow("1000 unknown names, each once")
        << QString(999, QLatin1Char('[')) + QStringLiteral("Nothing.x == 1") + QStringLiteral(" OR Nothing.x == 1]").repeated(999) << 1
        << QStringList() << QStringLiteral("hardel query: warning: \"Nothing\" is no interface name");
}

void TestHostileTool::hostileQueries()
{
    QFETCH(QString, query);
    QFETCH(int, exitCode);
    QFETCH(QStringList, listed);
    QFETCH(QString, warning);

    const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("query"), query});
    QVERIFY2(run.finished, qPrintable(run.err.left(400)));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.outLines(), listed);
    // At most ten bytes reported, each quoting the query once.
    QVERIFY(run.err.size() < 12 * (query.size() + 200));
    if (!warning.isEmpty()) {
        QVERIFY2(run.err.contains(warning), qPrintable(run.err.left(400)));
        QCOMPARE(run.err.count(QLatin1String("warning: ")), 1);
    }
}

void TestHostileTool::hostileTrees_data()
{
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("matches"); // output lines holding the pattern

    // Under an emulator every instruction costs tens: a smaller machine still shows a quadratic
    // cost, which the address-space limit does not watch there.
#ifdef HARDEL_TOOL_EMULATOR
    const int depth = 2000;
#else
    const int depth = 10000;
#endif
    const QByteArray chain = deviceChain(depth);
    const QString json = QStringLiteral("\"udi\": ");
    // Once recursive and copying each level's JSON into the next: a stack overflow or gigabytes.
    QTest::addRow("list --json, %d deep", depth) << chain << QStringList{QStringLiteral("list"), QStringLiteral("--json")} << QByteArray()
                                             << json << depth;
    // Every padded row was held at once (the rows are 20000 characters wide here).
    QTest::addRow("list, %d deep", depth) << chain << QStringList{QStringLiteral("list")} << QByteArray() << QStringLiteral("fakehw/d")
                                      << depth;
    QTest::addRow("list --json, a ring of %d", depth) << deviceChain(depth, true) << QStringList{QStringLiteral("list"), QStringLiteral("--json")}
                                                  << QByteArray() << json << depth;
    // Each listed device walked up the chain to find its nearest listed ancestor.
    const QByteArray comb = batteryComb(depth);
    QTest::addRow("list --type, %d nested", depth) << comb << QStringList{QStringLiteral("list"), QStringLiteral("--type"), QStringLiteral("Battery")}
                                               << QByteArray() << QStringLiteral("/b ") << depth;
    QTest::addRow("list --query --json, %d nested", depth)
        << comb << QStringList{QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("--query"), QStringLiteral("IS Battery")}
        << QByteArray() << json << depth;
    // Each descendant walked up to the unplugged device again.
    QTest::addRow("unplug --tree and plug --tree, %d deep", depth)
        << chain << QStringList{QStringLiteral("shell")}
        << QByteArray("unplug --tree " + fakeUdi("d0") + "\nplug --tree " + fakeUdi("d0") + "\n") << QStringLiteral("signal DeviceNotifier.device")
        << 2 * depth;
}

void TestHostileTool::hostileTrees()
{
    QFETCH(QByteArray, machine);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, pattern);
    QFETCH(int, matches);

    const QString path = m_dir.filePath(QStringLiteral("tree.xml"));
    QVERIFY(Hostile::writeFile(path, machine));
    const CountedRun run = runCounted(QStringList{QStringLiteral("--machine"), path} + arguments, pattern, input);
    QVERIFY2(run.finished, qPrintable(run.err.left(400)));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.matches, matches);
}

void TestHostileTool::unreadableMachineFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // A FIFO made the tool wait for a writer forever; /dev/zero never ends.
    QTest::addRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("it is no regular file");
    QTest::addRow("character device") << QStringLiteral("/dev/zero") << QStringLiteral("it is no regular file");
    QTest::addRow("directory") << QStringLiteral("directory") << QStringLiteral("it is no regular file");
    QTest::addRow("not a machine file") << QStringLiteral("/etc/passwd") << QStringLiteral("the simulated backend refused it");
    QTest::addRow("missing") << QStringLiteral("missing") << QStringLiteral("cannot read machine file");
}

void TestHostileTool::unreadableMachineFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QString path = kind;
    if (kind == QLatin1String("fifo")) {
        path = m_dir.filePath(QStringLiteral("machine.fifo"));
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("directory")) {
        path = m_dir.path();
    } else if (kind == QLatin1String("missing")) {
        path = m_dir.filePath(QStringLiteral("no-such-machine.xml"));
    }
    for (const QString &command : {QStringLiteral("list"), QStringLiteral("query"), QStringLiteral("details")}) {
        QStringList arguments{QStringLiteral("--machine"), path, command};
        if (command != QLatin1String("list")) {
            arguments << (command == QLatin1String("query") ? QStringLiteral("IS Battery") : udi("cpu0"));
        }
        const HardelRun run = runHardel(arguments);
        QVERIFY2(run.finished, qPrintable(command));
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
}

void TestHostileTool::controlCharacters_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("escaped"); // what the output shows for the name

    // A newline, the C1 control CSI (U+009B), a right-to-left override (U+202E); XML 1.0 allows
    // all three, and a backslash that must not pass for an escape.
    const QString shown = QStringLiteral("a\\nb\\x9b2J\\u202etxt.exe\\\\");
    QTest::addRow("list") << QStringList{QStringLiteral("list")} << shown;
    QTest::addRow("list --flat") << QStringList{QStringLiteral("list"), QStringLiteral("--flat")} << shown;
    QTest::addRow("details") << QStringList{QStringLiteral("details"), QString::fromLatin1(fakeUdi("victim"))} << shown;
    QTest::addRow("query") << QStringList{QStringLiteral("query"), QStringLiteral("IS Battery")} << QString();
}

void TestHostileTool::controlCharacters()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, escaped);

    const QString name = QString::fromUtf8("a\nb\xc2\x9b" "2J\xe2\x80\xaetxt.exe\\");
    const QString path = m_dir.filePath(QStringLiteral("names.xml"));
    QVERIFY(Hostile::writeFile(path, machineWithName(name.toUtf8())));
    const HardelRun run = runHardel(QStringList{QStringLiteral("--machine"), path} + arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!hasControls(run.out), qPrintable(run.out));
    if (!escaped.isEmpty()) {
        QVERIFY2(run.out.contains(escaped), qPrintable(run.out));
    }
    if (arguments.constFirst() == QLatin1String("list")) {
        QCOMPARE(run.outLines().size(), 3); // the header and two devices: the newline breaks no row
    }

    // JSON carries the name exactly.
    const HardelRun json = runHardel(QStringList{QStringLiteral("--machine"), path} + arguments + QStringList{QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 0);
    QVERIFY2(!hasControls(json.out), qPrintable(json.out));
    const QJsonArray devices = QJsonDocument::fromJson(json.out.toUtf8()).object().value(QStringLiteral("devices")).toArray();
    QJsonObject victim;
    for (const QJsonValue &device : devices) {
        if (device.toObject().value(QStringLiteral("udi")).toString() == QLatin1String(fakeUdi("victim"))) {
            victim = device.toObject();
        }
    }
    QCOMPARE(victim.value(QStringLiteral("product")).toString(), name);
}

void TestHostileTool::outsidePrefix()
{
    // The library never hands such a UDI to the simulated backend, so the tool must not show it.
    const QString path = m_dir.filePath(QStringLiteral("outside.xml"));
    QVERIFY(Hostile::writeFile(path, machineWithName("Victim", QByteArray(), "/elsewhere/victim")));
    for (const QStringList &format : {QStringList(), QStringList{QStringLiteral("--json")}}) {
        const HardelRun run = runHardel(QStringList{QStringLiteral("--machine"), path, QStringLiteral("list")} + format);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QLatin1String(fakeUdi("bystander"))), qPrintable(run.out));
        QVERIFY2(!run.out.contains(QLatin1String("/elsewhere/victim")), qPrintable(run.out));
    }
}

void TestHostileTool::watchesFollowObjects()
{
    // The shell watches every typed interface of every device; a device plugged in 100000 times
    // brings 100000 interfaces. What is kept for each must go with it.
    QByteArray sink;
    QBuffer buffer(&sink);
    buffer.open(QIODevice::WriteOnly);
    QTextStream out(&buffer);
    Hardel::Tools::SignalPrinter printer(out);
    QTimer kept;
    printer.watch(&kept, QObject::staticMetaObject, QStringLiteral("Kept"), QString());
    const int perObject = printer.watchedSignals();
    QVERIFY(perObject > 0);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        auto *timer = new QTimer;
        printer.watch(timer, QObject::staticMetaObject, QStringLiteral("Timer"), QString());
        QCOMPARE(printer.watchedSignals(), 2 * perObject);
        delete timer;
        QCOMPARE(printer.watchedSignals(), perObject);
    }
    // The one left still speaks.
    QMetaObject::invokeMethod(&kept, "timeout", Qt::DirectConnection);
    out.flush();
    QVERIFY2(sink.contains("signal Kept.timeout"), sink.constData());
}

void TestHostileTool::longScript()
{
    // A script of any length runs in flat memory: the history keeps the last thousand commands,
    // numbered as they came, and every plug cycle's watches go with the unplugged device.
    const QByteArray battery = udi("acpi_BAT0").toUtf8();
    const QByteArray script = QByteArray("unplug " + battery + "\nplug " + battery + "\n").repeated(1500) + "history\n!2999\n!2000\n";
    const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("shell"), QStringLiteral("--no-echo"),
                                     QStringLiteral("--keep-going"), QStringLiteral("-")},
                                    script);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1); // !2000 has gone
    QCOMPARE(run.err, QStringLiteral("<stdin>:3003: no command 2000 in the history\n"));
    const QStringList lines = run.outLines();
    QCOMPARE(lines.count(QStringLiteral("signal DeviceNotifier.deviceRemoved(udi=\"%1\")").arg(udi("acpi_BAT0"))), 1501);
    // "history" itself is the thousandth entry.
    const int first = lines.indexOf(QStringLiteral("2002  plug ") + udi("acpi_BAT0"));
    QVERIFY2(first >= 0, qPrintable(run.out.right(2000)));
    QCOMPARE(lines.value(first + 998), QStringLiteral("3000  plug ") + udi("acpi_BAT0"));
    QCOMPARE(lines.value(first + 999), QStringLiteral("3001  history"));
    QCOMPARE(lines.value(first - 1), QStringLiteral("signal DeviceNotifier.deviceAdded(udi=\"%1\")").arg(udi("acpi_BAT0")));
}

QTEST_GUILESS_MAIN(TestHostileTool)
#include "tst_hostiletool.moc"
