#ifndef HARDEL_TOOLS_RECORDER_H
#define HARDEL_TOOLS_RECORDER_H

#include "commandline.h"
#include "recordeddevice.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

class QCommandLineParser;
class QTextStream;

namespace Hardel
{
namespace Tools
{
class MonitorScript;

/**
 * "hardel record": writes what the live backend sees of the running machine as a machine
 * description file that the simulated backend loads, and with --session goes on to record
 * what happens on the machine as a replayable shell script until interrupted.
 *
 * The machine is read only through the library's live backend (MachineSnapshot over the
 * frontend), which reads udev's database, sysfs and the mount table, never a mounted file
 * system (no statfs) and never a device node.
 */
class Recorder
{
public:
    /// The command's entry in the tool's command list.
    static CommandLine::Command command();
    /// Runs the command with its parsed options; notes and errors go to @p err.
    static int run(const QCommandLineParser &options, QTextStream &out, QTextStream &err);

    /// The machine file for @p devices; characters XML cannot hold are replaced and noted.
    static QByteArray machineFile(const QList<RecordedDevice> &devices, QStringList *notes);

    /**
     * Ends a recorded session: the devices that arrived during it (@p script's newcomers) join
     * the machine file at @p machinePath, which held @p devices, and the script at @p scriptPath
     * takes them out before its first event, latest first, so that the replay can plug them in.
     * False, with the reason on @p err, when a file cannot be written.
     */
    static bool completeSession(const QString &machinePath, const QList<RecordedDevice> &devices, const QString &scriptPath,
                                const MonitorScript &script, QTextStream &err);
};
}
}

#endif
