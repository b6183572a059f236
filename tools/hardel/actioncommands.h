#ifndef HARDEL_TOOLS_ACTIONCOMMANDS_H
#define HARDEL_TOOLS_ACTIONCOMMANDS_H

#include "commandline.h"

#include <QtCore/QString>

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * mount, unmount and eject on whichever backend is loaded. A backend that answers at once (the
 * simulated one changes the state inside setup()) is done when the call returns; one that
 * announces a request (setupRequested and the like) is waited for until its completion signal,
 * which the live backend guarantees within its reply timeout.
 */
class ActionCommands
{
public:
    struct Outcome {
        bool ok = false;
        QString text; ///< what happened ("mounted UDI at PATH"), or why not ("it is not mounted")
    };

    /// The three commands as `hardel COMMAND` offers them.
    static const QList<CommandLine::Command> &commands();
    static bool handles(const QString &name);

    /// Runs mount, unmount or eject on @p udi and waits for the outcome.
    static Outcome perform(const QString &name, const QString &udi);

    /// `hardel mount|unmount|eject UDI`: the outcome on standard output, or the reason on
    /// standard error; the exit status.
    static int run(const QString &name, const QString &udi, QTextStream &out, QTextStream &err);
};
}
}

#endif
