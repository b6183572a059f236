/*
 * Watches the loaded backend's devices until a signal ends the event loop, and can write the
 * events to a replayable script as well. The command description supplies the option names that
 * the run step reads back. That step opens the script file, configures a MonitorCore and attaches
 * the script writer, then hands the core to the watching loop. The core has to be fully configured
 * by then, because the loop starts it at once.
 */
#include "monitor.h"

#include "monitorcore.h"
#include "monitorscript.h"
#include "monitorstop.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

using namespace Hardel::Tools;

// The names json, query and script must match those looked up in run(); machine is handled in
// main.cpp, before the first library call.
CommandLine::Command Monitor::command()
{
    return {QStringLiteral("monitor"), QString(),
            QStringLiteral("Print every hot-plug, property and accessibility change as it happens."),
            QStringLiteral("Watches every device of the loaded backend, new devices included, and prints one line per "
                           "signal: the time (UTC), the UDI, the interface and signal, and what changed. Runs until "
                           "interrupted (SIGINT or SIGTERM) and then exits with status 0. With --script, the events are "
                           "also written as a \"hardel shell\" script that, replayed against the machine file recorded "
                           "when monitoring started, makes the simulated machine send the same signals in the same "
                           "order."),
            {QCommandLineOption({QStringLiteral("m"), QStringLiteral("machine")},
                                QStringLiteral("Simulate the machine described by FILE (sets HARDEL_FAKEHW)."),
                                QStringLiteral("FILE")),
             QCommandLineOption(QStringLiteral("json"), QStringLiteral("One JSON object per line instead of text.")),
             QCommandLineOption(QStringLiteral("query"), QStringLiteral("Only devices matching PREDICATE."),
                                QStringLiteral("PREDICATE")),
             QCommandLineOption(QStringLiteral("script"), QStringLiteral("Also write the events as a shell script to FILE."),
                                QStringLiteral("FILE"))},
            0, 0};
}

int Monitor::run(const QCommandLineParser &options, QTextStream &out, QTextStream &err)
{
    // Declared before the stream so that it is destroyed after it: QTextStream writes out its
    // remaining text on destruction and needs the file to exist still.
    QFile scriptFile;
    QTextStream script;
    script.setCodec("UTF-8");
    if (options.isSet(QStringLiteral("script"))) {
        scriptFile.setFileName(options.value(QStringLiteral("script")));
        // Truncates at once, so an existing script is emptied even when watching then fails to
        // start.
        if (!scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            err << "hardel monitor: cannot write " << scriptFile.fileName() << ": " << scriptFile.errorString() << '\n';
            return CommandLine::Usage;
        }
        script.setDevice(&scriptFile);
    }

    MonitorCore::Options monitorOptions;
    monitorOptions.json = options.isSet(QStringLiteral("json"));
    monitorOptions.query = options.value(QStringLiteral("query"));
    MonitorCore core(&out, monitorOptions);
    // A simulated machine is replayed against its own file, in its own keys; any other in the
    // machine-file form of its interfaces, against a file "hardel record" writes at the start.
    const QString machine = qEnvironmentVariable("HARDEL_FAKEHW");
    // main.cpp puts --machine into HARDEL_FAKEHW, so the option and the variable both lead to
    // GenericProperties; unset or empty gives Snapshot.
    MonitorScript writer(script, machine.isEmpty() ? MonitorScript::Snapshot : MonitorScript::GenericProperties);
    if (!machine.isEmpty()) {
        writer.setMachineFile(machine);
    }
    // Without --script the writer is never attached and the core only prints.
    if (scriptFile.isOpen()) {
        core.setScript(&writer);
    }

    const int status = watchUntilStopped(core, err, QStringLiteral("monitor"));
    // The message is already printed by watchUntilStopped().
    if (status != CommandLine::Success) {
        return status;
    }
    if (scriptFile.isOpen() && !scriptFile.flush()) {
        err << "hardel monitor: cannot write " << scriptFile.fileName() << ": " << scriptFile.errorString() << '\n';
        return CommandLine::Usage;
    }
    return CommandLine::Success;
}

// The command name serves only the error messages.
int Monitor::watchUntilStopped(MonitorCore &core, QTextStream &err, const QString &command)
{
    // Must stay in scope until exec() returns, since its callback is what ends that loop.
    MonitorStop stop([](int) { QCoreApplication::quit(); });
    if (!stop.isValid()) {
        err << "hardel " << command << ": cannot catch SIGINT and SIGTERM\n";
        return CommandLine::Usage;
    }
    QString error;
    if (!core.start(&error)) {
        err << "hardel " << command << ": " << error << '\n';
        return CommandLine::Failure;
    }
    QCoreApplication::exec();
    // Reached only after a successful start, once no more events are being dispatched.
    core.finish();
    return CommandLine::Success;
}
