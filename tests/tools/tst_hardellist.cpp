// The read-only commands of the hardel tool: list, query, details and storage, their help and
// their answers to bad arguments.

#include "hardelprocess.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace
{
// Cuts each line at its first space, so a direct child comes back with its branch glued on, such
// as "└─/org/...". A device two levels down starts with two spaces of indent and would give an
// empty string, which is why the rows using this helper stay at one level of nesting. A run that
// printed just the header, or nothing, gives an empty list.
QStringList firstColumn(const HardelRun &run)
{
    QStringList column;
    const QStringList lines = run.outLines();
    for (const QString &line : lines.mid(1)) { // past the header
        column << line.section(QLatin1Char(' '), 0, 0);
    }
    return column;
}

// Turns the output into a value that callers can chain through without checks. On broken JSON it
// returns null, and toObject() and toArray() on null give empty containers, so the caller's next
// comparison fails instead of the test crashing.
QJsonValue parseJson(const HardelRun &run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The raw text goes to the test log here, because the comparison that fails later would
        // show just an empty list.
        qWarning("not JSON: %s", qPrintable(run.out));
        return QJsonValue();
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Keeps one entry for each device, in array order. A device without a text "udi" gives an empty
// string rather than being dropped, so a wrong count or order still shows in the comparison.
QStringList udisOf(const QJsonArray &devices)
{
    QStringList udis;
    for (const QJsonValue &device : devices) {
        udis << device.toObject().value(QStringLiteral("udi")).toString();
    }
    return udis;
}

// The tool's standard output on a terminal of @p columns, which script(1) gives it; its line
// ends as the tool wrote them. Empty, with @p skipped set, without script(1).
QString onTerminal(const QStringList &arguments, int columns, const QProcessEnvironment &environment, bool *skipped)
{
    // Looks in the PATH of the test process. The result is handed back through skipped because
    // QSKIP returns from the function it stands in, so the test slot has to call it itself.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    *skipped = script.isEmpty();
    if (*skipped) {
        return QString();
    }
    QStringList command = hardelCommand(arguments);
    // script hands the command to a shell as one string. The single quotes keep spaces, brackets
    // and empty words intact. A word holding a single quote would end its quoting early, so
    // arguments passed here must not contain one.
    for (QString &word : command) {
        word = QLatin1Char('\'') + word + QLatin1Char('\'');
    }
    // With -e script returns the command's own exit code, -q keeps its start and end messages out
    // of the output, and the typescript goes to /dev/null. The width has to be set by stty in the
    // same shell and before the tool starts, since the terminal exists just for this command.
    const ProgramRun run = runProgram(script,
                                      {QStringLiteral("-qec"), QStringLiteral("stty cols %1; ").arg(columns) + command.join(QLatin1Char(' ')),
                                       QStringLiteral("/dev/null")},
                                      environment);
    // The terminal turns each "\n" into "\r\n", so the carriage returns are taken out before
    // callers compare lines. A failed command gives a text such as "exit code 2" in place of the
    // output, which no expected listing matches, so the failure shows up in the comparison.
    return run.exitCode == 0 ? QString::fromUtf8(run.out).remove(QLatin1Char('\r')) : QStringLiteral("exit code %1").arg(run.exitCode);
}

// The tool's run through a pipe (@p columns 0) or on a terminal of @p columns, where its exit code
// shows in its output (see onTerminal()); @p skipped as onTerminal() sets it.
HardelRun runListing(const QStringList &arguments, int columns, const QProcessEnvironment &environment, bool *skipped)
{
    *skipped = false;
    if (columns == 0) {
        // With zero columns the tool runs without a terminal, and its real exit code and standard
        // error come back in the result.
        return runHardel(arguments, QByteArray(), QString(), environment);
    }
    HardelRun run;
    run.out = onTerminal(arguments, columns, environment, skipped);
    // These two are fixed values: onTerminal() has already folded a failure into the text. The err
    // field stays empty on this path, since standard error goes to the same terminal and lands in
    // out, so callers must compare out to notice an error.
    run.finished = true;
    run.exitCode = 0;
    return run;
}

// Searches just the array it is given and does not descend into "children", so nested devices are
// reached one level at a time. Without a match it returns an empty object, whose values are all
// undefined, and the comparison that follows fails.
QJsonObject findDevice(const QJsonArray &devices, const QString &udi)
{
    for (const QJsonValue &device : devices) {
        if (device.toObject().value(QStringLiteral("udi")).toString() == udi) {
            return device.toObject();
        }
    }
    return QJsonObject();
}
}

// Qt Test runs each private slot as a test, and a slot whose name ends in _data first fills the
// table of rows for its partner. The class has no fields: every test starts the tool as a separate
// process and judges it by its exit code and output, so no test depends on another having run.
class TestHardelList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listTree();
    void listSelections_data();
    void listSelections();
    void listJson();
    void listParentsAnywhere();
    void query_data();
    void query();
    void detailsText();
    void detailsJson();
    void storage_data();
    void storage();
    void help_data();
    void help();
    void badArguments_data();
    void badArguments();
    void batteryUnits_data();
    void batteryUnits();
    void terminalOutput_data();
    void terminalOutput();
    void textOfEveryKind_data();
    void textOfEveryKind();
};

void TestHardelList::listTree()
{
    // Children under their parent, a three-level subtree, columns aligned, "-" for empty fields.
    const HardelRun run = runHardel({QStringLiteral("--machine"), testMachine(), QStringLiteral("list")});
    QVERIFY(run.finished);
    // Standard error is compared before the exit code, so that when the tool fails the test report
    // shows its message and not just a number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // Each column is as wide as its widest cell plus two spaces. The deepest UDI takes 4
    // characters of indent, 2 of branch and 37 of text, 43 in all, so PRODUCT starts at offset 45.
    // The last column is not padded. Siblings come in UDI order, and below the disk the indent is
    // blank because the disk is the computer's last child.
    const QStringList expected = {
        QStringLiteral("UDI                                          PRODUCT        VENDOR  ICON           EMBLEMS"),
        QStringLiteral("/org/brunto/hardel/fakehw/computer           Test Computer  Hardel  system         -"),
        QStringLiteral("├─/org/brunto/hardel/fakehw/acpi_BAT0        Battery Bay    -       hwinfo         -"),
        QStringLiteral("├─/org/brunto/hardel/fakehw/cdrom            DVD Writer     -       cdrom-unmount  -"),
        QStringLiteral("├─/org/brunto/hardel/fakehw/cpu0             CPU            -       cpu            -"),
        QStringLiteral("└─/org/brunto/hardel/fakehw/storage_disk     USB Disk       Acme    hdd-unmount    -"),
        QStringLiteral("  ├─/org/brunto/hardel/fakehw/volume_sda1    Data           -       blockdevice    emblem-mounted"),
        QStringLiteral("  └─/org/brunto/hardel/fakehw/volume_sda2    Extended       -       blockdevice    -"),
        QStringLiteral("    └─/org/brunto/hardel/fakehw/volume_sda5  Photos         -       blockdevice    emblem-unmounted"),
    };
    QCOMPARE(run.outLines(), expected);
}

void TestHardelList::listSelections_data()
{
    // The column names and types must match the QFETCH calls in listSelections(); a mismatch shows
    // up when the test runs, not when it is compiled.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("firstColumn");

    // Without the tree there are no branches, and the computer loses its place at the top: it
    // sorts between cdrom and cpu0.
    QTest::addRow("flat, in UDI order") << QStringList{QStringLiteral("--flat")}
                                        << QStringList{udi("acpi_BAT0"), udi("cdrom"), udi("computer"), udi("cpu0"),
                                                       udi("storage_disk"), udi("volume_sda1"), udi("volume_sda2"),
                                                       udi("volume_sda5")};
    // sda5's parent is listed; sda1's and sda2's parent (the disk) is not, so they are roots.
    QTest::addRow("type: nearest listed ancestor")
        << QStringList{QStringLiteral("--type"), QStringLiteral("StorageVolume")}
        << QStringList{udi("volume_sda1"), udi("volume_sda2"), QStringLiteral("└─") + udi("volume_sda5")};
    // The logical volume's parent is filtered out, so it hangs under its grandparent.
    QTest::addRow("query: skips an unlisted parent")
        << QStringList{QStringLiteral("--query"), QStringLiteral("[IS StorageDrive OR IS StorageAccess]")}
        << QStringList{udi("storage_disk"), QStringLiteral("├─") + udi("volume_sda1"), QStringLiteral("└─") + udi("volume_sda5")};
    // Both filters must hold for a device to be listed. The extended partition is a block device
    // too, but its usage is PartitionTable, so the query drops it and sda1 and sda5 remain.
    QTest::addRow("query and type together")
        << QStringList{QStringLiteral("--type"), QStringLiteral("Block"), QStringLiteral("--query"),
                       QStringLiteral("StorageVolume.usage == 'FileSystem'"), QStringLiteral("--flat")}
        << QStringList{udi("volume_sda1"), udi("volume_sda5")};
    // A filter that matches nothing is not an error: listSelections() still expects exit code 0
    // and an empty standard error.
    QTest::addRow("nothing matches") << QStringList{QStringLiteral("--type"), QStringLiteral("Camera")} << QStringList();
}

void TestHardelList::listSelections()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, firstColumn);
    const HardelRun run = runHardel(QStringList{QStringLiteral("-m"), testMachine(), QStringLiteral("list")} + options);
    QVERIFY(run.finished);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // The fetched variable hides the helper of the same name, so the leading :: is needed to reach
    // the function.
    QCOMPARE(::firstColumn(run), firstColumn);
}

void TestHardelList::listJson()
{
    // The tree form nests each device in its parent's "children" array, so the checks below walk
    // down from the single root one level at a time.
    const HardelRun tree = runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("list"), QStringLiteral("--json")});
    QVERIFY(tree.finished);
    QCOMPARE(tree.exitCode, 0);
    // Every command wraps its devices in the array "devices".
    const QJsonArray roots = parseJson(tree).toObject().value(QStringLiteral("devices")).toArray();
    QCOMPARE(udisOf(roots), QStringList{udi("computer")});
    const QJsonArray children = roots.at(0).toObject().value(QStringLiteral("children")).toArray();
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // without them the commas in the list would split it into several macro arguments.
    QCOMPARE(udisOf(children), (QStringList{udi("acpi_BAT0"), udi("cdrom"), udi("cpu0"), udi("storage_disk")}));
    const QJsonObject disk = findDevice(children, udi("storage_disk"));
    QCOMPARE(disk.value(QStringLiteral("product")).toString(), QStringLiteral("USB Disk"));
    QCOMPARE(disk.value(QStringLiteral("vendor")).toString(), QStringLiteral("Acme"));
    QCOMPARE(disk.value(QStringLiteral("icon")).toString(), QStringLiteral("hdd-unmount"));
    // The parent is also named in the object itself, so a reader of the JSON does not depend on
    // the nesting to find it.
    QCOMPARE(disk.value(QStringLiteral("parentUdi")).toString(), udi("computer"));
    // GenericInterface comes first although the machine file's own property names just
    // "Block,StorageDrive", as detailsText() shows.
    QCOMPARE(disk.value(QStringLiteral("interfaces")).toArray(),
             QJsonArray({QStringLiteral("GenericInterface"), QStringLiteral("Block"), QStringLiteral("StorageDrive")}));
    const QJsonArray partitions = disk.value(QStringLiteral("children")).toArray();
    QCOMPARE(udisOf(partitions), (QStringList{udi("volume_sda1"), udi("volume_sda2")}));
    QCOMPARE(findDevice(partitions, udi("volume_sda1")).value(QStringLiteral("emblems")).toArray(),
             QJsonArray({QStringLiteral("emblem-mounted")}));
    // Third level: sda5 must sit inside sda2 and not beside it.
    QCOMPARE(udisOf(findDevice(partitions, udi("volume_sda2")).value(QStringLiteral("children")).toArray()),
             QStringList{udi("volume_sda5")});

    const HardelRun flat =
        runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("--flat")});
    QVERIFY(flat.finished);
    const QJsonArray all = parseJson(flat).toObject().value(QStringLiteral("devices")).toArray();
    QCOMPARE(all.size(), 8);
    // In the flat form the "children" key has to be absent altogether; an empty array would fail
    // here.
    for (const QJsonValue &device : all) {
        QVERIFY(!device.toObject().contains(QStringLiteral("children")));
    }

    // Output larger than the writer keeps before it writes: nothing lost or doubled at the seams.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile machine(dir.filePath(QStringLiteral("many.xml")));
    QVERIFY(machine.open(QIODevice::WriteOnly));
    QStringList expected;
    QByteArray xml("<machine>\n");
    for (int n = 0; n < 1500; ++n) {
        // The number is padded to four digits so that text order and loop order agree: device_0002
        // sorts before device_0010, while device_10 would sort before device_2. It also makes
        // index 1234 of the result device_1234.
        const QByteArray name = QByteArray("device_") + QByteArray::number(n).rightJustified(4, '0');
        expected << QStringLiteral("/org/brunto/hardel/fakehw/") + QString::fromLatin1(name);
        // The name puts quotation marks into each product, which the JSON writer must escape. The
        // check on device 1234 at the end reads them back.
        xml += "<device udi=\"/org/brunto/hardel/fakehw/" + name + "\"><property key=\"name\">Device \"" + name
            + "\"</property><property key=\"interfaces\">Block,StorageVolume</property></device>\n";
    }
    xml += "</machine>\n";
    machine.write(xml);
    // Closing flushes what QFile still holds in memory. Without it the tool, a separate process,
    // could read a truncated file.
    machine.close();
    const HardelRun many =
        runHardel({QStringLiteral("-m"), machine.fileName(), QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("--flat")});
    QVERIFY(many.finished);
    QCOMPARE(many.exitCode, 0);
    // Guards the premise of this part: 1500 devices must yield more than 300000 characters, over
    // 200 for each on average. Should the output ever shrink, the test fails here rather than
    // silently no longer covering large output.
    QVERIFY(many.out.size() > 300000);
    const QJsonArray manyDevices = parseJson(many).toObject().value(QStringLiteral("devices")).toArray();
    // A piece lost or doubled inside the text either breaks the JSON, which gives an empty list
    // here, or changes the sequence of UDIs. Comparing all 1500 in order catches both.
    QCOMPARE(udisOf(manyDevices), expected);
    QCOMPARE(manyDevices.at(1234).toObject().value(QStringLiteral("product")).toString(), QStringLiteral("Device \"device_1234\""));
}

void TestHardelList::listParentsAnywhere()
{
    // Parents listed after their children, far from them, missing, a loop and a device that is
    // its own parent: each device shown once, a loop cut at its first device. A device outside
    // the simulated backend's prefix is never served: it is not shown, and its child is a root.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile machine(dir.filePath(QStringLiteral("parents.xml")));
    QVERIFY(machine.open(QIODevice::WriteOnly));
    // Each pair is a device and its parent; an empty second string stands for a device without a
    // parent. The pairs b and c form the loop, d points at itself, and a_child comes long before
    // its parent z.
    const QList<QPair<const char *, const char *>> devices = {
        {"a_child", "z"}, {"b", "c"}, {"c", "b"}, {"d", "d"}, {"e", "missing"}, {"y", "a_child"}, {"z", ""},
    };
    QByteArray xml("<machine>\n");
    for (const auto &device : devices) {
        // The parent property is left out altogether when the second string is empty, which is
        // tested by looking at its first character.
        xml += "<device udi=\"" + udi(device.first).toUtf8() + "\"><property key=\"name\">x</property>"
            + (*device.second ? "<property key=\"parent\">" + udi(device.second).toUtf8() + "</property>" : QByteArray())
            + "</device>\n";
    }
    xml += "<device udi=\"/org/other/x\"><property key=\"parent\">" + udi("z").toUtf8() + "</property></device>\n"
           "<device udi=\"" + udi("under_x").toUtf8() + "\"><property key=\"parent\">/org/other/x</property></device>\n";
    machine.write(xml + "</machine>\n");
    machine.close();
    // The text list has no parent column, so the foreign UDI could appear in it just as a row of
    // its own. In JSON it could also stand as the parentUdi of under_x, which would make this
    // check ambiguous.
    const HardelRun text = runHardel({QStringLiteral("-m"), machine.fileName(), QStringLiteral("list"), QStringLiteral("--flat")});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(!text.out.contains(QLatin1String("/org/other/x")), qPrintable(text.out));
    QVERIFY(text.out.contains(udi("under_x")));
    const HardelRun run = runHardel({QStringLiteral("-m"), machine.fileName(), QStringLiteral("list"), QStringLiteral("--json")});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QJsonArray roots = parseJson(run).toObject().value(QStringLiteral("devices")).toArray();
    // Five roots for five reasons: b is the first of its loop in UDI order, d is its own parent,
    // the parent of e does not exist, the parent of under_x is not served, and z has no parent.
    QCOMPARE(udisOf(roots), (QStringList{udi("b"), udi("d"), udi("e"), udi("under_x"), udi("z")}));
    auto children = [](const QJsonObject &device) { return device.value(QStringLiteral("children")).toArray(); };
    QCOMPARE(udisOf(children(findDevice(roots, udi("b")))), QStringList{udi("c")});
    // Although d names itself as parent, it must not turn up again below itself.
    QCOMPARE(udisOf(children(findDevice(roots, udi("d")))), QStringList());
    // The chain z, a_child, y must be whole even though the file lists z last, so the tree cannot
    // depend on parents being read before their children.
    const QJsonArray belowZ = children(findDevice(roots, udi("z")));
    QCOMPARE(udisOf(belowZ), QStringList{udi("a_child")});
    QCOMPARE(udisOf(children(belowZ.at(0).toObject())), QStringList{udi("y")});
}

void TestHardelList::query_data()
{
    QTest::addColumn<QString>("predicate");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("udis");
    QTest::addColumn<QString>("error");

    QTest::addRow("interface") << QStringLiteral("IS StorageAccess") << 0
                               << QStringList{udi("volume_sda1"), udi("volume_sda5")} << QString();
    // The predicate compares an enumeration with its key in quotes, in the spelling of the key;
    // the machine file that storage() writes has the raw form "partitiontable" for the same usage.
    QTest::addRow("enumeration key") << QStringLiteral("StorageVolume.usage == 'PartitionTable'") << 0
                                     << QStringList{udi("volume_sda2")} << QString();
    QTest::addRow("no match") << QStringLiteral("IS Camera") << 0 << QStringList() << QString();
    // The parser's own message reaches standard error.
    QTest::addRow("syntax error") << QStringLiteral("IS Battery AND IS Processor") << 1 << QStringList()
                                  << QStringLiteral("ERROR from hardel predicate parser: syntax error");
    // An empty predicate is still an argument, so it counts as one that does not parse, with exit
    // code 1, and not as a missing argument, which badArguments() expects to give 2.
    QTest::addRow("empty") << QString() << 1 << QStringList() << QStringLiteral("does not parse");
    // The sentence itself is well formed, but interface names are case-sensitive: "Battery" is
    // known and "battery" is not. The tool reports this separately from a parse error.
    QTest::addRow("unknown interface") << QStringLiteral("IS battery") << 1 << QStringList()
                                       << QStringLiteral("names no interface type");
}

void TestHardelList::query()
{
    QFETCH(QString, predicate);
    QFETCH(int, exitCode);
    QFETCH(QStringList, udis);
    QFETCH(QString, error);
    const HardelRun run = runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("query"), predicate});
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    // The query command prints bare UDIs, one on each line and without a header, so the lines can
    // be compared directly. For the failing rows the expected list is empty, which also checks
    // that nothing reached standard output.
    QCOMPARE(run.outLines(), udis);
    // An empty error column means that standard error must be empty, not that it goes unchecked.
    // Otherwise a fragment is enough, so the rest of the message may change.
    if (error.isEmpty()) {
        QCOMPARE(run.err, QString());
    } else {
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
    }
}

void TestHardelList::detailsText()
{
    const HardelRun run = runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("details"), udi("storage_disk")});
    QVERIFY(run.finished);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // Enumerations by their keys; inUse is computed from the mounted partition below the disk.
    const QStringList expected = {
        QStringLiteral("UDI:          /org/brunto/hardel/fakehw/storage_disk"),
        QStringLiteral("Parent:       /org/brunto/hardel/fakehw/computer"),
        QStringLiteral("Vendor:       Acme"),
        QStringLiteral("Product:      USB Disk"),
        QStringLiteral("Description:  USB Disk"),
        QStringLiteral("Icon:         hdd-unmount"),
        QStringLiteral("Emblems:      -"),
        QStringLiteral("Interfaces:   GenericInterface, Block, StorageDrive"),
        QString(),
        QStringLiteral("GenericInterface"),
        QStringLiteral("  properties:"),
        QStringLiteral("    \"bus\": \"usb\""),
        QStringLiteral("    \"device\": \"/dev/sda\""),
        QStringLiteral("    \"driveType\": \"disk\""),
        QStringLiteral("    \"interfaces\": \"Block,StorageDrive\""),
        QStringLiteral("    \"isHotpluggable\": \"true\""),
        QStringLiteral("    \"isRemovable\": \"true\""),
        QStringLiteral("    \"major\": \"8\""),
        QStringLiteral("    \"minor\": \"0\""),
        QStringLiteral("    \"name\": \"USB Disk\""),
        QStringLiteral("    \"parent\": \"/org/brunto/hardel/fakehw/computer\""),
        QStringLiteral("    \"size\": \"1000000\""),
        QStringLiteral("    \"vendor\": \"Acme\""),
        QString(),
        QStringLiteral("Block"),
        QStringLiteral("  major: 8"),
        QStringLiteral("  minor: 0"),
        QStringLiteral("  device: \"/dev/sda\""),
        QString(),
        QStringLiteral("StorageDrive"),
        QStringLiteral("  bus: Usb"),
        QStringLiteral("  driveType: HardDisk"),
        QStringLiteral("  removable: true"),
        QStringLiteral("  hotpluggable: true"),
        QStringLiteral("  inUse: true"),
        QStringLiteral("  size: 1000000"),
    };
    // The same data appears twice, in two forms. GenericInterface shows the file's raw strings,
    // quoted and sorted by key, such as "bus": "usb" and "driveType": "disk". The typed interfaces
    // show the interpreted values, here Usb and HardDisk, with numbers and booleans unquoted.
    QCOMPARE(run.outLines(), expected);
}

void TestHardelList::detailsJson()
{
    // Runs the command for one device and returns its "properties" object, keyed by interface
    // name. A failed run, or an answer with more or fewer than one device, gives an empty object,
    // so the comparisons below fail instead of reading the wrong device.
    auto details = [](const char *name) {
        const HardelRun run = runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("details"), QStringLiteral("--json"), udi(name)});
        if (run.exitCode != 0) {
            return QJsonObject();
        }
        const QJsonArray devices = parseJson(run).toObject().value(QStringLiteral("devices")).toArray();
        return devices.size() == 1 ? devices.at(0).toObject().value(QStringLiteral("properties")).toObject() : QJsonObject();
    };

    const QJsonObject cdrom = details("cdrom");
    const QJsonObject drive = cdrom.value(QStringLiteral("OpticalDrive")).toObject();
    // An optical drive shows its storage-drive properties too; flags come as arrays of keys.
    QCOMPARE(drive.value(QStringLiteral("bus")).toString(), QStringLiteral("Sata"));
    QCOMPARE(drive.value(QStringLiteral("supportedMedia")).toArray(),
             QJsonArray({QStringLiteral("Cdr"), QStringLiteral("Dvd"), QStringLiteral("Dvdplusrw")}));
    QCOMPARE(drive.value(QStringLiteral("writeSpeeds")).toArray(), QJsonArray({24, 16}));
    // Next to the typed array of keys, GenericInterface must still carry the file's own
    // comma-separated string unchanged, one level further down in its own "properties" object.
    QCOMPARE(cdrom.value(QStringLiteral("GenericInterface")).toObject().value(QStringLiteral("properties")).toObject()
                 .value(QStringLiteral("supportedMedia")).toString(),
             QStringLiteral("cdr,dvd,dvdplusrw"));

    const QJsonObject battery = details("acpi_BAT0").value(QStringLiteral("Battery")).toObject();
    QCOMPARE(battery.value(QStringLiteral("type")).toString(), QStringLiteral("PrimaryBattery"));
    QCOMPARE(battery.value(QStringLiteral("chargeState")).toString(), QStringLiteral("Discharging"));
    // toInt() returns 0 for a JSON string, so this also checks that the percentage is written as a
    // number: a quoted "50" would fail.
    QCOMPARE(battery.value(QStringLiteral("chargePercent")).toInt(), 50);
    QCOMPARE(battery.value(QStringLiteral("technology")).toString(), QStringLiteral("UnknownTechnology"));

    const QJsonObject cpu = details("cpu0").value(QStringLiteral("Processor")).toObject();
    // Instruction sets are flags like the drive's media, so they too must come as an array of keys
    // and not as a combined number.
    QCOMPARE(cpu.value(QStringLiteral("instructionSets")).toArray(),
             QJsonArray({QStringLiteral("IntelMmx"), QStringLiteral("IntelSse")}));
    QCOMPARE(cpu.value(QStringLiteral("maxSpeed")).toInt(), 2400);
}

void TestHardelList::storage_data()
{
    QTest::addColumn<QString>("path");       // relative to the temporary directory
    QTest::addColumn<bool>("relative");      // given relative to the working directory
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer");     // UDI on success, error fragment otherwise

    // Expected answers follow from the three nested mounts that storage() sets up: "outer" at the
    // temporary directory, "inner" in its subdirectory of that name, and "table" inside inner.
    QTest::addRow("below the outer mount") << QStringLiteral("file") << false << 0 << udi("outer");
    QTest::addRow("longest mount path wins") << QStringLiteral("inner/dir/file") << false << 0 << udi("inner");
    QTest::addRow("the mount point itself") << QStringLiteral("inner") << false << 0 << udi("inner");
    QTest::addRow("relative path") << QStringLiteral("inner/dir") << true << 0 << udi("inner");
    // The table volume has the longest matching mount path here, but its usage is a partition
    // table, so the answer falls back to the next longest, inner.
    QTest::addRow("partition table is never returned") << QStringLiteral("inner/table/file") << false << 0 << udi("inner");
    // "inner2" begins with the text of the mount path "inner" but does not lie below it. Mount
    // paths must therefore match whole path components, and the answer is the outer volume.
    QTest::addRow("sibling with a longer name") << QStringLiteral("inner2") << false << 0 << udi("outer");
    QTest::addRow("missing path") << QStringLiteral("nothing/here") << false << 1 << QStringLiteral("does not exist");
}

void TestHardelList::storage()
{
    QFETCH(QString, path);
    QFETCH(bool, relative);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Symbolic links in the temporary path are resolved up front, so that the mount points in the
    // machine file and the paths given to the tool are spelled alike, however the tool treats
    // links.
    const QString root = QDir(dir.path()).canonicalPath();
    for (const char *sub : {"inner/dir", "inner/table", "inner2"}) {
        QVERIFY(QDir(root).mkpath(QLatin1String(sub)));
    }
    for (const char *file : {"file", "inner/dir/file", "inner/table/file"}) {
        QVERIFY(writeFile(root + QLatin1Char('/') + QLatin1String(file), "x"));
    }
    // Writes one mounted volume as XML. The three values are filled in by a single arg() call, so
    // a percent sign in the mount path is not taken for another placeholder. Note the order: usage
    // is %2 and the mount point %3, unlike the lambda's own parameters.
    auto volume = [](const char *name, const QString &mountPoint, const char *usage) {
        return QStringLiteral("<device udi=\"/org/brunto/hardel/fakehw/%1\">"
                              "<property key=\"interfaces\">StorageVolume,StorageAccess</property>"
                              "<property key=\"usage\">%2</property><property key=\"isMounted\">true</property>"
                              "<property key=\"mountPoint\">%3</property></device>\n")
            .arg(QLatin1String(name), QLatin1String(usage), mountPoint);
    };
    const QString machine = QStringLiteral("<machine>\n") + volume("inner", root + QStringLiteral("/inner"), "filesystem")
        + volume("outer", root, "filesystem") + volume("table", root + QStringLiteral("/inner/table"), "partitiontable")
        + QStringLiteral("</machine>\n");
    const QString machineFile = root + QStringLiteral("/machine.xml");
    QVERIFY(writeFile(machineFile, machine.toUtf8()));

    const QString argument = relative ? path : root + QLatin1Char('/') + path;
    // The last argument makes the temporary directory the tool's working directory, which is what
    // lets the relative row "inner/dir" resolve to the inner volume.
    const HardelRun run = runHardel({QStringLiteral("-m"), machineFile, QStringLiteral("storage"), argument}, QByteArray(), root);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        // The whole output is compared, including the line end, so exactly one UDI may be printed
        // even when several mounts contain the path.
        QCOMPARE(run.out, answer + QLatin1Char('\n'));
        QCOMPARE(run.err, QString());
    } else {
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(answer), qPrintable(run.err));
    }
}

void TestHardelList::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");

    const QString tool = QStringLiteral("Usage: hardel ");
    // Each command is asked for its help in both forms, which must open with the same usage line.
    // A command added to the tool needs an entry here to be covered.
    for (const char *command : {"list", "query", "details", "storage", "shell", "check"}) {
        QTest::addRow("%s --help", command) << QStringList{QLatin1String(command), QStringLiteral("--help")}
                                            << tool + QLatin1String(command);
        QTest::addRow("help %s", command) << QStringList{QStringLiteral("help"), QLatin1String(command)}
                                          << tool + QLatin1String(command);
    }
    QTest::addRow("--help") << QStringList{QStringLiteral("--help")} << QStringLiteral("Usage: hardel [--machine FILE] COMMAND");
}

void TestHardelList::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    // No machine file is passed, so help has to work without one.
    const HardelRun run = runHardel(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // The usage line must be the very first output, and it goes to standard output with exit code
    // 0. Contrast the "no command" row of badArguments_data(), where the usage text is an error on
    // standard error.
    QVERIFY2(run.out.startsWith(usage), qPrintable(run.out));
    QVERIFY(run.out.contains(QLatin1String("-h, --help")));
}

// The rows fix the meaning of the exit codes. Code 2 is for a command line that cannot be carried
// out as given: a bad command, option or argument count, an unknown type or an unreadable machine
// file. Code 1 is for a request the tool took up but could not answer: no such device, or a
// predicate that does not parse.
void TestHardelList::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString machine = testMachine();
    QTest::addRow("no command") << QStringList() << 2 << QStringLiteral("Usage: hardel");
    QTest::addRow("unknown command") << QStringList{QStringLiteral("lsit")} << 2 << QStringLiteral("unknown command lsit");
    QTest::addRow("unknown option") << QStringList{QStringLiteral("list"), QStringLiteral("--tree")} << 2
                                    << QStringLiteral("Unknown option 'tree'");
    QTest::addRow("missing argument") << QStringList{QStringLiteral("details")} << 2 << QStringLiteral("missing UDI");
    QTest::addRow("too many arguments") << QStringList{QStringLiteral("storage"), QStringLiteral("/a"), QStringLiteral("/b")}
                                        << 2 << QStringLiteral("too many arguments");
    QTest::addRow("option without its value") << QStringList{QStringLiteral("list"), QStringLiteral("--type")} << 2
                                              << QStringLiteral("Missing value after '--type'");
    QTest::addRow("unknown type") << QStringList{QStringLiteral("-m"), machine, QStringLiteral("list"), QStringLiteral("--type"),
                                                 QStringLiteral("Disk")}
                                  << 2 << QStringLiteral("unknown interface type Disk");
    // HARDEL_TEST_DATA has to be defined as a string literal, because it is joined to the file
    // name by the compiler and not at run time.
    QTest::addRow("unreadable machine") << QStringList{QStringLiteral("-m"), QStringLiteral(HARDEL_TEST_DATA "/no-such-machine.xml"),
                                                       QStringLiteral("list")}
                                        << 2 << QStringLiteral("cannot read machine file");
    QTest::addRow("unknown UDI") << QStringList{QStringLiteral("-m"), machine, QStringLiteral("details"), udi("nothing")} << 1
                                 << QStringLiteral("no device /org/brunto/hardel/fakehw/nothing");
    QTest::addRow("UDI of no backend") << QStringList{QStringLiteral("-m"), machine, QStringLiteral("details"), QStringLiteral("x")}
                                       << 1 << QStringLiteral("no device x");
    // Brackets belong around an AND or OR, as in the filter of listSelections_data(). Around a
    // single condition they are a parse error, which list reports with code 1 just as query does.
    QTest::addRow("bad query filter") << QStringList{QStringLiteral("-m"), machine, QStringLiteral("list"), QStringLiteral("--query"),
                                                     QStringLiteral("[IS Battery]")}
                                      << 1 << QStringLiteral("does not parse");
}

void TestHardelList::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const HardelRun run = runHardel(arguments);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    // On an error nothing may reach standard output, so a script that reads the tool's answer
    // never mistakes a message for data.
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestHardelList::batteryUnits_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected"); // lines that must appear, in this order

    // The percentage is derived from the levels: 36000 of 48000 is 75. The times round down to
    // whole minutes: 13642 s is 3 h (10800 s) plus 2842 s, which is 47 full minutes. The machine
    // file gives no timeToFull, and its zero is shown bare, without unit or clock form.
    const QStringList figures{QStringLiteral("  chargePercent: 75 %"),
                              QStringLiteral("  timeToEmpty: 13642 s (3 h 47 min)"),
                              QStringLiteral("  timeToFull: 0"),
                              QStringLiteral("  energy: 36.5 Wh"),
                              QStringLiteral("  energyRate: 9.5 W"),
                              QStringLiteral("  voltage: 11.4 V")};
    // Between the two locales just the degree sign differs: where it cannot be encoded, the unit
    // is spelled out in words. The 89 s again round down, to 1 min.
    QTest::addRow("UTF-8") << QStringLiteral("C.UTF-8") << figures + QStringList{QStringLiteral("  temperature: 31.5 °C"),
                                                                              QStringLiteral("  remainingTime: 89 s (0 h 1 min)")};
    QTest::addRow("ASCII") << QStringLiteral("C") << figures + QStringList{QStringLiteral("  temperature: 31.5 degrees C"),
                                                                        QStringLiteral("  remainingTime: 89 s (0 h 1 min)")};
}

void TestHardelList::batteryUnits()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("battery.xml"));
    QVERIFY(writeFile(path, "<machine><device udi=\"/org/brunto/hardel/fakehw/bat\">"
                            "<property key=\"interfaces\">Battery</property>"
                            "<property key=\"lastFullLevel\">48000</property><property key=\"currentLevel\">36000</property>"
                            "<property key=\"timeToEmpty\">13642</property><property key=\"remainingTime\">89</property>"
                            "<property key=\"energy\">36.5</property><property key=\"energyRate\">9.5</property>"
                            "<property key=\"voltage\">11.4</property><property key=\"temperature\">31.5</property>"
                            "</device></machine>"));
    QProcessEnvironment environment = hardelEnvironment();
    // LC_ALL overrides LANG and the other LC_ variables, so the character set does not depend on
    // the machine that runs the test.
    environment.insert(QStringLiteral("LC_ALL"), locale);
    const HardelRun run = runHardel({QStringLiteral("-m"), path, QStringLiteral("details"), udi("bat")}, QByteArray(), QString(), environment);
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.outLines();
    int at = 0;
    for (const QString &line : expected) {
        // Each search starts where the previous line was found, which enforces the order while
        // allowing other lines in between. It may start on the found line itself because the
        // expected lines all differ. A miss gives -1 and ends the test at the next check, before
        // that value is used as a start.
        at = lines.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line + QLatin1String(" is missing in:\n") + run.out));
    }
}

void TestHardelList::terminalOutput_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("columns"); // of the terminal; 0 for a pipe
    QTest::addColumn<QString>("branch");   // drawn before the last child of the computer

    // Two independent choices are crossed here. The character set, from the locale or --ascii,
    // decides the branches and the mark for cut text; the terminal width alone decides whether
    // text is cut. At 300 columns the whole table fits, so a terminal by itself must not shorten
    // anything.
    QTest::addRow("UTF-8, pipe") << QStringLiteral("C.UTF-8") << QStringList() << 0 << QStringLiteral("└─");
    QTest::addRow("--ascii") << QStringLiteral("C.UTF-8") << QStringList{QStringLiteral("--ascii")} << 0 << QStringLiteral("`-");
    QTest::addRow("not UTF-8") << QStringLiteral("C") << QStringList() << 0 << QStringLiteral("`-");
    QTest::addRow("terminal of 60 columns") << QStringLiteral("C.UTF-8") << QStringList() << 60 << QStringLiteral("└─");
    QTest::addRow("terminal of 60 columns, not UTF-8") << QStringLiteral("C") << QStringList() << 60 << QStringLiteral("`-");
    QTest::addRow("wide terminal") << QStringLiteral("C.UTF-8") << QStringList() << 300 << QStringLiteral("└─");
}

void TestHardelList::terminalOutput()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, options);
    QFETCH(int, columns);
    QFETCH(QString, branch);

    QProcessEnvironment environment = hardelEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    const QStringList arguments = QStringList{QStringLiteral("-m"), testMachine(), QStringLiteral("list")} + options;
    bool skipped = false;
    const HardelRun run = runListing(arguments, columns, environment, &skipped);
    if (skipped) {
        QSKIP("script(1) is not installed: no terminal to give the tool");
    }
    QCOMPARE(run.exitCode, 0);
    const QString &out = run.out;
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header and the eight devices of the test machine. The order is fixed, so index 5 below
    // is the disk, the computer's last child.
    QCOMPARE(lines.size(), 9);
    // Just the first ten characters of the UDI are compared, because at 60 columns its end may be
    // cut off.
    QVERIFY2(lines.at(5).startsWith(branch + udi("storage_disk").left(10)), qPrintable(out));
    // Checks both directions: the Unicode corner must be present when it is expected and must
    // appear nowhere when ASCII is.
    QCOMPARE(out.contains(QStringLiteral("└")), branch == QStringLiteral("└─"));
    int widest = 0;
    for (const QString &line : lines) {
        widest = qMax(widest, line.size());
    }
    // A pipe is never cut: the widest line holds the deepest UDI and the longest emblem whole.
    if (columns == 0 || columns == 300) {
        QVERIFY2(out.contains(udi("volume_sda5")) && out.contains(QLatin1String("emblem-unmounted")), qPrintable(out));
        // The longest full line takes 99 characters: 45 for the UDI column, 15, 8 and 15 for the
        // next three, and 16 for "emblem-unmounted". It is therefore wider than the narrow
        // terminal, so the 60-column rows really do force a cut.
        QVERIFY(widest > 60);
    } else {
        QVERIFY2(widest <= columns, qPrintable(out));
        // The expected branch doubles as the sign of the character set: with ASCII branches the
        // cut is marked by "~", otherwise by "…".
        QVERIFY2(out.contains(branch == QLatin1String("`-") ? QStringLiteral("~") : QStringLiteral("…")), qPrintable(out));
    }
}

void TestHardelList::textOfEveryKind_data()
{
    QTest::addColumn<QByteArray>("machine");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("columns"); // of the terminal; 0 for a pipe
    QTest::addColumn<QStringList>("lines");

    // Characters beyond ASCII, a surrogate pair, escaped controls and a backslash, in every
    // column; widths count UTF-16 code units. Mount states read from the file's text.
    const QByteArray texts = R"(<machine>
<device udi="/org/brunto/hardel/fakehw/computer"><property key="name">Café Computer</property>
  <property key="vendor">Hardel</property></device>
<device udi="/org/brunto/hardel/fakehw/disk"><property key="name">Disk😀 One</property>
  <property key="vendor">Ven&#x85;dor</property><property key="parent">/org/brunto/hardel/fakehw/computer</property>
  <property key="interfaces">StorageDrive,Block</property></device>
<device udi="/org/brunto/hardel/fakehw/disk/vol_ü"><property key="name">back\slash&#9;tab</property>
  <property key="parent">/org/brunto/hardel/fakehw/disk</property>
  <property key="interfaces">Block,StorageVolume,StorageAccess</property><property key="isMounted">FaLsE</property></device>
<device udi="/org/brunto/hardel/fakehw/disk/vol_x"><property key="name">日本語</property>
  <property key="parent">/org/brunto/hardel/fakehw/disk</property>
  <property key="interfaces">Block,StorageVolume,StorageAccess</property><property key="isMounted">f@lse</property></device>
</machine>
)";
    // Widths follow the escaped text: the tab becomes \t and the backslash is doubled, so that
    // product takes 16 characters and its column 18. The emoji counts as two. vol_x comes before
    // vol_ü although the file lists it later, as ü has the higher code. "FaLsE" is read as false
    // whatever its case, while "f@lse" is not false and so counts as mounted.
    QTest::addRow("pipe") << texts << QStringList() << 0
                          << QStringList{
                                 QStringLiteral("UDI                                       PRODUCT           VENDOR      ICON         EMBLEMS"),
                                 QStringLiteral("/org/brunto/hardel/fakehw/computer        Café Computer     Hardel      system       -"),
                                 QStringLiteral("└─/org/brunto/hardel/fakehw/disk          Disk😀 One        Ven\\x85dor  hdd-unmount  -"),
                                 QStringLiteral("  ├─/org/brunto/hardel/fakehw/disk/vol_x  日本語               -           blockdevice  emblem-mounted"),
                                 QStringLiteral("  └─/org/brunto/hardel/fakehw/disk/vol_ü  back\\\\slash\\ttab  -           blockdevice  emblem-unmounted"),
                             };
    // The --ascii option replaces the drawn lines and not the data: accented, Japanese and emoji
    // characters from the machine file stay as they are.
    QTest::addRow("flat, ASCII lines") << texts << QStringList{QStringLiteral("--flat"), QStringLiteral("--ascii")} << 0
                                       << QStringList{
                                              QStringLiteral("UDI                                   PRODUCT           VENDOR      ICON         EMBLEMS"),
                                              QStringLiteral("/org/brunto/hardel/fakehw/computer    Café Computer     Hardel      system       -"),
                                              QStringLiteral("/org/brunto/hardel/fakehw/disk        Disk😀 One        Ven\\x85dor  hdd-unmount  -"),
                                              QStringLiteral("/org/brunto/hardel/fakehw/disk/vol_x  日本語               -           blockdevice  emblem-mounted"),
                                              QStringLiteral("/org/brunto/hardel/fakehw/disk/vol_ü  back\\\\slash\\ttab  -           blockdevice  emblem-unmounted"),
                                          };
    // The columns after the UDI shrink to their headings, 7, 6, 4 and 7 characters, and four gaps
    // take 8. Of 64 columns that leaves 32 for the UDI, which the disk's row fills exactly and
    // uncut. The cut is made after escaping, so it can fall inside an escape, as in "Ven\x~", and
    // the mark counts towards the width.
    QTest::addRow("cut on a terminal") << texts << QStringList{QStringLiteral("--ascii")} << 64
                                       << QStringList{
                                              QStringLiteral("UDI                               PRODUCT  VENDOR  ICON  EMBLEMS"),
                                              QStringLiteral("/org/brunto/hardel/fakehw/compu~  Café C~  Hardel  sys~  -"),
                                              QStringLiteral("`-/org/brunto/hardel/fakehw/disk  Disk😀~  Ven\\x~  hdd~  -"),
                                              QStringLiteral("  |-/org/brunto/hardel/fakehw/d~  日本語      -       blo~  emblem~"),
                                              QStringLiteral("  `-/org/brunto/hardel/fakehw/d~  back\\\\~  -       blo~  emblem~"),
                                          };
    // A loop with a device hanging below it: the first unreached device (in UDI order) becomes
    // a root, and the loop is cut where it closes.
    const QByteArray loop = R"(<machine>
<device udi="/org/brunto/hardel/fakehw/a"><property key="parent">/org/brunto/hardel/fakehw/c</property></device>
<device udi="/org/brunto/hardel/fakehw/b"><property key="parent">/org/brunto/hardel/fakehw/c</property></device>
<device udi="/org/brunto/hardel/fakehw/c"><property key="parent">/org/brunto/hardel/fakehw/b</property></device>
<device udi="/org/brunto/hardel/fakehw/d"><property key="parent">/org/brunto/hardel/fakehw/a</property></device>
</machine>
)";
    // Here b and c are each other's parent, and a hangs below c. No device is a natural root, so
    // a, first in UDI order, becomes one and takes d with it. Next b becomes a root with c below
    // it. Under c neither b nor a is repeated, since both have been shown.
    QTest::addRow("a loop with a branch") << loop << QStringList() << 0
                                          << QStringList{
                                                 QStringLiteral("UDI                            PRODUCT  VENDOR  ICON    EMBLEMS"),
                                                 QStringLiteral("/org/brunto/hardel/fakehw/a    -        -       hwinfo  -"),
                                                 QStringLiteral("└─/org/brunto/hardel/fakehw/d  -        -       hwinfo  -"),
                                                 QStringLiteral("/org/brunto/hardel/fakehw/b    -        -       hwinfo  -"),
                                                 QStringLiteral("└─/org/brunto/hardel/fakehw/c  -        -       hwinfo  -"),
                                             };
}

void TestHardelList::textOfEveryKind()
{
    QFETCH(QByteArray, machine);
    QFETCH(QStringList, options);
    QFETCH(int, columns);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("machine.xml"));
    QVERIFY(writeFile(file, machine));
    QProcessEnvironment environment = hardelEnvironment();
    // A fixed UTF-8 locale lets the test data through unchanged, and leaves --ascii as the one
    // thing that switches the drawn lines.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    const QStringList arguments = QStringList{QStringLiteral("-m"), file, QStringLiteral("list")} + options;
    bool skipped = false;
    const HardelRun run = runListing(arguments, columns, environment, &skipped);
    if (skipped) {
        QSKIP("script(1) is not installed: no terminal to give the tool");
    }
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    // Compares the complete text, including padding and the single line end after the last row.
    // This works for both paths because onTerminal() has removed the terminal's carriage returns.
    QCOMPARE(run.out, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// Generates a main() with a QCoreApplication, so the test needs no display. The include after it
// brings in the meta-object code for the class, which is needed because a class with Q_OBJECT is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestHardelList)
#include "tst_hardellist.moc"
