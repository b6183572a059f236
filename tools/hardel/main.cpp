// hardel: shows the devices the library sees, checks machine description files and replays
// hot-plug scenarios against a simulated machine.

#include "actioncommands.h"
#include "commandline.h"
#include "devicecommands.h"
#include "librarybackends.h"
#include "machinechecker.h"
#include "monitor.h"
#include "recorder.h"
#include "shell.h"
#include "valueformat.h"

#include <Hardel/private/fakemachinefile.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QScopedPointer>
#include <QtCore/QTextStream>

#include <cstdio>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

using namespace Hardel::Tools;

namespace
{
QString toolHelp()
{
    return QStringLiteral(
               "Usage: hardel [--machine FILE] COMMAND [options] [arguments]\n"
               "\n"
               "Shows the devices the Hardel library sees, checks machine description files and\n"
               "replays hot-plug scenarios against a simulated machine.\n"
               "\n"
               "Commands (hardel COMMAND --help shows one):\n")
        + CommandLine::commandList(CommandLine::toolCommands())
        + QStringLiteral(
              "\n"
              "Options:\n"
              "  -m, --machine FILE  Simulate the machine described by FILE (sets HARDEL_FAKEHW).\n"
              "  -h, --help          Show this help.\n"
              "  -v, --version       Show the version.\n"
              "\n"
              "Exit status: 0 on success, 1 when a command fails on its input (unknown UDI, query\n"
              "that does not parse, problems found), 2 for bad arguments, a file that cannot be\n"
              "read, or a machine file the simulated backend refuses.\n");
}

int usageError(QTextStream &err, const QString &message, const QString &command)
{
    err << "hardel: " << ValueFormat::printable(message) << '\n';
    err << "Try 'hardel " << (command.isEmpty() ? QString() : command + QLatin1Char(' ')) << "--help'.\n";
    return CommandLine::Usage;
}

// What the commands built, held until the process leaves (see leave()).
struct Kept {
    QScopedPointer<DeviceCommands> commands;
    QScopedPointer<Shell> session; // with a handle on every device
    QSharedPointer<MachineChecker::Records> checked;
};

int check(const QString &path, bool json, QTextStream &out, QTextStream &err, Kept &kept)
{
    // Read as the library reads it: a FIFO or a device is refused, never waited on.
    QList<MachineChecker::Problem> problems;
    QString reason;
    if (!MachineChecker().checkFile(path, &problems, &reason, nullptr, Hardel::Backends::Fake::FakeMachineFile::Reading::Automatic,
                                    &kept.checked)) {
        err << "hardel check: cannot read " << path << ": " << reason << '\n';
        return CommandLine::Usage;
    }
    if (json) {
        out << QJsonDocument(MachineChecker::jsonReport(path, problems)).toJson(QJsonDocument::Indented);
    } else {
        out << MachineChecker::textReport(path, problems);
        if (problems.isEmpty()) {
            out << path << ": no problems found\n";
        } else {
            out << path << ": " << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
        }
    }
    return problems.isEmpty() ? CommandLine::Success : CommandLine::Failure;
}

int shell(const QCommandLineParser &options, QTextStream &out, QTextStream &err, QScopedPointer<Shell> &session)
{
    const QString script = options.positionalArguments().value(0);
    Shell::Options shellOptions;
    shellOptions.echo = !options.isSet(QStringLiteral("no-echo"));
    shellOptions.keepGoing = options.isSet(QStringLiteral("keep-going"));
    // Nothing else in this process changes the machine or makes interfaces.
    shellOptions.watchWhenReached = true;

    QFile file;
    QString source;
    if (script.isEmpty() || script == QLatin1String("-")) {
        file.open(stdin, QIODevice::ReadOnly);
        source = QStringLiteral("<stdin>");
        shellOptions.interactive = script.isEmpty() && isatty(STDIN_FILENO);
    } else {
        file.setFileName(script);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "hardel shell: cannot read " << script << ": " << file.errorString() << '\n';
            return CommandLine::Usage;
        }
        source = script;
    }
    QTextStream input(&file);
    input.setCodec("UTF-8");
    session.reset(new Shell(out, err, shellOptions));
    return session->run(input, source);
}

int run(QTextStream &out, QTextStream &err, Kept &kept)
{
    // Global options stand before the command; everything after it belongs to the command.
    QCommandLineParser global;
    const QCommandLineOption machine({QStringLiteral("m"), QStringLiteral("machine")}, QString(), QStringLiteral("FILE"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    global.addOptions({machine, help, version});
    global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!global.parse(QCoreApplication::arguments())) {
        return usageError(err, global.errorText(), QString());
    }
    if (global.isSet(version)) {
        out << "hardel " << HARDEL_VERSION << '\n';
        return CommandLine::Success;
    }
    QStringList words = global.positionalArguments();
    if (global.isSet(help) || words.isEmpty()) {
        (words.isEmpty() && !global.isSet(help) ? err : out) << toolHelp();
        return global.isSet(help) ? CommandLine::Success : CommandLine::Usage;
    }

    const QString name = words.takeFirst();
    const CommandLine::Command *command = CommandLine::find(CommandLine::toolCommands(), name);
    if (!command) {
        return usageError(err, QStringLiteral("unknown command %1").arg(name), QString());
    }
    QCommandLineParser options;
    QString error;
    if (!CommandLine::parse(*command, words, &options, &error)) {
        return usageError(err, error, name);
    }
    if (options.isSet(QStringLiteral("help"))) {
        out << CommandLine::helpText(*command, QStringLiteral("hardel "));
        if (name == QLatin1String("shell")) {
            out << "\nShell commands (COMMAND --help in the shell shows one):\n"
                << CommandLine::commandList(CommandLine::shellCommands());
        }
        return CommandLine::Success;
    }
    if (name == QLatin1String("help")) {
        const QString topic = options.positionalArguments().value(0);
        if (topic.isEmpty()) {
            out << toolHelp();
            return CommandLine::Success;
        }
        const CommandLine::Command *about = CommandLine::find(CommandLine::toolCommands(), topic);
        if (!about) {
            return usageError(err, QStringLiteral("unknown command %1").arg(topic), QString());
        }
        out << CommandLine::helpText(*about, QStringLiteral("hardel "));
        return CommandLine::Success;
    }
    if (name == QLatin1String("check")) {
        return check(options.positionalArguments().constFirst(), options.isSet(QStringLiteral("json")), out, err, kept);
    }
    if (name == QLatin1String("record")) {
        return Recorder::run(options, out, err);
    }

    // The machine file must be named before the first library call: the library reads the
    // variable when the thread's registry is made.
    QString machineFile = global.value(machine);
    if (options.isSet(QStringLiteral("machine"))) {
        machineFile = options.value(QStringLiteral("machine"));
    }
    if (!machineFile.isEmpty()) {
        // Only a regular file: opening a FIFO would wait for a writer, and a device never ends.
        const QFileInfo info(machineFile);
        if (info.exists() && !info.isFile()) {
            err << "hardel: cannot read machine file " << ValueFormat::printable(machineFile) << ": it is no regular file\n";
            return CommandLine::Usage;
        }
        QFile file(machineFile);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "hardel: cannot read machine file " << ValueFormat::printable(machineFile) << ": " << file.errorString() << '\n';
            return CommandLine::Usage;
        }
        qputenv("HARDEL_FAKEHW", QFile::encodeName(QFileInfo(machineFile).absoluteFilePath()));
    } else if (qEnvironmentVariableIsEmpty("HARDEL_FAKEHW")) {
#ifdef HARDEL_TOOL_LIVE_BACKEND
        // Without a machine file the tool shows the machine it runs on.
        if (qEnvironmentVariableIsEmpty("HARDEL_BACKEND")) {
            qputenv("HARDEL_BACKEND", "linux");
        }
#endif
        const QString backend = qEnvironmentVariable("HARDEL_BACKEND");
        if (backend == QLatin1String("linux")) {
            err << "hardel: showing the live machine (linux backend); --machine FILE shows a simulated one\n";
        } else {
            err << "hardel: no machine: HARDEL_FAKEHW is not set and no --machine FILE was given, so there are no devices\n";
        }
    }

    // The first library call builds the registry and loads the machine file.
    if (LibraryBackends().machineFileFailed()) {
        const QString file = machineFile.isEmpty() ? qEnvironmentVariable("HARDEL_FAKEHW") : machineFile;
        err << "hardel: cannot load machine file " << ValueFormat::printable(file)
            << ": the simulated backend refused it; 'hardel check " << ValueFormat::printable(file) << "' tells why\n";
        return CommandLine::Usage;
    }

    int status = CommandLine::Success;
    if (name == QLatin1String("shell")) {
        status = shell(options, out, err, kept.session);
    } else if (name == QLatin1String("monitor")) {
        status = Monitor::run(options, out, err);
    } else if (ActionCommands::handles(name)) {
        status = ActionCommands::run(name, options.positionalArguments().constFirst(), out, err);
    } else {
        kept.commands.reset(new DeviceCommands(out, err, QStringLiteral("hardel %1: ").arg(name)));
        kept.commands->run(name, options, &status, &error);
        out.flush();
        if (status != CommandLine::Success) {
            err << "hardel " << name << ": " << ValueFormat::printable(error) << '\n';
        }
    }
    return status;
}

// Ends the process once everything is written. The device registry, the machine it loaded and
// what the commands built over them are left to the system: destroying them one object at a
// time takes longer than most commands (about 0.4 s for 100,000 devices). Every command has closed its files by now; nothing left
// has a destructor that anyone could see.
[[noreturn]] void leave(int status, QTextStream &out, QTextStream &err)
{
    out.flush();
    err.flush();
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    // What the tool still holds is reachable; anything lost on the way is reported as at exit.
    __lsan_do_leak_check();
#endif
    _exit(status);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hardel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARDEL_VERSION));
    // The simulated backend reports each file it reads at debug level; the tool's output is the
    // answer. QT_LOGGING_RULES still turns it back on.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
    // Here, so that what the commands built is still held when the process leaves.
    Kept kept;
    leave(run(out, err, kept), out, err);
}
