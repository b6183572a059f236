#ifndef HARDEL_TOOLS_MONITOR_H
#define HARDEL_TOOLS_MONITOR_H

#include "commandline.h"

class QCommandLineParser;
namespace Hardel
{
namespace Tools
{
class MonitorCore;
}
}
class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * "hardel monitor": prints every hot-plug and change signal of the loaded backend as it
 * happens, until SIGINT or SIGTERM, and optionally writes the events as a shell script.
 */
class Monitor
{
public:
    /// The command's entry in the tool's command list.
    static CommandLine::Command command();
    /// Runs the command with its parsed options until interrupted.
    static int run(const QCommandLineParser &options, QTextStream &out, QTextStream &err);
    /**
     * Starts @p core and runs the event loop until SIGINT or SIGTERM, then writes what is
     * pending. Returns the exit status; errors go to @p err, after the command's name.
     */
    static int watchUntilStopped(MonitorCore &core, QTextStream &err, const QString &command = QStringLiteral("record"));
};
}
}

#endif
