/*
 * Runs a command loop over a simulated machine and prints what its devices signal. run() takes
 * lines from the line editor or a stream and hands each to execute(), which resolves history,
 * splits and parses the line, and calls prepare() so that the devices concerned are watched before
 * anything happens to them. Commands that neither DeviceCommands nor execute() itself answers go
 * on to control(), which changes the machine and passes most results to report(). A refusal is
 * printed as part of the output and counts as success; a failure makes execute() return false, and
 * run() decides whether to go on.
 */
#include "shell.h"

#include "actioncommands.h"
#include "commandline.h"
#include "devicecommands.h"
#include "devicefamily.h"
#include "devicetree.h"
#include "lineeditor.h"
#include "shellcompletion.h"
#include "shellwords.h"
#include "signalprinter.h"
#include "valueformat.h"

#include <Hardel/devicenotifier.h>
#include <Hardel/private/fakewords.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QScopedPointer>
#include <QtCore/QTextStream>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Fake::FakeWords;

namespace
{
// Entries kept for "history" and "!N": a script of any length runs in flat memory.
const int historySize = 1000;

// Compares without regard to case; on false, value is left as it was, so the caller's default
// stands.
bool parseSwitch(const QString &text, bool *value)
{
    static const QStringList on = {QStringLiteral("on"), QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("1")};
    static const QStringList off = {QStringLiteral("off"), QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("0")};
    if (on.contains(text, Qt::CaseInsensitive)) {
        *value = true;
        return true;
    }
    if (off.contains(text, Qt::CaseInsensitive)) {
        *value = false;
        return true;
    }
    return false;
}
}

Shell::Shell(QTextStream &out, QTextStream &err, const Options &options)
    : m_out(out)
    , m_err(err)
    , m_options(options)
    , m_printer(new SignalPrinter(out, this))
{
    DeviceNotifier *notifier = DeviceNotifier::instance();
    // The printer connects first, so a device's announcement comes before anything it says.
    m_printer->watch(notifier, QObject::staticMetaObject, QStringLiteral("DeviceNotifier"), QString());
    // From here on each arrival is watched at once, also with watchWhenReached, so only devices
    // present at the start can be waiting for reach().
    connect(notifier, &DeviceNotifier::deviceAdded, this, &Shell::watch);
    const QList<Device> all = Device::allDevices();
    m_devices.reserve(all.size());
    for (const Device &device : all) {
        m_devices.insert(device.udi(), device);
    }
    if (!m_options.watchWhenReached) {
        reachAll();
    }
}

Shell::~Shell() = default;

QString Shell::prompt()
{
    return QStringLiteral("hardel> ");
}

// Does not test m_watched: the notifier also calls it for a device that was watched, unplugged and
// plugged back in, and skipping that one would leave its interfaces unheard. The test belongs to
// reach().
void Shell::watch(const QString &udi)
{
    Device device(udi);
    // The device may be gone again, or known but unplugged; it is then left unmarked until its
    // arrival brings it here.
    if (!device.isValid()) {
        return;
    }
    m_devices.insert(udi, device);
    m_watched.insert(udi);
    m_printer->watchInterfaces(device);
}

void Shell::reach(const QString &udi)
{
    // Only devices seen: a mistyped UDI must not leave a record behind.
    if (!m_allWatched && !m_watched.contains(udi) && m_devices.contains(udi)) {
        watch(udi);
    }
}

void Shell::reachAll()
{
    if (m_allWatched) {
        return;
    }
    const QList<Device> all = Device::allDevices();
    for (const Device &device : all) {
        reach(device.udi());
    }
    // Stays true from now on: a later arrival is watched through the notifier.
    m_allWatched = true;
}

// Must run before the command does, as signals sent during it would otherwise go unheard. Costs
// next to nothing once m_allWatched is set, since both calls then return at once.
void Shell::prepare(const CommandLine::Command &command, const QCommandLineParser &options)
{
    if (command.name == QLatin1String("query") || command.name == QLatin1String("storage")
        || (command.name == QLatin1String("list") && options.isSet(QStringLiteral("query")))) {
        // A property in a query, or the look-up by path, makes interfaces of many devices.
        reachAll();
    } else if (command.arguments.startsWith(QLatin1String("UDI"))) {
        // A control, whose signals must be heard, or "details", which makes every interface.
        reach(options.positionalArguments().value(0));
    }
}

int Shell::run(QTextStream &input, const QString &source)
{
    if (!m_machine.isValid()) {
        m_err << "hardel shell: no simulated machine: pass --machine FILE or set HARDEL_FAKEHW\n";
        m_err.flush();
        return CommandLine::Usage;
    }
    // At a terminal: line editing, history and completion. A script or a pipe reads plain lines.
    QScopedPointer<LineEditor> editor;
    // Without an editor, because input is not interactive or LineEditor is unavailable, the loop
    // falls back to plain reading and prints the prompt itself when interactive.
    if (m_options.interactive && LineEditor::available()) {
        const ShellCompletion completion([this] { return m_devices.keys(); }, [this](const QString &udi) { reach(udi); });
        // The editor's lambda keeps a copy of completion, since the local ends with this block;
        // that copy's callbacks use this shell, which outlives the editor.
        editor.reset(new LineEditor([completion](const QString &line, int start) { return completion.candidates(line, start); }));
    }
    int lineNumber = 0;
    bool failed = false;
    while (!m_quit) {
        QString line;
        if (editor) {
            m_out.flush();
            line = editor->readLine(prompt());
            if (!line.trimmed().isEmpty()) {
                editor->addHistory(line.trimmed());
            }
        } else {
            if (m_options.interactive) {
                m_out << prompt();
                m_out.flush();
            }
            line = input.readLine();
        }
        if (line.isNull()) {
            if (m_options.interactive) {
                m_out << '\n';
            }
            break;
        }
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the line of the script.
        ++lineNumber;
        const QString command = line.trimmed();
        if (command.isEmpty() || command.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (!m_options.interactive && m_options.echo) {
            m_out << prompt() << command << '\n';
        }
        QString error;
        const bool ok = execute(command, &error);
        m_out.flush();
        // Records dropped during the command are deleted through the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ok) {
            continue;
        }
        failed = true;
        // The message may quote what was typed; nothing of it reaches the terminal raw.
        if (m_options.interactive) {
            m_err << "error: " << ValueFormat::printable(error) << '\n';
        } else {
            m_err << ValueFormat::printable(source) << ':' << lineNumber << ": " << ValueFormat::printable(error) << '\n';
        }
        m_err.flush();
        if (!m_options.interactive && !m_options.keepGoing) {
            return CommandLine::Failure;
        }
    }
    m_out.flush();
    // An interactive user has seen each error and gone on; a script or pipe reports them.
    return failed && !m_options.interactive ? CommandLine::Failure : CommandLine::Success;
}

// Sorts a result three ways: failed gives false with the reason, refused prints a line and gives
// true, and anything else is silently true. A script thus continues after a refusal even without
// keepGoing.
bool Shell::report(const QString &what, const SimulatedMachine::Result &result, QString *error)
{
    if (result.isFailed()) {
        *error = result.reason();
        return false;
    }
    if (result.isRefused()) {
        m_out << "refused: " << ValueFormat::printable(what) << ": " << ValueFormat::printable(result.reason()) << '\n';
    }
    return true;
}

bool Shell::execute(const QString &line, QString *error)
{
    QString text = line;
    if (text.startsWith(QLatin1Char('!'))) {
        bool ok = false;
        const int number = text.midRef(1).toInt(&ok);
        // With 5 entries dropped and 1000 kept, numbers 6 to 1005 are valid, and 6 is index 0.
        if (!ok || number <= m_historyStart || number > m_historyStart + m_history.size()) {
            *error = QStringLiteral("no command %1 in the history").arg(text.mid(1));
            return false;
        }
        text = m_history.at(number - m_historyStart - 1);
        if (m_options.interactive) {
            m_out << text << '\n';
        }
    }
    // Stored before it is parsed, so a mistyped command can be recalled too. The entry is the
    // resolved text, never "!N" itself, so a recalled line needs no second look-up.
    m_history << text;
    // The oldest entries go, as a shell's history size does; the numbers stay.
    if (m_history.size() > historySize) {
        // The 1001st entry pushes out number 1: m_historyStart becomes 1 and the oldest entry left
        // is still number 2.
        m_history.removeFirst();
        ++m_historyStart;
    }

    QStringList words;
    if (!ShellWords::split(text, &words, error)) {
        return false;
    }
    if (words.isEmpty()) {
        return true;
    }
    QString name = words.takeFirst();
    if (name == QLatin1String("exit")) {
        name = QStringLiteral("quit");
    }
    const CommandLine::Command *command = CommandLine::find(CommandLine::shellCommands(), name);
    if (!command) {
        *error = QStringLiteral("unknown command %1; \"help\" lists the commands").arg(name);
        return false;
    }
    QCommandLineParser options;
    if (!CommandLine::parse(*command, words, &options, error)) {
        return false;
    }
    if (options.isSet(QStringLiteral("help"))) {
        m_out << CommandLine::helpText(*command, QString());
        return true;
    }

    prepare(*command, options);
    DeviceCommands deviceCommands(m_out, m_err, QString());
    int status = CommandLine::Success;
    // True means the command was handled there and status holds its outcome; false leaves it to
    // the branches below.
    if (deviceCommands.run(name, options, &status, error)) {
        return status == CommandLine::Success;
    }
    const QStringList args = options.positionalArguments();
    if (name == QLatin1String("help")) {
        if (args.isEmpty()) {
            m_out << "Commands (COMMAND --help shows one):\n" << CommandLine::commandList(CommandLine::shellCommands());
            return true;
        }
        const CommandLine::Command *topic = CommandLine::find(CommandLine::shellCommands(), args.first());
        if (!topic) {
            *error = QStringLiteral("unknown command %1").arg(args.first());
            return false;
        }
        m_out << CommandLine::helpText(*topic, QString());
        return true;
    }
    if (name == QLatin1String("history")) {
        // The numbers are those "!N" takes. The history command itself is already stored and shows
        // as the last line.
        for (int i = 0; i < m_history.size(); ++i) {
            m_out << QString::number(m_historyStart + i + 1).rightJustified(4) << "  " << ValueFormat::printable(m_history.at(i)) << '\n';
        }
        return true;
    }
    if (name == QLatin1String("quit")) {
        // run() tests this at the top of its loop, after the output of this command has been
        // flushed.
        m_quit = true;
        return true;
    }
    return control(name, options, error);
}

// Expects the arguments a command requires to be present, as at() must not go past the end of the
// list; optional ones can be read with value(), which gives an empty string when absent.
bool Shell::control(const QString &name, const QCommandLineParser &options, QString *error)
{
    const QStringList args = options.positionalArguments();
    const QString udi = args.value(0);
    const QString what = name + QLatin1Char(' ') + udi;
    // Only plug and unplug have the option.
    const auto extent = [&options] {
        return options.isSet(QStringLiteral("tree")) ? SimulatedMachine::WithDescendants : SimulatedMachine::DeviceOnly;
    };

    if (name == QLatin1String("plug")) {
        return report(what, m_machine.plug(udi, extent()), error);
    }
    // A device of another backend (the live one) answers later: wait for it, say what happened.
    if (name == QLatin1String("eject") || ((name == QLatin1String("mount") || name == QLatin1String("unmount"))
                                           && !m_machine.device(udi) && Device(udi).isValid())) {
        const ActionCommands::Outcome outcome = ActionCommands::perform(name, udi);
        if (outcome.ok) {
            m_out << outcome.text << '\n';
        } else {
            m_out << "refused: " << ValueFormat::printable(what) << ": " << ValueFormat::printable(outcome.text) << '\n';
        }
        return true;
    }

    if (name == QLatin1String("mount")) {
        return report(what, m_machine.mount(udi), error);
    }
    if (name == QLatin1String("unmount")) {
        return report(what, m_machine.unmount(udi), error);
    }

    if (name == QLatin1String("unplug")) {
        return report(what, m_machine.unplug(udi, extent()), error);
    }
    if (name == QLatin1String("set")) {
        return report(what, m_machine.setProperty(udi, args.at(1), args.at(2)), error);
    }
    if (name == QLatin1String("remove")) {
        return report(what, m_machine.removeProperty(udi, args.at(1)), error);
    }
    if (name == QLatin1String("lock")) {
        return report(what, m_machine.lock(udi, args.value(1)), error);
    }
    if (name == QLatin1String("unlock")) {
        return report(what, m_machine.unlock(udi), error);
    }
    if (name == QLatin1String("broken")) {
        // "broken UDI" with no second argument means on.
        bool broken = true;
        if (args.size() > 1 && !parseSwitch(args.at(1), &broken)) {
            *error = QStringLiteral("broken: %1 is neither on nor off").arg(args.at(1));
            return false;
        }
        return report(what, m_machine.setBroken(udi, broken), error);
    }
    if (name == QLatin1String("condition")) {
        return report(what, m_machine.raiseCondition(udi, args.at(1), args.value(2)), error);
    }
    if (name == QLatin1String("charge-level")) {
        // The whole text must be an integer: "50%" stops here, before the machine is touched.
        bool ok = false;
        const int level = args.at(1).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("charge-level: %1 is not a number").arg(args.at(1));
            return false;
        }
        return report(what, m_machine.setChargeLevel(udi, level), error);
    }
    // Tried in turn: an integer, a word of the simulated battery's table, a key of the
    // enumeration. An integer is passed on as it is, without a look in either list.
    if (name == QLatin1String("charge-state")) {
        const QString text = args.at(1);
        bool ok = false;
        int state = text.toInt(&ok);
        if (!ok) {
            // A machine-file word, or a key of the frontend's ChargeState enumeration.
            if (const FakeWords::Table *words = FakeWords::table(DeviceInterface::Battery, QStringLiteral("chargeState"))) {
                for (const FakeWords::Word &w : words->words) {
                    if (text == QLatin1String(w.text)) {
                        state = w.value;
                        ok = true;
                    }
                }
            }
            // Null when the device has no Battery interface; index is then -1 and the look-up by
            // key is skipped.
            const DeviceInterface *battery = Device(udi).asDeviceInterface(DeviceInterface::Battery);
            const int index = battery ? battery->metaObject()->indexOfEnumerator("ChargeState") : -1;
            if (!ok && index >= 0) {
                state = battery->metaObject()->enumerator(index).keyToValue(text.toLatin1().constData(), &ok);
            }
        }
        if (!ok) {
            *error = QStringLiteral("charge-state: %1 is no charge state").arg(text);
            return false;
        }
        return report(what, m_machine.setChargeState(udi, Battery::ChargeState(state)), error);
    }
    *error = QStringLiteral("%1 is not implemented").arg(name);
    // Reached by a name the command table holds but no branch above takes.
    return false;
}
