#ifndef HARDEL_TOOLS_DEVICECOMMANDS_H
#define HARDEL_TOOLS_DEVICECOMMANDS_H

#include <Hardel/device.h>
#include <Hardel/predicate.h>

#include <QtCore/QScopedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QCommandLineParser;
class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * The read-only commands, shared by the command line and the shell: list, query, details and
 * storage. Each writes its output to the stream it was given and returns an exit status, with
 * the reason of a failure in @p error for the caller to present.
 */
class DeviceCommands
{
public:
    /// Warnings go to @p err, each after @p warningPrefix ("hardel query: ").
    DeviceCommands(QTextStream &out, QTextStream &err, const QString &warningPrefix);
    ~DeviceCommands();

    int list(const QCommandLineParser &options, QString *error);
    int query(const QCommandLineParser &options, QString *error);
    int details(const QCommandLineParser &options, QString *error);
    int storage(const QCommandLineParser &options, QString *error);

    /// Runs the command @p name; false when @p name is none of the four.
    bool run(const QString &name, const QCommandLineParser &options, int *status, QString *error);

    /**
     * Parses predicate text. When the result is invalid, @p error says whether the text did not
     * parse (the parser's own message has then gone to the message log) or named no interface.
     */
    static Predicate parseQuery(const QString &text, QString *error);

    /// One message for each interface name in @p text that is none, and for each property
    /// name that its interface does not have.
    static QStringList nameWarnings(const QString &text);

private:
    QTextStream &m_out;
    QTextStream &m_err;
    QString m_warningPrefix;
    // What the last command built over the devices it listed, kept until this object goes:
    // the tool leaves without destroying it (main.cpp), which spares it dropping the records
    // of a whole machine; the shell drops it with each command.
    struct Kept;
    QScopedPointer<Kept> m_kept;

    /// parseQuery, then the warnings of nameWarnings: written out, and @p error set when there
    /// are any, while the predicate stays usable.
    Predicate checkedQuery(const QString &text, QString *error);
    /// {"devices": [...]} with each device's identity.
    void writeDevices(const QList<Device> &devices);
};
}
}

#endif
