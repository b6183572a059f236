// The hardel tool on hostile machine files and queries: it ends normally every time, "check"
// refuses exactly what the library refuses, and the listing of a refused file fails with status 2.

#include "../tools/hardelprocess.h"
#include "hostileinput.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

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

    // A single argument may hold at most 128 KiB.
    QTest::addRow("100 KB of bad bytes") << QString(100000, QLatin1Char('!')) << 1 << QStringList();
    QTest::addRow("100000 open brackets") << QString(100000, QLatin1Char('[')) << 1 << QStringList();
    QTest::addRow("8000 levels deep") << QString(8000, QLatin1Char('[')) + QStringLiteral("IS Processor") + QStringLiteral(" OR IS Camera]").repeated(8000)
                                      << 0 << QStringList{udi("cpu0")};
}

void TestHostileTool::hostileQueries()
{
    QFETCH(QString, query);
    QFETCH(int, exitCode);
    QFETCH(QStringList, listed);

    const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("query"), query});
    QVERIFY2(run.finished, qPrintable(run.err.left(400)));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.outLines(), listed);
    // At most ten bytes reported, each quoting the query once.
    QVERIFY(run.err.size() < 12 * (query.size() + 200));
}

QTEST_GUILESS_MAIN(TestHostileTool)
#include "tst_hostiletool.moc"
