#ifndef HARDEL_TOOLS_MONITORCORE_H
#define HARDEL_TOOLS_MONITORCORE_H

#include "monitorevent.h"
#include "signalwatcher.h"

#include <Hardel/device.h>
#include <Hardel/predicate.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaMethod>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>

class QTextStream;

namespace Hardel
{
namespace Tools
{
class MonitorScript;

/**
 * The heart of "hardel monitor": watches every device of whichever backend is loaded through
 * the frontend objects an application would use (the DeviceNotifier and every signal of every
 * typed interface of every device, new devices included) and turns each signal into one line
 * of text or JSON and, when a script is attached, into the shell commands that replay it.
 *
 * It runs in the calling thread and needs only that thread's event loop, so a test can drive
 * the simulated machine and read what the monitor wrote without starting a process.
 */
class MonitorCore : public QObject
{
public:
    struct Options {
        bool json = false;
        QString query; ///< a predicate; empty for every device
    };

    /// @p lines receives the event lines; it may be null when only the script is wanted.
    MonitorCore(QTextStream *lines, const Options &options, QObject *parent = nullptr);
    ~MonitorCore() override;

    /// Stamps events with @p clock instead of the current UTC time (for tests).
    void setClock(std::function<QDateTime()> clock);
    /// Also writes every reported event into @p script (not owned).
    void setScript(MonitorScript *script);

    /// Starts watching; false with @p error set when the query does not parse.
    bool start(QString *error);
    /// Writes what is still pending and flushes the outputs.
    void finish();

private:
    QTextStream *m_lines;
    Options m_options;
    Predicate m_predicate;
    std::function<QDateTime()> m_clock;
    MonitorScript *m_script = nullptr;
    QHash<QString, Device> m_devices;  ///< watched devices, so their records and interfaces stay
    QHash<QString, bool> m_matched;    ///< whether each device matched the query before the current change
    QHash<QString, bool> m_matchedNow; ///< the same after it, taken over when the change is over
    bool m_changeQueued = false;
    SignalWatcher *m_signals;          ///< every signal of every watched interface

    void watch(const QString &udi);
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);
    void signalled(const SignalWatcher::Watched &watched, void **arguments);
    /// Whether @p event concerns a device the query selects; @p gone for a removal.
    bool selected(const QString &udi, bool gone);
    /// Notes that a change sends signals; changeOver() follows in the event loop.
    void changeGoesOn();
    /// Called once control is back in the event loop: the signals of one change are over.
    void changeOver();
    void report(const MonitorEvent &event);
};
}
}

#endif
