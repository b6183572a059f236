// The live backend's reading of the kernel's mount table (mountinfo).

#include <Hardel/private/linuxmounttable.h>

#include <QtTest/QTest>

#include <sys/sysmacros.h>

using Hardel::Backends::Linux::LinuxMountTable;

// Feeds hand-written mountinfo text to the parser, so the results do not depend on what is mounted
// on the machine. Each test builds its own table, and the _data methods supply the rows for the
// test of the same name.
class TestLinuxMountTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mountOf_data();
    void mountOf();
    void unescape_data();
    void unescape();
    void networkShares();
};

void TestLinuxMountTable::mountOf_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("mountPoint"); // of device 8:1; empty when it has none
    QTest::addColumn<int>("mounts");

    // The fields used here are the third (device), fourth (root inside the file system) and fifth
    // (mount point). After the mount options comes a varying number of optional fields, ended by a
    // lone "-", so type and source can only be found by looking for that dash.
    QTest::newRow("one mount") << QByteArray("36 35 8:1 / /mnt rw,noatime master:1 - ext3 /dev/sda1 rw,errors=continue\n") << "/mnt" << 1;
    QTest::newRow("no optional fields") << QByteArray("36 35 8:1 / /mnt rw - ext3 /dev/sda1 rw\n") << "/mnt" << 1;
    QTest::newRow("several optional fields") << QByteArray("36 35 8:1 / /mnt rw shared:1 master:2 propagate_from:3 - ext3 /dev/sda1 rw\n")
                                             << "/mnt" << 1;
    // Both lines count as mounts, but the first has /srv as its root, so the later mount of the
    // whole file system is the one to report.
    QTest::newRow("bind mount of a directory first")
        << QByteArray("36 35 8:1 /srv /srv rw - ext4 /dev/sda1 rw\n37 35 8:1 / /data rw - ext4 /dev/sda1 rw\n") << "/data" << 2;
    QTest::newRow("mounted twice: the first") << QByteArray("36 35 8:1 / /a rw - ext4 /dev/sda1 rw\n37 35 8:1 / /b rw - ext4 /dev/sda1 rw\n")
                                              << "/a" << 2;
    // Without a mount of the whole file system, table order decides and /a wins over /b.
    QTest::newRow("only directories: the first") << QByteArray("36 35 8:1 /x /a rw - ext4 /dev/sda1 rw\n37 35 8:1 /y /b rw - ext4 /dev/sda1 rw\n")
                                                 << "/a" << 2;
    QTest::newRow("escaped blank") << QByteArray("36 35 8:1 / /media/My\\040Disk rw - vfat /dev/sda1 rw\n") << "/media/My Disk" << 1;
    QTest::newRow("other device only") << QByteArray("36 35 8:2 / /mnt rw - ext4 /dev/sda2 rw\n") << QString() << 1;
    QTest::newRow("no final line break") << QByteArray("36 35 8:1 / /mnt rw - ext4 /dev/sda1 rw") << "/mnt" << 1;
    // Four lines are dropped without stopping the parse: one without fields, one with a minor
    // number that is no number, one without the dash, and an empty one. The last line is then
    // still read, giving one mount.
    QTest::newRow("malformed lines skipped")
        << QByteArray("garbage\n36 35 8:x / /bad rw - ext4 /dev/sda1 rw\n36 35 8:1 / /mnt rw ext4 /dev/sda1 rw\n\n37 35 8:1 / /good rw - ext4 /dev/sda1 rw\n")
        << "/good" << 1;
    QTest::newRow("empty") << QByteArray() << QString() << 0;
}

void TestLinuxMountTable::mountOf()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, mountPoint);
    LinuxMountTable mounts;
    mounts.parse(table);
    // QTEST compares with the "mounts" column directly, so that column needs no QFETCH.
    QTEST(mounts.mounts().size(), "mounts");
    const LinuxMountTable::Mount *mount = mounts.mountOf(makedev(8, 1));
    // No mount is a null pointer, turned into an empty string here to match the rows that expect
    // none.
    QCOMPARE(mount ? mount->mountPoint : QString(), mountPoint);
    // Parsing again replaces the table.
    mounts.parse(QByteArray());
    QVERIFY(!mounts.mountOf(makedev(8, 1)));
}

void TestLinuxMountTable::unescape_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("/mnt/data") << "/mnt/data";
    // The escapes are three octal digits: \040 is 32 (blank), \011 is 9 (tab), \012 is 10 (line
    // break) and \134 is 92 (backslash).
    QTest::newRow("blank, tab, line break, backslash") << QByteArray("/a\\040b\\011c\\012d\\134e") << "/a b\tc\nd\\e";
    // 9 is no octal digit and nothing follows the last backslash, so both stay as they are.
    QTest::newRow("not an escape") << QByteArray("/a\\9b\\") << "/a\\9b\\";
    // Two digits are not enough for an escape, and the text is kept instead of being dropped.
    QTest::newRow("cut short") << QByteArray("/a\\04") << "/a\\04";
    QTest::newRow("utf-8") << QByteArray("/media/M\xc3\xbcller") << QString::fromUtf8("/media/M\xc3\xbcller");
}

void TestLinuxMountTable::unescape()
{
    QFETCH(QByteArray, field);
    QTEST(LinuxMountTable::unescape(field), "text");
}

void TestLinuxMountTable::networkShares()
{
    LinuxMountTable mounts;
    mounts.parse("50 22 0:55 / /mnt/music rw - nfs4 fileserver:/export/music rw\n"
                 "51 22 0:56 / /mnt/share rw - cifs //nas/share rw\n"
                 "52 22 0:57 / /home/me/remote rw - fuse.sshfs me@host:/srv rw\n"
                 "53 22 0:58 / /tmp rw - tmpfs tmpfs rw\n"
                 "54 22 8:1 / /mnt rw - ext4 /dev/sda1 rw\n");
    // One answer per table line, in table order, so the list below can be read against the lines
    // above.
    QList<bool> shares;
    for (const LinuxMountTable::Mount &mount : mounts.mounts()) {
        shares << LinuxMountTable::isNetworkShare(mount);
    }
    // The tmpfs line has major number 0 just like the three shares, so the device number alone
    // cannot tell a share from other mounts.
    QCOMPARE(shares, QList<bool>({true, true, true, false, false}));
    QCOMPARE(mounts.mounts().at(0).source, QStringLiteral("fileserver:/export/music"));
    QCOMPARE(mounts.mounts().at(1).fsType, QStringLiteral("cifs"));
}

QTEST_GUILESS_MAIN(TestLinuxMountTable)
#include "tst_linuxmounttable.moc"
