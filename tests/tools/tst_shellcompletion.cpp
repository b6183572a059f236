// What Tab offers in the interactive shell, read in-process from the completion the shell uses.

#include <lineeditor.h>
#include <shellcompletion.h>

#include <Hardel/device.h>

#include <QtTest/QtTest>

class TestShellCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void candidates_data();
    void candidates();
};

void TestShellCompletion::initTestCase()
{
    // Before the first library call, which reads the variable.
    qputenv("HARDEL_FAKEHW", HARDEL_TEST_DATA "/hardeltool.xml");
    // This call makes the library read the machine file now, while the variable is set. It also
    // stops the run early if the battery is missing, since several rows below complete its UDI or
    // its keys.
    QVERIFY(Hardel::Device(QStringLiteral("/org/brunto/hardel/fakehw/acpi_BAT0")).isValid());
}

void TestShellCompletion::candidates_data()
{
    // Each row is a line up to the cursor, the exact candidates in their order, and the devices
    // completion had to look into. An empty third column is a demand too: those completions must
    // get by without inspecting a device.
    QTest::addColumn<QString>("line"); // the text before the cursor
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("inspected"); // the devices whose interfaces completion makes

    const QString fake = QStringLiteral("/org/brunto/hardel/fakehw/");
    QTest::addRow("command") << QStringLiteral("de") << QStringList{QStringLiteral("details")} << QStringList();
    QTest::addRow("commands sharing a prefix")
        << QStringLiteral("un") << QStringList{QStringLiteral("unlock"), QStringLiteral("unmount"), QStringLiteral("unplug")} << QStringList();
    QTest::addRow("exit beside the commands") << QStringLiteral("ex") << QStringList{QStringLiteral("exit")} << QStringList();
    // The trailing space ends the command word, so what is completed is an empty argument. With an
    // unknown command there is nothing to offer for it.
    QTest::addRow("no such command") << QStringLiteral("frobnicate ") << QStringList() << QStringList();
    QTest::addRow("UDI") << QStringLiteral("details /org/brunto/hardel/fakehw/acp") << QStringList{fake + QStringLiteral("acpi_BAT0")}
                         << QStringList();
    QTest::addRow("UDI after an option") << QStringLiteral("unplug --tree /org/brunto/hardel/fakehw/acp")
                                         << QStringList{fake + QStringLiteral("acpi_BAT0")} << QStringList();
    // The text looks like the start of a UDI, but history takes none, so the command decides what
    // is offered and not the text alone.
    QTest::addRow("no UDI where none is taken") << QStringLiteral("history /org") << QStringList() << QStringList();
    QTest::addRow("option") << QStringLiteral("list --fl") << QStringList{QStringLiteral("--flat")} << QStringList();
    QTest::addRow("interface after --type") << QStringLiteral("list --type Stor")
                                            << QStringList{QStringLiteral("StorageAccess"), QStringLiteral("StorageDrive"), QStringLiteral("StorageVolume")}
                                            << QStringList();
    QTest::addRow("interface after IS") << QStringLiteral("query \"IS Batt") << QStringList{QStringLiteral("Battery")} << QStringList();
    // Candidates carry the interface and its dot, because the whole of "Battery.charge" is the
    // word being replaced.
    QTest::addRow("property after the dot") << QStringLiteral("query \"Battery.charge")
                                            << QStringList{QStringLiteral("Battery.chargePercent"), QStringLiteral("Battery.chargeState")}
                                            << QStringList();
    QTest::addRow("property in a bracket") << QStringLiteral("list --query \"[IS Block AND StorageVolume.fs")
                                           << QStringList{QStringLiteral("StorageVolume.fsType")} << QStringList();
    QTest::addRow("no properties of an unknown interface") << QStringLiteral("query Batery.c") << QStringList() << QStringList();
    // The only row that inspects a device: the keys offered for set are those of the device named
    // earlier on the line, and only that one is looked into.
    QTest::addRow("device key for set") << QStringLiteral("set /org/brunto/hardel/fakehw/acpi_BAT0 currentL")
                                        << QStringList{QStringLiteral("currentLevel")} << QStringList{fake + QStringLiteral("acpi_BAT0")};
    QTest::addRow("command for help") << QStringLiteral("help pl") << QStringList{QStringLiteral("plug")} << QStringList();
}

void TestShellCompletion::candidates()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, inspected);

    const QByteArray breaks = Hardel::Tools::ShellCompletion::wordBreaks();
    int start = line.size();
    // Finds where the word under the cursor begins by walking back to the nearest break character.
    // For "list --fl" it goes from 9 down to 5, just after the space, so the word is "--fl". A
    // line without breaks gives 0.
    while (start > 0 && !breaks.contains(line.at(start - 1).toLatin1())) {
        --start;
    }
    QStringList told;
    // The first callback supplies the UDIs to choose from, and the second notes each device that
    // completion reports. The list it fills is captured by reference and declared earlier, so it
    // outlives the completion object.
    const Hardel::Tools::ShellCompletion completion([] {
        QStringList udis;
        for (const Hardel::Device &device : Hardel::Device::allDevices()) {
            udis << device.udi();
        }
        return udis;
    }, [&told](const QString &udi) { told << udi; });
    QCOMPARE(completion.candidates(line, start), expected);
    // Compared after the candidates were asked for, since that request is what fills the list.
    QCOMPARE(told, inspected);
}

QTEST_GUILESS_MAIN(TestShellCompletion)
#include "tst_shellcompletion.moc"
