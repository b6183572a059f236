/*
 * Reads small kernel files, directory listings and links below a root directory, and turns the
 * real paths that come back into the paths the recorded machine would use. The constructor settles
 * the root once; path() puts it in front on the way in and systemPathOf() takes it off on the way
 * out. attribute() and number() build on readBytes(), so its size limit, its regular-file check
 * and its notes hold for them too. A missing file gives a null result without a note, while one
 * that exists but fails is reported through note().
 */
#include "recordfiles.h"

#include "valueformat.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Hardel::Tools;

RecordFiles::RecordFiles(const QString &root, QTextStream &notes)
    : m_notes(notes)
{
    if (!root.isEmpty()) {
        // Links inside the tree resolve to canonical paths, so the root must be canonical too.
        const QString canonical = QFileInfo(root).canonicalFilePath();
        // canonicalFilePath() is empty for a root that does not exist; the cleaned absolute path
        // then still gives the notes a full name to show.
        m_root = canonical.isEmpty() ? QDir::cleanPath(QFileInfo(root).absoluteFilePath()) : canonical;
        // An empty root stands for the running system. With "/" kept, path() would build
        // "//sys/block" and systemPathOf() would test for a prefix of "//".
        if (m_root == QLatin1String("/")) {
            m_root.clear();
        }
    }
}

QString RecordFiles::path(const QString &systemPath) const
{
    return m_root + systemPath;
}

// With the root "/tmp/copy", "/tmp/copy/sys/block" gives "/sys/block" and the root itself gives
// "/". The slash is part of the prefix test, so "/tmp/copy2/sys" is outside and gives a null
// string.
QString RecordFiles::systemPathOf(const QString &realPath) const
{
    if (m_root.isEmpty()) {
        return realPath;
    }
    if (realPath == m_root) {
        return QStringLiteral("/");
    }
    if (!realPath.startsWith(m_root + QLatin1Char('/'))) {
        return QString();
    }
    return realPath.mid(m_root.size());
}

bool RecordFiles::exists(const QString &systemPath) const
{
    return QFileInfo::exists(path(systemPath));
}

QByteArray RecordFiles::readBytes(const QString &systemPath, qint64 limit) const
{
    const QString name = path(systemPath);
    // This test follows links, so a dangling link counts as missing and is silent as well.
    if (!QFileInfo::exists(name)) {
        return QByteArray();
    }
    // Opened without waiting (a FIFO would block until a writer comes), then checked on the open
    // file itself, so that what is checked is what is read.
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        note(QStringLiteral("cannot read %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        return QByteArray();
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        note(QStringLiteral("not reading %1: it is no regular file").arg(name));
        return QByteArray();
    }
    // Kernel files report a made-up size; read until the end, or just past the limit.
    QByteArray data("");
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // Kept before close(), which may set errno itself.
            const int error = errno;
            ::close(fd);
            note(QStringLiteral("cannot read %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(error))));
            return QByteArray();
        }
        if (got == 0) {
            break;
        }
        data.append(buffer, int(got));
        // Tested after appending, so a file of exactly the limit is accepted, and a longer one is
        // refused whole instead of being cut off.
        if (data.size() > limit) {
            ::close(fd);
            note(QStringLiteral("not reading %1: it holds more than %2 bytes").arg(name).arg(limit));
            return QByteArray();
        }
    }
    ::close(fd);
    // Not null even for an empty file, because data started from "". Null is left to mean missing
    // or failed, which attribute() passes on.
    return data;
}

QString RecordFiles::attribute(const QString &systemPath) const
{
    const QByteArray data = readBytes(systemPath, attributeLimit);
    if (data.isNull()) {
        return QString();
    }
    // Device-tree strings end in NUL.
    QString text = QString::fromUtf8(data).trimmed();
    while (text.endsWith(QChar(0))) {
        text.chop(1);
    }
    return text.isNull() ? QStringLiteral("") : text;
}

bool RecordFiles::number(const QString &systemPath, qint64 *value) const
{
    bool ok = false;
    // A missing file gives a null text, which fails to convert like any other non-number. The
    // caller's value is then left untouched, so it can hold a default such as -1 beforehand.
    const qint64 result = attribute(systemPath).toLongLong(&ok, 10);
    if (ok) {
        *value = result;
    }
    return ok;
}

QStringList RecordFiles::entries(const QString &systemDir) const
{
    // System lists broken links too: a dangling sysfs link is still a name worth a note.
    QStringList names = QDir(path(systemDir)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                        QDir::Unsorted);
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

QString RecordFiles::linkTarget(const QString &systemPath) const
{
    const QFileInfo info(path(systemPath));
    if (!info.isSymLink()) {
        return QString();
    }
    // Only this one link is followed, and ".." is folded by text, so a target that does not exist
    // still gets a name. resolved() follows every link and needs the end to exist.
    return systemPathOf(QDir::cleanPath(info.symLinkTarget()));
}

QString RecordFiles::resolved(const QString &systemPath) const
{
    const QString canonical = QFileInfo(path(systemPath)).canonicalFilePath();
    return canonical.isEmpty() ? QString() : systemPathOf(canonical);
}

void RecordFiles::note(const QString &message) const
{
    m_notes << "hardel record: " << ValueFormat::printable(message) << '\n';
    m_notes.flush();
}

// Walks both names in step, comparing single characters except where both have a digit. For "sda2"
// and "sda10" the runs are "2" and "10"; the shorter run is the smaller number, so sda2 comes
// first.
bool RecordFiles::naturalLess(const QString &left, const QString &right)
{
    int i = 0;
    int j = 0;
    while (i < left.size() && j < right.size()) {
        if (left.at(i).isDigit() && right.at(j).isDigit()) {
            int iEnd = i;
            int jEnd = j;
            while (iEnd < left.size() && left.at(iEnd).isDigit()) {
                ++iEnd;
            }
            while (jEnd < right.size() && right.at(jEnd).isDigit()) {
                ++jEnd;
            }
            // Compare the runs as numbers without converting them: skip leading zeros, then
            // the longer run is larger, then digit by digit.
            int iStart = i;
            int jStart = j;
            // Stops one short of the end of the run, so that a run of zeros keeps one digit and
            // "0" equals "00" as a number.
            while (iStart + 1 < iEnd && left.at(iStart) == QLatin1Char('0')) {
                ++iStart;
            }
            while (jStart + 1 < jEnd && right.at(jStart) == QLatin1Char('0')) {
                ++jStart;
            }
            if (iEnd - iStart != jEnd - jStart) {
                return iEnd - iStart < jEnd - jStart;
            }
            const int order = QStringRef(&left, iStart, iEnd - iStart).compare(QStringRef(&right, jStart, jEnd - jStart));
            if (order != 0) {
                return order < 0;
            }
            i = iEnd;
            j = jEnd;
            continue;
        }
        if (left.at(i) != right.at(j)) {
            return left.at(i) < right.at(j);
        }
        ++i;
        ++j;
    }
    // At least one name is used up here; the one with less left goes first, so "sda" comes before
    // "sda1".
    if ((left.size() - i) != (right.size() - j)) {
        return left.size() - i < right.size() - j;
    }
    return left < right; // equal as numbers ("01" and "1"): keep a strict order
}
