#ifndef HARDEL_TOOLS_SHELL_H
#define HARDEL_TOOLS_SHELL_H

#include "commandline.h"

#include <Hardel/device.h>
#include <Hardel/simulatedmachine.h>

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class QCommandLineParser;
class QTextStream;

namespace Hardel
{
namespace Tools
{
class SignalPrinter;

/**
 * Reads commands a line at a time and drives the simulated machine with them, printing every
 * hot-plug and change signal of the frontend as it arrives, so that a scenario replayed against
 * a machine file gives a transcript to compare.
 *
 * Every device is watched through the frontend objects an application would use: the
 * DeviceNotifier, and each typed interface of each present device, watched again when the device
 * comes back after an unplug.
 */
class Shell : public QObject
{
public:
    struct Options {
        bool interactive = false; ///< prompt before each line; keep going after failures
        bool echo = true;         ///< when not interactive, echo each command after the prompt
        bool keepGoing = false;   ///< when not interactive, go on after a failing command
        /**
         * Watch a device present at the start only once a command reaches it, before the shell
         * changes it or makes one of its interfaces, so that a large machine need not build
         * every interface of every device before the first line. Only for a shell alone in its
         * thread: a change or an interface made by anything else before the shell reaches the
         * device would go unheard or change the order in which its interfaces speak.
         */
        bool watchWhenReached = false;
    };

    Shell(QTextStream &out, QTextStream &err, const Options &options);
    ~Shell() override;

    /// Reads @p input to its end (or "quit"); @p source names it in messages ("script.txt").
    int run(QTextStream &input, const QString &source);

    static QString prompt();

private:
    QTextStream &m_out;
    QTextStream &m_err;
    Options m_options;
    SimulatedMachine m_machine;
    SignalPrinter *m_printer;
    QHash<QString, Device> m_devices;        ///< every device seen, so their records stay
    QSet<QString> m_watched;                 ///< devices whose interfaces are watched since they came
    bool m_allWatched = false;               ///< every present device is in m_watched
    QStringList m_history;   ///< the last entries, at most a thousand
    int m_historyStart = 0;  ///< the number of entries dropped before them
    bool m_quit = false;

    /// Watches the interfaces of @p udi as they are now (on its arrival, or when first reached).
    void watch(const QString &udi);
    /// Watches @p udi unless it is watched already.
    void reach(const QString &udi);
    /// Watches every present device not watched yet.
    void reachAll();
    /// Watches what @p command is about to change or make interfaces of.
    void prepare(const CommandLine::Command &command, const QCommandLineParser &options);
    /// False with @p error set when the command failed.
    bool execute(const QString &line, QString *error);
    bool control(const QString &name, const QCommandLineParser &options, QString *error);
    /// Prints a refusal; false with @p error set when @p result failed.
    bool report(const QString &what, const SimulatedMachine::Result &result, QString *error);
};
}
}

#endif
