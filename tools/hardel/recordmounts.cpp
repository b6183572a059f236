/*
 * Turns the text of the kernel's mount table into a list of mounts and picks the one that stands
 * for a given block device. read() has to run before mountOf(): it fills the list and two indexes
 * into it, one by device numbers and one by source path, and a mount goes into one of them at
 * most. The indexes hold positions in the list, so the order of the table stays known. The pointer
 * mountOf() returns leads into that list and must not be kept beyond the next read() or the life
 * of the object.
 */
#include "recordmounts.h"

#include "recordfiles.h"

#include <QtCore/QFile>

#include <algorithm>

using namespace Hardel::Tools;

namespace
{
// Packs both numbers into one hash key, the major in the upper half: 8:1 gives 0x800000001. Going
// through quint32 first keeps a negative minor from spreading its sign bits over the major.
quint64 numbers(int major, int minor)
{
    return (quint64(quint32(major)) << 32) | quint32(minor);
}

// "8:1" gives 8 and 1; "8:" and ":1" are refused. The output values may already be changed when
// the result is false.
bool parseNumbers(const QByteArray &field, int *major, int *minor)
{
    const int colon = field.indexOf(':');
    if (colon <= 0) {
        return false;
    }
    bool majorOk = false;
    bool minorOk = false;
    *major = field.left(colon).toInt(&majorOk);
    *minor = field.mid(colon + 1).toInt(&minorOk);
    return majorOk && minorOk && *major >= 0 && *minor >= 0;
}
}

QString RecordMounts::unescape(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        // Three digits must follow the backslash; anything else, such as "\04" at the end of the
        // field, is kept as it stands.
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.at(0) <= '3'; // one byte
            for (char d : digits) {
                ok = ok && d >= '0' && d <= '7';
            }
            if (ok) {
                bytes.append(char(digits.toInt(nullptr, 8)));
                // Skips the three digits; the loop's own step skips the backslash.
                i += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    // Decoded only after all bytes are restored, since one character of a name can span several of
    // them.
    return QFile::decodeName(bytes);
}

QList<RecordMounts::Mount> RecordMounts::parse(const QByteArray &text, QVector<int> *badLines)
{
    QList<Mount> mounts;
    const QList<QByteArray> lines = text.split('\n');
    for (int number = 0; number < lines.size(); ++number) {
        const QByteArray &line = lines.at(number);
        if (line.trimmed().isEmpty()) {
            continue;
        }
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // The optional fields vary in number, so the "-" has to be searched for. Starting after
        // the six fixed fields keeps a root or mount point named "-" from being taken for it. In
        // "29 1 8:2 / /home rw shared:1 - ext4 /dev/sda2 rw" it is field 7, with type and source
        // in 8 and 9.
        const int separator = fields.indexOf("-", 6);
        Mount mount;
        if (fields.size() < 7 || separator < 0 || separator + 2 >= fields.size() || fields.at(4).isEmpty()
            || !parseNumbers(fields.at(2), &mount.major, &mount.minor)) {
            badLines->append(number + 1);
            continue;
        }
        mount.root = unescape(fields.at(3));
        mount.mountPoint = unescape(fields.at(4));
        mount.fsType = unescape(fields.at(separator + 1));
        mount.source = unescape(fields.at(separator + 2));
        mounts.append(mount);
    }
    return mounts;
}

void RecordMounts::read(const RecordFiles &files)
{
    const QString table = QStringLiteral("/proc/self/mountinfo");
    const QByteArray text = files.readBytes(table, RecordFiles::tableLimit);
    if (text.isNull()) {
        // readBytes() has already noted every failure except a missing file, so only that one is
        // noted here.
        if (!files.exists(table)) {
            files.note(QStringLiteral("cannot read %1: no such file; no mounts recorded").arg(files.path(table)));
        }
        return;
    }
    QVector<int> badLines;
    m_mounts = parse(text, &badLines);
    for (int line : qAsConst(badLines)) {
        files.note(QStringLiteral("%1:%2: not a mount entry; skipped").arg(files.path(table)).arg(line));
    }
    for (int i = 0; i < m_mounts.size(); ++i) {
        const Mount &mount = m_mounts.at(i);
        if (mount.major != 0) {
            m_byNumbers[numbers(mount.major, mount.minor)].append(i);
        } else if (mount.source.startsWith(QLatin1String("/dev/"))) {
            m_bySource[mount.source].append(i);
        }
        // Anything else (proc, tmpfs, network shares) has no block device behind it.
    }
}

const RecordMounts::Mount *RecordMounts::mountOf(int major, int minor, const QString &deviceName, const QString &mapperName) const
{
    QVector<int> candidates = m_byNumbers.value(numbers(major, minor));
    candidates += m_bySource.value(QStringLiteral("/dev/") + deviceName);
    if (!mapperName.isEmpty()) {
        candidates += m_bySource.value(QStringLiteral("/dev/mapper/") + mapperName);
    }
    if (candidates.isEmpty()) {
        return nullptr;
    }
    // The candidates come from separate lookups; sorting their positions restores table order,
    // which decides what "first" means below.
    std::sort(candidates.begin(), candidates.end());
    for (int index : qAsConst(candidates)) {
        if (m_mounts.at(index).root == QLatin1String("/")) {
            return &m_mounts.at(index);
        }
    }
    return &m_mounts.at(candidates.constFirst());
}
