/*
 * Holds the command tables of the command line and of the shell, with the one parser and the help
 * writer that work from them. deviceCommands() supplies the entries both tables share. An entry
 * found with find() goes to parse() together with the remaining words, which leaves options and
 * arguments in the caller's parser, or to helpText(). Both read the same entry, so the options
 * accepted and the options shown agree.
 */
#include "commandline.h"
#include "actioncommands.h"
#include "monitor.h"
#include "recorder.h"

#include <QtCore/QCoreApplication>

using namespace Hardel::Tools;

namespace
{
// Kept out of the command tables: parse() and helpText() each add it themselves, so an entry must
// not list -h or --help again.
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
}

QCommandLineOption machineOption()
{
    return QCommandLineOption({QStringLiteral("m"), QStringLiteral("machine")},
                              QStringLiteral("Simulate the machine described by FILE (sets HARDEL_FAKEHW)."),
                              QStringLiteral("FILE"));
}

QCommandLineOption jsonOption()
{
    return QCommandLineOption(QStringLiteral("json"), QStringLiteral("Write JSON instead of text."));
}

// Builds the four entries shared by toolCommands() and shellCommands(). The last two numbers of an
// entry are the fewest and the most arguments that parse() accepts: 0, 0 refuses any, 1, 1 wants
// exactly one, and query's 1, -1 takes one or more.
QList<CommandLine::Command> deviceCommands(bool withMachine)
{
    // Stays empty for the shell, so adding it to the option lists below changes nothing there.
    QList<QCommandLineOption> machine;
    if (withMachine) {
        machine << machineOption();
    }
    return {
        {QStringLiteral("list"), QString(), QStringLiteral("List the devices as a tree following their parents."),
         QStringLiteral("Each line shows a device's UDI, product, vendor, icon and emblems; \"-\" stands for an empty "
                        "field. Children are listed under their parent; with a filter, a device hangs under its "
                        "nearest listed ancestor. Control characters in names are shown escaped (\\n, \\x1b). "
                        "The tree is drawn in ASCII when the locale's character set is not UTF-8; on a "
                        "terminal, columns are cut to its width, and output into a pipe is never cut."),
         QList<QCommandLineOption>{
             QCommandLineOption(QStringLiteral("flat"), QStringLiteral("One device per line, without the tree.")),
             QCommandLineOption(QStringLiteral("type"), QStringLiteral("Only devices offering the interface NAME."),
                                QStringLiteral("NAME")),
             QCommandLineOption(QStringLiteral("query"), QStringLiteral("Only devices matching PREDICATE."),
                                QStringLiteral("PREDICATE")),
             QCommandLineOption(QStringLiteral("ascii"), QStringLiteral("Draw the tree with ASCII characters.")),
             jsonOption()} + machine,
         0, 0},
        {QStringLiteral("query"), QStringLiteral("PREDICATE"), QStringLiteral("Print the UDIs of the devices matching PREDICATE."),
         QStringLiteral("Examples: 'IS StorageAccess', \"StorageVolume.usage == 'FileSystem'\", "
                        "'[IS Battery AND Battery.chargePercent == 50]'. Several words are joined with blanks."),
         QList<QCommandLineOption>{jsonOption()} + machine, 1, -1},
        {QStringLiteral("details"), QStringLiteral("UDI"),
         QStringLiteral("Show a device's identity and the properties of all its interfaces."), QString(),
         QList<QCommandLineOption>{jsonOption()} + machine, 1, 1},
        {QStringLiteral("storage"), QStringLiteral("PATH"),
         QStringLiteral("Print the UDI of the device whose storage access holds PATH."),
         QStringLiteral("PATH must exist; it is made absolute first. The device mounted at the longest mount path "
                        "that contains PATH wins."),
         QList<QCommandLineOption>{jsonOption()} + machine, 1, 1},
    };
}

// Help paragraphs are written as one line each and wrapped here, to the width of a terminal.
QString wrapped(const QString &paragraph)
{
    const int width = 79;
    QString text;
    QString line;
    // Runs of blanks collapse into one. An empty paragraph would still give a line feed, which is
    // why helpText() skips an empty description.
    for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word: a line of 70 characters takes a word of 8 (70 + 1 +
        // 8 = 79) but sends one of 9 to the next line. A word longer than the width gets a line of
        // its own, uncut.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            text += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return text + line + QLatin1Char('\n');
}

// Serves the help and also parse()'s error messages, which pass an empty prefix: the shell's set
// command gives "Usage: set UDI KEY VALUE".
QString usageLine(const CommandLine::Command &command, const QString &prefix)
{
    QString line = QStringLiteral("Usage: ") + prefix + command.name;
    // --help is not in command.options, so a command without options of its own shows no
    // "[options]".
    if (command.options.size() > 0) {
        line += QStringLiteral(" [options]");
    }
    if (!command.arguments.isEmpty()) {
        line += QLatin1Char(' ') + command.arguments;
    }
    return line;
}
}

namespace
{
// The tool's commands on devices also take --machine.
QList<CommandLine::Command> withMachineOption(QList<CommandLine::Command> commands)
{
    // The parameter is a copy, so appending here leaves the static list of
    // ActionCommands::commands() as it was. shellCommands() takes its eject entry from that list,
    // without --machine.
    for (CommandLine::Command &command : commands) {
        command.options << machineOption();
    }
    return commands;
}
}

const QList<CommandLine::Command> &CommandLine::toolCommands()
{
    // Built on the first call and const from then on, so pointers that find() returns into it stay
    // good until the program ends.
    static const QList<Command> commands = deviceCommands(true) + withMachineOption(ActionCommands::commands()) + QList<Command>{
        {QStringLiteral("shell"), QStringLiteral("[SCRIPT]"),
         QStringLiteral("Drive the simulated machine from a script or standard input, printing every signal."),
         QStringLiteral("Reads one command a line (\"help\" lists them; \"#\" starts a comment) and prints each "
                        "hot-plug and change signal as it arrives. Reading a script or a pipe, each command is "
                        "echoed after the prompt, so that the transcript reads like a session. A failing command "
                        "stops a script with its line number, unless --keep-going is given."),
         {machineOption(),
          QCommandLineOption(QStringLiteral("no-echo"), QStringLiteral("Do not echo the commands read from a script.")),
          QCommandLineOption(QStringLiteral("keep-going"), QStringLiteral("Go on after a failing command; exit 1 at the end."))},
         0, 1},
        {QStringLiteral("check"), QStringLiteral("FILE"),
         QStringLiteral("Report the mistakes in a machine description file that the library passes over."),
         QStringLiteral("Reports XML errors, device elements that are not read, devices without properties, "
                        "repeated UDIs and keys, UDIs outside the simulated backend's prefix, parents that name "
                        "no device, unknown interface names and words outside the tables of the interfaces that "
                        "read them, each with its line and column. Exit status 0 when clean, 1 with problems."),
         {jsonOption()}, 1, 1},
        Monitor::command(),
        Recorder::command(),
        {QStringLiteral("help"), QStringLiteral("[COMMAND]"), QStringLiteral("Show the help of a command."), QString(), {}, 0, 1},
    };
    return commands;
}

const QList<CommandLine::Command> &CommandLine::shellCommands()
{
    const QCommandLineOption tree(QStringLiteral("tree"), QStringLiteral("The device's descendants too."));
    // The shell words its own mount and unmount entries and copies only eject. That copy
    // dereferences the result of find(), so ActionCommands::commands() must keep an entry of
    // exactly that name.
    static const QList<Command> commands = deviceCommands(false) + QList<Command>{
        {QStringLiteral("plug"), QStringLiteral("UDI"), QStringLiteral("Plug an unplugged device back in."),
         QStringLiteral("With --tree, the devices that \"unplug --tree\" took out with it follow, parents first."),
         {tree}, 1, 1},
        {QStringLiteral("unplug"), QStringLiteral("UDI"), QStringLiteral("Unplug a device."),
         QStringLiteral("With --tree, its descendants go first, deepest first, then the device: the order of a real removal."),
         {tree}, 1, 1},
        {QStringLiteral("set"), QStringLiteral("UDI KEY VALUE"), QStringLiteral("Set a device property (as text, like the machine file)."),
         QString(), {}, 3, 3},
        {QStringLiteral("remove"), QStringLiteral("UDI KEY"), QStringLiteral("Remove a device property."), QString(), {}, 2, 2},
        {QStringLiteral("mount"), QStringLiteral("UDI"), QStringLiteral("Set up the device's storage access."), QString(), {}, 1, 1},
        {QStringLiteral("unmount"), QStringLiteral("UDI"), QStringLiteral("Tear down the device's storage access."), QString(), {}, 1, 1},
        *find(ActionCommands::commands(), QStringLiteral("eject")),
        {QStringLiteral("lock"), QStringLiteral("UDI [REASON]"), QStringLiteral("Lock a device."), QString(), {}, 1, 2},
        {QStringLiteral("unlock"), QStringLiteral("UDI"), QStringLiteral("Unlock a device."), QString(), {}, 1, 1},
        {QStringLiteral("broken"), QStringLiteral("UDI [on|off]"),
         QStringLiteral("Mark a device broken (default on): it then refuses changes."), QString(), {}, 1, 2},
        {QStringLiteral("charge-level"), QStringLiteral("UDI LEVEL"), QStringLiteral("Set a battery's current level."),
         QStringLiteral("The charge percentage is LEVEL against the battery's \"lastFullLevel\"."), {}, 2, 2},
        {QStringLiteral("charge-state"), QStringLiteral("UDI STATE"), QStringLiteral("Set a battery's charge state."),
         QStringLiteral("STATE is a key of Battery::ChargeState (Charging), a machine-file word (charging) or a number."),
         {}, 2, 2},
        {QStringLiteral("condition"), QStringLiteral("UDI CONDITION [REASON]"), QStringLiteral("Raise a named condition on a device."),
         QString(), {}, 2, 3},
        {QStringLiteral("history"), QString(), QStringLiteral("List the last thousand commands read; \"!N\" runs number N again."),
         QString(), {}, 0, 0},
        {QStringLiteral("help"), QStringLiteral("[COMMAND]"), QStringLiteral("List the commands, or show one command's help."),
         QString(), {}, 0, 1},
        {QStringLiteral("quit"), QString(), QStringLiteral("Leave the shell (also \"exit\" or end of input)."), QString(), {}, 0, 0},
    };
    return commands;
}

// Compares names exactly, case included, and returns the first match or null. The pointer leads
// into the given list, which therefore has to outlive it: pass one of the static lists, not a
// temporary.
const CommandLine::Command *CommandLine::find(const QList<Command> &commands, const QString &name)
{
    for (const Command &command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Checks the options first, then --help, then the number of arguments. The parser has to be a new
// one, because the options are added to it here and adding a name twice fails. *error is written
// only when the result is false.
bool CommandLine::parse(const Command &command, const QStringList &arguments, QCommandLineParser *parser, QString *error)
{
    // Makes "-json" mean "--json" rather than a cluster of one-letter options.
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser->addOption(helpOption());
    parser->addOptions(command.options);
    // Negative numbers ("charge-level UDI -5") and predicates are arguments, not options.
    QStringList words{command.name};
    bool onlyArguments = false;
    for (const QString &word : arguments) {
        // The size is tested first, so that at(1) stays in range for an empty word or a lone "-".
        const bool looksNumeric = word.size() > 1 && word.at(0) == QLatin1Char('-') && word.at(1).isDigit();
        if (!onlyArguments && looksNumeric) {
            // "--" ends the options: "charge-level UDI -5" becomes "charge-level UDI -- -5", with
            // the arguments UDI and -5. Words after the first such number are arguments too, so
            // options have to come before it.
            words << QStringLiteral("--");
            onlyArguments = true;
        }
        words << word;
    }
    // The parser takes the first word for the program's name and skips it, which is why the list
    // begins with command.name.
    if (!parser->parse(words)) {
        *error = parser->errorText();
        return false;
    }
    // Tested before the count, so that "mount --help" succeeds without a UDI. Callers have to look
    // for help before they read arguments, which may be absent here.
    if (parser->isSet(QStringLiteral("help"))) {
        return true;
    }
    const int count = parser->positionalArguments().size();
    if (count < command.minArguments) {
        *error = QStringLiteral("%1: missing %2 (%3)")
                     .arg(command.name, command.arguments.isEmpty() ? QStringLiteral("arguments") : command.arguments,
                          usageLine(command, QString()));
        return false;
    }
    // A negative maximum turns this check off, as for query, whose predicate may be several words.
    if (command.maxArguments >= 0 && count > command.maxArguments) {
        *error = QStringLiteral("%1: too many arguments (%2)").arg(command.name, usageLine(command, QString()));
        return false;
    }
    return true;
}

QString CommandLine::helpText(const Command &command, const QString &prefix)
{
    QString text = usageLine(command, prefix) + QStringLiteral("\n\n") + wrapped(command.summary);
    if (!command.description.isEmpty()) {
        text += QLatin1Char('\n') + wrapped(command.description);
    }
    QCommandLineParser parser;
    parser.addOption(helpOption());
    parser.addOptions(command.options);
    // The parser's own help starts with a usage line naming the executable; keep its option table.
    const QString options = parser.helpText();
    // The search is case-sensitive and so passes over the "[options]" in the parser's usage line.
    // If the heading is not found, the help simply ends without the table.
    const int start = options.indexOf(QLatin1String("Options:"));
    if (start >= 0) {
        text += QLatin1Char('\n') + options.mid(start);
    }
    return text;
}

QString CommandLine::commandList(const QList<Command> &commands)
{
    // The longest name sets the column. In the shell's list it has 12 characters ("charge-level"),
    // so names are padded to 14 and, with the two leading blanks, each summary begins after 16.
    int width = 0;
    for (const Command &command : commands) {
        width = qMax(width, command.name.size());
    }
    QString text;
    for (const Command &command : commands) {
        text += QStringLiteral("  ") + command.name.leftJustified(width + 2) + command.summary + QLatin1Char('\n');
    }
    return text;
}
