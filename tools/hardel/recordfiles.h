#ifndef HARDEL_TOOLS_RECORDFILES_H
#define HARDEL_TOOLS_RECORDFILES_H

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * Read-only access to the kernel's files of the machine being recorded, below a root directory
 * (the running system's "/" or a copy of its layout), with notes on what cannot be read.
 *
 * Paths are given as the machine sees them ("/sys/block"); the root is put in front here only.
 * Only files of sysfs, procfs and /dev are read: nothing below a mount point is touched, so a
 * dead network mount cannot make the recording wait.
 *
 * A file that does not exist is silent: most attributes are optional and their absence says
 * something. A file that exists but cannot be read is noted on the notes stream.
 */
class RecordFiles
{
public:
    RecordFiles(const QString &root, QTextStream &notes);

    /// The real path of @p systemPath: the root in front of it.
    QString path(const QString &systemPath) const;
    bool exists(const QString &systemPath) const;

    /// What sysfs gives for one attribute at most: a page.
    static constexpr qint64 attributeLimit = 4096;
    /// The most read of a kernel table (/proc/self/mountinfo, /proc/cpuinfo): far above any
    /// real machine's.
    static constexpr qint64 tableLimit = 16 * 1024 * 1024;

    /**
     * The bytes of the file, or a null array when it is missing or cannot be read. Only regular
     * files are read (a FIFO or a device is noted and skipped, without waiting), and only up to
     * @p limit bytes: a longer file is noted and skipped too.
     */
    QByteArray readBytes(const QString &systemPath, qint64 limit) const;
    /// The text of a one-value attribute (at most a page), white space at both ends removed;
    /// null when missing.
    QString attribute(const QString &systemPath) const;
    /// The attribute as a number; false when it is missing or not a decimal number.
    bool number(const QString &systemPath, qint64 *value) const;

    /// The names in a directory, in natural order (sda2 before sda10), dangling links included;
    /// empty when the directory is missing.
    QStringList entries(const QString &systemDir) const;
    /// The target of the symbolic link, resolved against the link's directory (a system path);
    /// empty when @p systemPath is no link.
    QString linkTarget(const QString &systemPath) const;
    /// The system path that @p systemPath resolves to after every link; empty when it leads
    /// nowhere or out of the root.
    QString resolved(const QString &systemPath) const;

    /// Writes "hardel record: @p message" on the notes stream.
    void note(const QString &message) const;

    /// Natural order: digit runs compare as numbers.
    static bool naturalLess(const QString &left, const QString &right);

private:
    QString systemPathOf(const QString &realPath) const;

    QString m_root; ///< empty for the running system
    QTextStream &m_notes;
};
}
}

#endif
