// The manual page and the bash completion of the hardel tool against its own help texts.

#include "hardelprocess.h"

#include <QtCore/QFileInfo>
#include <QtTest/QtTest>

// Checks the generated manual page and the bash completion against what the built tool prints. The
// page test asks the tool for its command list, then for the help of each command, and looks for
// those lines in the page. The completion test runs the completion function in a real bash, one
// data row at a time, and compares the replies as an ordered list. Each test skips itself where
// the build or the system lacks what it needs.
class TestHardelManual : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manualPage();
    void bashCompletion_data();
    void bashCompletion();
};

void TestHardelManual::manualPage()
{
#ifndef HARDEL_MANPAGE
    QSKIP("no manual page in this build (no help2man, or a cross build)");
#else
    QFile file(QStringLiteral(HARDEL_MANPAGE));
    QVERIFY2(file.open(QIODevice::ReadOnly), HARDEL_MANPAGE);
    const QString page = QString::fromUtf8(file.readAll());
    // Every line of every command's help stands in the page, as roff writes it.
    const HardelRun help = runHardel({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QStringList commands;
    for (const QString &line : help.outLines()) {
        // A command line has two spaces, a name of lower-case letters and hyphens, and two more
        // spaces: "  list  Some text" gives "list". A name followed by a single space is passed
        // over.
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^  ([a-z-]+)  ")).match(line);
        if (match.hasMatch()) {
            commands << match.captured(1);
        }
    }
    // Without this check a changed help layout could leave the list empty, and the loop below
    // would pass without comparing anything.
    QVERIFY(commands.contains(QStringLiteral("list")) && commands.contains(QStringLiteral("record")));
    for (const QString &command : qAsConst(commands)) {
        const HardelRun run = runHardel({command, QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        // The newline closes the heading, so a longer name that merely begins with this command
        // does not count.
        QVERIFY2(page.contains(QStringLiteral(".SS ") + command + QLatin1Char('\n')), qPrintable(command));
        for (QString line : run.outLines()) {
            // Backslashes go first, or the one in the "\&" added below would be escaped too:
            // ".a\b" becomes "\&.a\eb".
            line.replace(QLatin1Char('\\'), QLatin1String("\\e"));
            if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\''))) {
                line.prepend(QLatin1String("\\&"));
            }
            // This is a substring search over the whole page: neither the order of the lines nor
            // their section is checked, and an empty line matches.
            QVERIFY2(page.contains(line), qPrintable(command + QLatin1String(": ") + line));
        }
    }
#endif
}

void TestHardelManual::bashCompletion_data()
{
    QTest::addColumn<QStringList>("words"); // the last is the one completed
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("command") << QStringList{QStringLiteral("de")} << QStringList{QStringLiteral("details")};
    QTest::addRow("global option") << QStringList{QStringLiteral("--ma")} << QStringList{QStringLiteral("--machine")};
    QTest::addRow("command option from its help") << QStringList{QStringLiteral("list"), QStringLiteral("--fl")}
                                                  << QStringList{QStringLiteral("--flat")};
    QTest::addRow("interface name") << QStringList{QStringLiteral("list"), QStringLiteral("--type"), QStringLiteral("Bat")}
                                    << QStringList{QStringLiteral("Battery")};
    QTest::addRow("UDI of the named machine")
        << QStringList{QStringLiteral("-m"), testMachine(), QStringLiteral("details"), QStringLiteral("/org/brunto/hardel/fakehw/vol")}
        << QStringList{udi("volume_sda1"), udi("volume_sda2"), udi("volume_sda5")};
    QTest::addRow("help topic") << QStringList{QStringLiteral("help"), QStringLiteral("re")} << QStringList{QStringLiteral("record")};
}

void TestHardelManual::bashCompletion()
{
#ifdef HARDEL_TOOL_EMULATOR
    QSKIP("the completion runs the tool by its name, which an emulated build cannot");
#else
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty()) {
        QSKIP("bash is not installed");
    }
    // The words travel as arguments; the script hands them to the completion function as bash would.
    const QString script = QStringLiteral(
        "source \"$1\"; PATH=\"$2:$PATH\"; shift 2\n"
        "COMP_WORDS=(hardel \"$@\"); COMP_CWORD=$#; COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
        "_hardel; printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    // After -c and the script, "bash" becomes $0, the completion file $1 and the tool's directory
    // $2; "shift 2" leaves only the words. For "list --fl", $# is 2, which is the index of "--fl"
    // because "hardel" takes index 0.
    const ProgramRun run = runProgram(bash,
                                      QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"), QStringLiteral(HARDEL_COMPLETION),
                                                  QFileInfo(QStringLiteral(HARDEL_TOOL)).absolutePath()}
                                          + words,
                                      hardelEnvironment());
    QVERIFY(run.finished);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    // With no replies printf still prints one empty line, which SkipEmptyParts drops.
    QCOMPARE(QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
#endif
}

QTEST_GUILESS_MAIN(TestHardelManual)
#include "tst_hardelmanual.moc"
