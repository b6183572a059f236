#ifndef HARDEL_TOOLS_MONITORSCRIPT_H
#define HARDEL_TOOLS_MONITORSCRIPT_H

#include "monitorevent.h"
#include "recordeddevice.h"

#include <Hardel/device.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * Writes what "hardel monitor" sees as a "hardel shell" script: replayed against the machine
 * file recorded when monitoring started, the script makes the simulated machine send the same
 * signals in the same order. Each command is preceded by a comment with the time since the
 * previous one.
 *
 * The script speaks in the machine file's terms: a device's state is its property map, and a
 * change of a property becomes "set" or "remove", unless a typed signal shows that it was a
 * mount ("mount", "unmount") or a battery's own change ("charge-level", "charge-state"). The
 * commands of a change are held back until it is over, because the typed signal that names a
 * change may come after the property change it follows from.
 */
class MonitorScript
{
public:
    /// Where the script reads a device's state from.
    enum Source {
        /// The generic properties: a simulated device's own property map, its keys reported by
        /// its property changes. Replayed against the machine file the monitor ran on.
        GenericProperties,
        /// The machine-file form of every typed interface (MachineSnapshot), compared after each
        /// signal, under simulated UDIs. Replayed against the file "hardel record" wrote at the
        /// start, for a machine of any backend.
        Snapshot
    };

    explicit MonitorScript(QTextStream &out, Source source = GenericProperties);

    /// Names the machine file in the header, for the replay command it shows.
    void setMachineFile(const QString &path);

    /// Writes the header and notes the state of the @p present devices.
    void begin(const QDateTime &start, const QList<Device> &present);
    void add(const MonitorEvent &event);
    /// The signals of one change are over (control is back in the event loop): writes the
    /// commands held back for them.
    void changeOver();
    /// Writes the commands still held back and flushes the script.
    void finish();

    /// The devices that arrived without having been present when the script began.
    QStringList newcomers() const;
    /// Snapshot: the machine-file form of each newcomer as it arrived, in order of arrival.
    QList<RecordedDevice> newcomerRecords() const;

private:
    using State = QMap<QString, QString>;
    struct Command {
        QDateTime time;
        QString name;
        QStringList words; ///< UDI and the command's further words
        QString note;      ///< a comment written before the command
    };
    QTextStream &m_out;
    Source m_source;
    QString m_machineFile;
    QDateTime m_last;
    QList<Command> m_pending;      ///< the commands of the change in progress
    QHash<QString, State> m_state; ///< each present device's state as last seen
    QSet<QString> m_known;         ///< every device present at the start or seen since
    QStringList m_newcomers;
    QList<RecordedDevice> m_newcomerRecords;

    State state(const QString &udi) const;
    QString scriptUdi(const QString &udi) const;
    QList<Command> changes(const MonitorEvent &event);
    Command keyCommand(const MonitorEvent &event, const QString &key, const QString &before, const QString &after) const;
    void convertPending(const MonitorEvent &event);
    /// For a typed signal that no change of the state explains: the command that sends it.
    QList<Command> unexplained(const MonitorEvent &event, const QList<Command> &commands) const;
    void flush();
    void write(const Command &command);
};
}
}

#endif
