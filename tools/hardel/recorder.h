#ifndef HARDEL_TOOLS_RECORDER_H
#define HARDEL_TOOLS_RECORDER_H

#include "commandline.h"
#include "recordeddevice.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

class QCommandLineParser;
class QTextStream;

namespace Hardel
{
namespace Tools
{
class RecordFiles;

/**
 * "hardel record": reads the running Linux or Android machine (or a copy of its kernel files
 * below a root directory) and writes it as a machine description file that the simulated
 * backend loads: a root computer, its block devices, power supplies and processors, each with
 * the interfaces and words the simulated interfaces read.
 *
 * Reading needs no privileges and never blocks: only sysfs, procfs and the links of /dev/disk
 * are read, never a mounted file system (no statfs).
 */
class Recorder
{
public:
    /// The command's entry in the tool's command list.
    static CommandLine::Command command();
    /// Runs the command with its parsed options; notes and errors go to @p err.
    static int run(const QCommandLineParser &options, QTextStream &out, QTextStream &err);

    /// The UDI of the root computer device.
    static QString computerUdi();
    /// Every device of the machine that @p files shows, the computer first.
    static QList<RecordedDevice> record(const RecordFiles &files);
    /// The machine file for @p devices; characters XML cannot hold are replaced and noted.
    static QByteArray machineFile(const QList<RecordedDevice> &devices, QStringList *notes);
};
}
}

#endif
