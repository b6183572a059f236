#ifndef HARDEL_BACKENDS_LINUX_LINUXMOUNTTABLE_H
#define HARDEL_BACKENDS_LINUX_LINUXMOUNTTABLE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/hardel_export.h>

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVector>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * The mount table as /proc/self/mountinfo gives it, parsed once per change and kept. Nothing
 * here touches a mounted file system, so a dead network mount cannot stall a look-up.
 */
class HARDEL_EXPORT LinuxMountTable
{
public:
    struct Mount {
        quint64 device = 0; ///< major and minor as makedev() packs them
        QString root;       ///< the directory of the file system mounted here; "/" for all of it
        QString mountPoint;
        QString fsType;
        QString source;
    };

    /// Parses the text of a mountinfo file; lines that do not parse are skipped.
    void parse(const QByteArray &text);

    const QVector<Mount> &mounts() const;
    /// The mount that stands for @p device: its first mount of the whole file system, else its first mount.
    const Mount *mountOf(quint64 device) const;
    /// The devices that have a mount, each with the index of its mount in mounts().
    const QHash<quint64, int> &mountedDevices() const;

    /// Whether @p mount is a network share (NFS, SMB, SSHFS and the like) rather than a device.
    static bool isNetworkShare(const Mount &mount);
    /// Undoes mountinfo's octal escapes ("\040" for a blank, "\134" for a backslash).
    static QString unescape(const QByteArray &field);

private:
    QVector<Mount> m_mounts;
    QHash<quint64, int> m_byDevice;
};
}
}
}

#endif
