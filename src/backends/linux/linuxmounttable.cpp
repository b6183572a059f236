/*
 * Turns mountinfo text into a list of mounts and an index from device number to one chosen mount.
 * parse() clears and rebuilds both together, so the look-ups only read them and never mix in
 * entries of an earlier table. Network shares are told apart by file system type alone.
 */
#include <Hardel/private/linuxmounttable.h>

#include <QtCore/QList>

#include <sys/sysmacros.h>

using namespace Hardel::Backends::Linux;

QString LinuxMountTable::unescape(const QByteArray &field)
{
    if (!field.contains('\\')) {
        return QString::fromUtf8(field);
    }
    // Escapes are decoded as bytes before the UTF-8 conversion, so a character written as several
    // escapes comes out whole.
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field.at(i + 1);
            const char b = field.at(i + 2);
            const char d = field.at(i + 3);
            // The first digit stops at 3 so that the value fits one byte: \040 gives 4 << 3 = 32,
            // a blank. A backslash without three such digits is copied as it stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

void LinuxMountTable::parse(const QByteArray &text)
{
    m_mounts.clear();
    m_byDevice.clear();
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0) {
            end = text.size();
        }
        // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
        const QList<QByteArray> fields = text.mid(start, end - start).split(' ');
        start = end + 1;
        const int separator = fields.indexOf("-");
        // The optional fields vary in number, so type and source are located from the lone dash,
        // which needs six fields before it and two after.
        if (fields.size() < 7 || separator < 6 || separator + 2 >= fields.size()) {
            continue;
        }
        const QByteArray &numbers = fields.at(2);
        const int colon = numbers.indexOf(':');
        bool majorOk = false;
        bool minorOk = false;
        const unsigned major = numbers.left(colon).toUInt(&majorOk);
        const unsigned minor = numbers.mid(colon + 1).toUInt(&minorOk);
        if (colon < 0 || !majorOk || !minorOk) {
            continue;
        }
        Mount mount;
        mount.device = makedev(major, minor);
        mount.root = unescape(fields.at(3));
        mount.mountPoint = unescape(fields.at(4));
        mount.fsType = unescape(fields.at(separator + 1));
        mount.source = unescape(fields.at(separator + 2));
        m_mounts.append(mount);
        // An index survives the vector's growth, where a pointer would not.
        const int index = m_mounts.size() - 1;
        const auto known = m_byDevice.find(mount.device);
        // For one device, root "/a" at index 0, then "/" at 2 and "/" at 5 leaves 2.
        if (known == m_byDevice.end()) {
            m_byDevice.insert(mount.device, index);
        } else if (mount.root == QLatin1String("/") && m_mounts.at(known.value()).root != QLatin1String("/")) {
            known.value() = index; // a bind mount of a directory came first; the whole file system wins
        }
    }
}

const QVector<LinuxMountTable::Mount> &LinuxMountTable::mounts() const
{
    return m_mounts;
}

// The pointer holds only until the next parse(), which clears the vector behind it; null means the
// device has no mount.
const LinuxMountTable::Mount *LinuxMountTable::mountOf(quint64 device) const
{
    const auto it = m_byDevice.constFind(device);
    return it == m_byDevice.constEnd() ? nullptr : &m_mounts.at(it.value());
}

const QHash<quint64, int> &LinuxMountTable::mountedDevices() const
{
    return m_byDevice;
}

bool LinuxMountTable::isNetworkShare(const Mount &mount)
{
    static const char *const types[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "sshfs",
                                        "9p", "afs", "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2"};
    for (const char *type : types) {
        if (mount.fsType == QLatin1String(type)) {
            return true;
        }
    }
    return false;
}
