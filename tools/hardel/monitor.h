#ifndef HARDEL_TOOLS_MONITOR_H
#define HARDEL_TOOLS_MONITOR_H

#include "commandline.h"

class QCommandLineParser;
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
};
}
}

#endif
