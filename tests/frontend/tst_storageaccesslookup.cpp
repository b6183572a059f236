// Device::storageAccessFromPath over the mount points of tests/data/storage-mounts.xml, laid
// out inside a temporary directory so that the paths asked about exist.

#include "storagetesthelpers.h"

#include <Hardel/Device>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Hardel;
using StorageTest::MessageLog;

namespace
{
const QString prefix = QStringLiteral("/org/brunto/hardel/fakehw/");
}

class TestStorageAccessLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lookup_data();
    void lookup();
    void missingPath_data();
    void missingPath();

private:
    QString expand(QString path) const;

    QTemporaryDir m_dir;
};

QString TestStorageAccessLookup::expand(QString path) const
{
    return path.replace(QLatin1String("@ROOT@"), m_dir.path() + QLatin1String("/root"))
        .replace(QLatin1String("@TMP@"), m_dir.path());
}

void TestStorageAccessLookup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir dir(m_dir.path());
    for (const char *sub : {"root/home/user/secret", "root/media/disk", "root/media/disk2", "root/net/x"}) {
        QVERIFY(dir.mkpath(QLatin1String(sub)));
    }
    QFile file(expand(QStringLiteral("@ROOT@/home/user/file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QFile source(QStringLiteral(HARDEL_TEST_DATA "/storage-mounts.xml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QFile machine(m_dir.filePath(QStringLiteral("machine.xml")));
    QVERIFY(machine.open(QIODevice::WriteOnly));
    machine.write(expand(QString::fromUtf8(source.readAll())).toUtf8());
    machine.close();
    qputenv("HARDEL_FAKEHW", QFile::encodeName(machine.fileName()));

    QVERIFY(Device(prefix + QLatin1String("a_root")).isValid());
}

void TestStorageAccessLookup::lookup_data()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // the device's name after the prefix; empty: none

    QTest::addRow("below two nested mount points") << s("@ROOT@/home/user/file.txt") << s("b_home");
    QTest::addRow("mount point without trailing separator") << s("@ROOT@/home") << s("b_home");
    QTest::addRow("mount point with trailing separator") << s("@ROOT@/home/") << s("b_home");
    QTest::addRow("mount path without separator, outer") << s("@ROOT@") << s("a_root");
    QTest::addRow("directory of the outer volume") << s("@ROOT@/media") << s("a_root");
    QTest::addRow("sibling sharing a prefix") << s("@ROOT@/media/disk2") << s("a_root");
    QTest::addRow("equal mount paths: first listed wins") << s("@ROOT@/media/disk") << s("c_disk");
    QTest::addRow("partition table skipped") << s("@ROOT@/home/user") << s("b_home");
    QTest::addRow("encrypted container skipped") << s("@ROOT@/home/user/secret") << s("b_home");
    QTest::addRow("access without a volume counts") << s("@ROOT@/net/x") << s("g_share");
    QTest::addRow("empty mount path catches the rest") << s("@TMP@") << s("h_unmounted");
    QTest::addRow("file system root") << s("/") << s("h_unmounted");
    QTest::addRow("relative path is not made absolute") << s(".") << s("");
}

void TestStorageAccessLookup::lookup()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    MessageLog messages;
    const Device found = Device::storageAccessFromPath(expand(path));
    if (expected.isEmpty()) {
        QVERIFY(!found.isValid());
    } else {
        QCOMPARE(found.udi(), prefix + expected);
        QVERIFY(found.isValid());
    }
    QVERIFY2(messages.entries.isEmpty(), qPrintable(messages.dump()));
}

void TestStorageAccessLookup::missingPath_data()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted"); // the path as the debug stream quotes it

    QTest::addRow("missing file") << s("@ROOT@/home/nothing") << s("\"@ROOT@/home/nothing\"");
    QTest::addRow("quote and tab escaped") << s("@ROOT@/a\"b\tc") << s("\"@ROOT@/a\\\"b\\tc\"");
    QTest::addRow("empty path") << s("") << s("\"\"");
}

void TestStorageAccessLookup::missingPath()
{
    QFETCH(QString, path);
    QFETCH(QString, quoted);

    MessageLog messages;
    const Device found = Device::storageAccessFromPath(expand(path));
    QVERIFY(!found.isValid());
    QCOMPARE(found.udi(), QString());

    QCOMPARE(messages.entries.size(), 1);
    const MessageLog::Entry &entry = messages.entries.first();
    QCOMPARE(entry.type, QtWarningMsg);
    QCOMPARE(entry.category, QStringLiteral("bx.hardel.frontend.devicemanager"));
    QCOMPARE(entry.text, QStringLiteral("Couldn't get StorageAccess for \"") + expand(quoted)
                             + QStringLiteral("\" - File doesn't exist"));
}

QTEST_GUILESS_MAIN(TestStorageAccessLookup)
#include "tst_storageaccesslookup.moc"
