#ifndef HARDEL_TOOLS_RECORDMOUNTS_H
#define HARDEL_TOOLS_RECORDMOUNTS_H

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace Hardel
{
namespace Tools
{
class RecordFiles;

/**
 * The mounts of the recorded machine, from /proc/self/mountinfo, and the choice of the one mount
 * point a block device gets in the machine file.
 *
 * Only the table is read: no mount point is looked at, so a dead network mount cannot block.
 */
class RecordMounts
{
public:
    struct Mount {
        int major;
        int minor;
        QString root;       ///< the directory of the file system that is mounted ("/" for all of it)
        QString mountPoint;
        QString fsType;
        QString source;
    };

    /// Reads the table; an unreadable table or line is noted and skipped.
    void read(const RecordFiles &files);

    /**
     * Parses the table's text. Each line that is not a mount entry is skipped, its number (from
     * 1) appended to @p badLines.
     */
    static QList<Mount> parse(const QByteArray &text, QVector<int> *badLines);
    /// Undoes the table's octal escapes ("\040" for a blank).
    static QString unescape(const QByteArray &field);

    /**
     * The mount that stands for a block device in the machine file, or null when it is not
     * mounted. Mounts are matched by device numbers; file systems that report anonymous numbers
     * (major 0: btrfs, fuseblk) are matched by their source, "/dev/" + @p deviceName or
     * "/dev/mapper/" + @p mapperName.
     *
     * A device can be mounted more than once, but the file holds one mount point per device:
     * the first mount of the whole file system (root "/") wins, so a bind mount of one of its
     * directories does not hide where it is mounted; when every mount shows part of it only
     * (btrfs subvolumes, a container's bind-mounted files), the first mount in table order.
     */
    const Mount *mountOf(int major, int minor, const QString &deviceName, const QString &mapperName) const;

private:
    QList<Mount> m_mounts;
    QHash<quint64, QVector<int>> m_byNumbers;
    QHash<QString, QVector<int>> m_bySource;
};
}
}

#endif
