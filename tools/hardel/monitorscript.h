#ifndef HARDEL_TOOLS_MONITORSCRIPT_H
#define HARDEL_TOOLS_MONITORSCRIPT_H

#include "monitorevent.h"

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
 * mount ("mount", "unmount") or a battery's own change ("charge-level", "charge-state"). A
 * command is held back until the next event, because the typed signal that names it may come
 * after the property change it follows from.
 */
class MonitorScript
{
public:
    explicit MonitorScript(QTextStream &out);

    /// Names the machine file in the header, for the replay command it shows.
    void setMachineFile(const QString &path);

    /// Writes the header and notes the state of the @p present devices.
    void begin(const QDateTime &start, const QList<Device> &present);
    void add(const MonitorEvent &event);
    /// Writes the command still held back and flushes the script.
    void finish();

    /// The devices that arrived without having been present when the script began.
    QStringList newcomers() const;

private:
    struct Command {
        QDateTime time;
        QString name;
        QStringList words; ///< UDI and the command's further words
        QString note;      ///< a comment written before the command
    };
    QTextStream &m_out;
    QString m_machineFile;
    QDateTime m_last;
    QList<Command> m_pending; ///< at most one command
    QHash<QString, QVariantMap> m_state; ///< each present device's properties as last seen
    QSet<QString> m_known;                ///< every device present at the start or seen since
    QStringList m_newcomers;

    void hold(const Command &command);
    void flush();
    void write(const Command &command);
    QVariantMap properties(const QString &udi) const;
    void propertiesChanged(const MonitorEvent &event);
    void batterySignal(const MonitorEvent &event, const char *key, const QString &name, const QString &value);
};
}
}

#endif
