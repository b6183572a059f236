// SimulatedMachine against "hardel shell": each control, made through the testing API, reaches
// a frontend listener with the same signals, in the same order, as the shell prints for the same
// command, and refuses or fails in the shell's words.

#include "hardelprocess.h"
#include "shell.h"

#include <Hardel/MachineFileScope>
#include <Hardel/SimulatedMachine>

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <functional>

using Hardel::SimulatedMachine;
using Result = SimulatedMachine::Result;
using Control = std::function<Result(SimulatedMachine &)>;
using Controls = QVector<Control>;
// Lets a list of controls be stored in a test data column. It has to stand at global scope, before
// the first use of the type in addColumn() or QFETCH.
Q_DECLARE_METATYPE(Controls)

namespace
{
// Being at namespace scope, these can be used inside the control lambdas without a capture.
const QString disk = udi("storage_disk");
const QString sda1 = udi("volume_sda1");
const QString sda5 = udi("volume_sda5");
const QString battery = udi("acpi_BAT0");
const QString cpu = udi("cpu0");

// Refusals stay among the signals, so their place between them is compared. Failures are kept
// apart, so their position relative to the signals is not checked, only their own order.
struct Transcript {
    QStringList lines;  ///< signals and refusals, in order
    QStringList errors; ///< the failures' messages
};

// The shell's transcript of @p commands, without its echo of each command.
Transcript shellTranscript(const QStringList &commands)
{
    // With --keep-going a failing command does not end the session, which the rows with several
    // failures need. The commands go in through standard input, one on each line, with a newline
    // after the last.
    const HardelRun run = runHardel({QStringLiteral("-m"), testMachine(), QStringLiteral("shell"), QStringLiteral("--keep-going")},
                                    commands.join(QLatin1Char('\n')).toUtf8() + '\n');
    Transcript transcript;
    for (const QString &line : run.outLines()) {
        if (!line.startsWith(Hardel::Tools::Shell::prompt())) {
            transcript.lines << line;
        }
    }
    // The shell puts the place of the command before a failure, such as "<stdin>:2: ". The API has
    // no such place, so it is cut off before the messages are compared.
    static const QRegularExpression location(QStringLiteral("^<stdin>:\\d+: "));
    for (QString line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        transcript.errors << line.remove(location);
    }
    return transcript;
}

// The same steps through the API in a thread of its own, so that each row starts from the file:
// a shell that runs no command serves as the listener, printing what the frontend announces.
Transcript apiTranscript(const QStringList &commands, const Controls &controls)
{
    Transcript transcript;
    QScopedPointer<QThread> thread(QThread::create([&] {
        // Declared first, so that the machine file is chosen before the listener or the machine
        // makes any library call, and released only after both are gone.
        const Hardel::MachineFileScope scope(testMachine());
        QString printed;
        QTextStream out(&printed);
        // What the listener prints as errors is dropped. On this side the failures come from the
        // results of the controls.
        QString unused;
        QTextStream err(&unused);
        // Must exist before the first control runs, since it prints only what is announced during
        // its life.
        Hardel::Tools::Shell listener(out, err, Hardel::Tools::Shell::Options());
        SimulatedMachine machine;
        for (int i = 0; i < controls.size(); ++i) {
            // All steps of a row share one machine, so a later step meets what an earlier one
            // left, such as a lock already held.
            const Result result = controls.at(i)(machine);
            // As the shell does after each command: records dropped meanwhile go now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // A refusal is rebuilt in the shell's form from the command's first two words: for
            // "lock UDI again" the line is "refused: lock UDI: " and the reason. It goes to the
            // stream the listener prints to, which keeps it in order with the signals.
            const QStringList words = commands.value(i).split(QLatin1Char(' '));
            if (result.isRefused()) {
                out << "refused: " << words.value(0) << ' ' << words.value(1) << ": " << result.reason() << '\n';
            } else if (result.isFailed()) {
                transcript.errors << result.reason();
            }
        }
        out.flush();
        transcript.lines = printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }));
    thread->start();
    // The thread writes to locals of this function by reference, so it must have ended before they
    // are returned or destroyed.
    thread->wait();
    return transcript;
}
}

class TestSimulatedMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsShell_data();
    void sameAsShell();
    void descendants();
};

void TestSimulatedMachine::sameAsShell_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<Controls>("controls");

    // Command and control at the same index are one step in two forms. Changing one without the
    // other makes the transcripts differ.
    auto row = [](const char *name, const QStringList &commands, const Controls &controls) {
        QTest::newRow(name) << commands << controls;
    };
    // Begins with a space, so it is joined directly to a command word, unlike the plain UDIs,
    // whose command strings end in a space.
    const QString sda1Words = QStringLiteral(" /org/brunto/hardel/fakehw/volume_sda1");
    row("unplug of one device", {QStringLiteral("unplug") + sda1Words}, {[](SimulatedMachine &m) { return m.unplug(sda1); }});
    row("unplug of a subtree, deepest first", {QStringLiteral("unplug --tree ") + disk},
        {[](SimulatedMachine &m) { return m.unplug(disk, SimulatedMachine::WithDescendants); }});
    // The last two steps act on sda5, a device below the disk that has just gone and come back.
    // Their signals show up only if the listener follows the device again after the plug.
    row("plug of a subtree, parents first, watched again",
        {QStringLiteral("unplug --tree ") + disk, QStringLiteral("plug --tree ") + disk, QStringLiteral("unmount ") + sda5,
         QStringLiteral("mount ") + sda5},
        {[](SimulatedMachine &m) { return m.unplug(disk, SimulatedMachine::WithDescendants); },
         [](SimulatedMachine &m) { return m.plug(disk, SimulatedMachine::WithDescendants); },
         [](SimulatedMachine &m) { return m.unmount(sda5); }, [](SimulatedMachine &m) { return m.mount(sda5); }});
    row("plug of one device", {QStringLiteral("unplug ") + cpu, QStringLiteral("plug ") + cpu},
        {[](SimulatedMachine &m) { return m.unplug(cpu); }, [](SimulatedMachine &m) { return m.plug(cpu); }});
    // The second remove meets a device whose label is already gone, so this row covers a change,
    // its undoing and a refusal in one sequence.
    row("set and remove a property, remove refused",
        {QStringLiteral("set") + sda1Words + QStringLiteral(" label Photos"), QStringLiteral("remove") + sda1Words + QStringLiteral(" label"),
         QStringLiteral("remove") + sda1Words + QStringLiteral(" label")},
        {[](SimulatedMachine &m) { return m.setProperty(sda1, QStringLiteral("label"), QStringLiteral("Photos")); },
         [](SimulatedMachine &m) { return m.removeProperty(sda1, QStringLiteral("label")); },
         [](SimulatedMachine &m) { return m.removeProperty(sda1, QStringLiteral("label")); }});
    row("lock and unlock, each refused the second time",
        {QStringLiteral("lock ") + cpu + QStringLiteral(" firmware"), QStringLiteral("lock ") + cpu + QStringLiteral(" again"),
         QStringLiteral("unlock ") + cpu, QStringLiteral("unlock ") + cpu},
        {[](SimulatedMachine &m) { return m.lock(cpu, QStringLiteral("firmware")); },
         [](SimulatedMachine &m) { return m.lock(cpu, QStringLiteral("again")); }, [](SimulatedMachine &m) { return m.unlock(cpu); },
         [](SimulatedMachine &m) { return m.unlock(cpu); }});
    // The same unmount is tried while the device is broken and again once it is mended. If the
    // first attempt had an effect after all, the second would not give the same transcript as the
    // shell.
    row("broken device refuses changes and mounting, mended takes them",
        {QStringLiteral("broken") + sda1Words, QStringLiteral("set") + sda1Words + QStringLiteral(" label X"),
         QStringLiteral("unmount") + sda1Words, QStringLiteral("lock") + sda1Words + QStringLiteral(" x"),
         QStringLiteral("broken") + sda1Words + QStringLiteral(" off"), QStringLiteral("unmount") + sda1Words},
        {[](SimulatedMachine &m) { return m.setBroken(sda1, true); },
         [](SimulatedMachine &m) { return m.setProperty(sda1, QStringLiteral("label"), QStringLiteral("X")); },
         [](SimulatedMachine &m) { return m.unmount(sda1); }, [](SimulatedMachine &m) { return m.lock(sda1, QStringLiteral("x")); },
         [](SimulatedMachine &m) { return m.setBroken(sda1, false); }, [](SimulatedMachine &m) { return m.unmount(sda1); }});
    row("condition", {QStringLiteral("condition ") + cpu + QStringLiteral(" overheat hot")},
        {[](SimulatedMachine &m) { return m.raiseCondition(cpu, QStringLiteral("overheat"), QStringLiteral("hot")); }});
    // The shell takes the state as the word "Charging" and the API as an enum value; both must be
    // announced alike.
    row("charge level and state",
        {QStringLiteral("charge-level ") + battery + QStringLiteral(" 20"), QStringLiteral("charge-state ") + battery + QStringLiteral(" Charging")},
        {[](SimulatedMachine &m) { return m.setChargeLevel(battery, 20); },
         [](SimulatedMachine &m) { return m.setChargeState(battery, Hardel::Battery::Charging); }});
    row("mount, refused when mounted", {QStringLiteral("mount ") + sda5, QStringLiteral("mount ") + sda5},
        {[](SimulatedMachine &m) { return m.mount(sda5); }, [](SimulatedMachine &m) { return m.mount(sda5); }});
    row("unmount, refused when unmounted", {QStringLiteral("unmount") + sda1Words, QStringLiteral("unmount") + sda1Words},
        {[](SimulatedMachine &m) { return m.unmount(sda1); }, [](SimulatedMachine &m) { return m.unmount(sda1); }});
    // Each step fails for its own reason, and none depends on the one before. The messages land in
    // the errors, which are compared in order.
    row("failures: unknown, present, never unplugged, no capability",
        {QStringLiteral("unplug ") + udi("none"), QStringLiteral("plug ") + cpu, QStringLiteral("plug ") + udi("none"),
         QStringLiteral("mount ") + cpu, QStringLiteral("charge-level ") + cpu + QStringLiteral(" 5"), QStringLiteral("set ") + udi("none") + QStringLiteral(" a b")},
        {[](SimulatedMachine &m) { return m.unplug(udi("none")); }, [](SimulatedMachine &m) { return m.plug(cpu); },
         [](SimulatedMachine &m) { return m.plug(udi("none")); }, [](SimulatedMachine &m) { return m.mount(cpu); },
         [](SimulatedMachine &m) { return m.setChargeLevel(cpu, 5); },
         [](SimulatedMachine &m) { return m.setProperty(udi("none"), QStringLiteral("a"), QStringLiteral("b")); }});
}

void TestSimulatedMachine::sameAsShell()
{
    QFETCH(QStringList, commands);
    QFETCH(Controls, controls);
    // A control without a command would be reported under empty words, and a command without a
    // control would run in the shell alone, so unequal lists are stopped here.
    QCOMPARE(controls.size(), commands.size());

    const Transcript shell = shellTranscript(commands);
    const Transcript api = apiTranscript(commands, controls);
    // Two silent sides would compare as equal. Either list may be empty by itself, as a row of
    // pure failures need not print a signal.
    QVERIFY(!shell.lines.isEmpty() || !shell.errors.isEmpty());
    QCOMPARE(api.lines, shell.lines);
    QCOMPARE(api.errors, shell.errors);
}

void TestSimulatedMachine::descendants()
{
    // Deepest first, devices of one depth in UDI order; nothing for an unknown or leaf device.
    QList<QStringList> below;
    QScopedPointer<QThread> thread(QThread::create([&below] {
        const Hardel::MachineFileScope scope(testMachine());
        // Const is enough here, because asking for descendants changes nothing on the machine.
        const SimulatedMachine machine;
        below << machine.descendants(disk) << machine.descendants(sda1) << machine.descendants(udi("none"));
    }));
    thread->start();
    thread->wait();
    // Depth outweighs name: sda5 leads although its UDI sorts last, because it lies deeper. Then
    // sda1 and sda2, of equal depth, follow in UDI order. The two empty lists answer for sda1,
    // which has nothing below it, and for the unknown device.
    QCOMPARE(below, (QList<QStringList>{{sda5, sda1, udi("volume_sda2")}, {}, {}}));
}

QTEST_GUILESS_MAIN(TestSimulatedMachine)

#include "tst_simulatedmachine.moc"
