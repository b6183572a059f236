#ifndef HARDEL_TOOLS_MACHINECHECKER_H
#define HARDEL_TOOLS_MACHINECHECKER_H

#include <Hardel/private/fakemachinefile.h>

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QIODevice;

namespace Hardel
{
namespace Tools
{
/**
 * Finds the mistakes in a machine description file that the simulated backend passes over in
 * silence: it loads what it can and ignores the rest, so a misspelt word or a device element in
 * the wrong place only shows as a device that is missing or reads a default.
 *
 * The checker knows the file's rules but nothing of the command line, so that tools which write
 * machine files can check what they wrote.
 */
class MachineChecker
{
public:
    enum Kind {
        XmlError,          ///< not well-formed: the backend loads no device at all
        UnreadDevice,      ///< a device element that is not a child of the document element
        MisspeltElement,   ///< "Device" or "Property": tag names are compared with letter case
        NoProperties,      ///< a device element without property elements yields no device
        MissingUdi,        ///< a device element without the "udi" attribute
        MissingKey,        ///< a property element without the "key" attribute
        RepeatedUdi,       ///< a later device replaces an earlier one
        RepeatedKey,       ///< a later property replaces an earlier one
        UdiOutsidePrefix,  ///< the frontend never routes such a UDI to the simulated backend
        UnknownParent,     ///< "parent" names no device of the file
        ParentLoop,        ///< a chain of parents that comes back to where it started
        UnknownInterface,  ///< a piece of "interfaces" that is no interface type key
        UnknownWord        ///< a value outside the words its interface understands
    };

    struct Problem {
        Kind kind;
        int line;   ///< 1-based
        int column; ///< 1-based
        QString message;
    };

    /// The UDI prefix of the simulated backend.
    static QString udiPrefix();

    /// Checks the XML read from @p device (opened for reading). Problems come in file order.
    QList<Problem> check(QIODevice *device) const;
    /// Checks @p xml; @p loadedUdis, when given, receives the UDIs of the devices the simulated
    /// backend builds from it, in ascending order (none when it refuses the file). @p reading
    /// says where the file is tokenised; the problems are the same wherever it is.
    QList<Problem> check(const QByteArray &xml, QStringList *loadedUdis = nullptr,
                         Backends::Fake::FakeMachineFile::Reading reading = Backends::Fake::FakeMachineFile::Reading::Automatic) const;

    /// What a check builds while it reads: a record of every device.
    class Records;

    /**
     * Checks the file at @p path, read as the simulated backend reads it (a FIFO or a device is
     * refused, never waited on). Returns false, with the reason in @p error, when it cannot be
     * read; @p loadedUdis and @p reading as with check(). The records the check built are
     * freed before it returns, unless @p records takes them: a process about to leave without
     * freeing anything saves the time.
     */
    bool checkFile(const QString &path, QList<Problem> *problems, QString *error, QStringList *loadedUdis = nullptr,
                   Backends::Fake::FakeMachineFile::Reading reading = Backends::Fake::FakeMachineFile::Reading::Automatic,
                   QSharedPointer<Records> *records = nullptr) const;

    /// A stable identifier for @p kind ("unknown-word"), used in JSON reports.
    static QString kindName(Kind kind);

    /// "file:line:column: message", one line per problem.
    static QString textReport(const QString &fileName, const QList<Problem> &problems);
    static QJsonObject jsonReport(const QString &fileName, const QList<Problem> &problems);
};
}
}

#endif
