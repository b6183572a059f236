#ifndef HARDEL_BACKENDS_FAKE_FAKEMACHINEFILE_H
#define HARDEL_BACKENDS_FAKE_FAKEMACHINEFILE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for tools that check machine
// description files, and may change from version to version.
//

#include <Hardel/hardel_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * How the simulated manager reads a machine description file, in one place, so that the manager
 * and the machine-file checker cannot disagree.
 *
 * The file is read by the stream reader, which neither recurses nor builds a tree, and is refused
 * as not well-formed when elements nest deeper than maximumDepth, when its entity references
 * would add more than entityAllowance characters (each entity's expansion is bounded by the
 * reader, their sum is not: one 4 KiB entity named thousands of times), or when it holds NUL
 * bytes, undecodable bytes or an unknown encoding, which XML forbids.
 *
 * The manager loads through read(), which applies these rules in the same pass that builds the
 * devices, after load() has taken the bytes from the file.
 */
class HARDEL_EXPORT FakeMachineFile
{
public:
    /// Elements may nest this deep, the document element counting as the first level.
    static constexpr int maximumDepth = 256;
    /// Characters that entity references may add to the text, beyond the file's own size.
    static constexpr qint64 entityAllowance = 1 << 20;
    /// Bytes a machine file may hold: a real machine's file has a few hundred kilobytes, a
    /// simulated machine of a million devices about 650 MB; the whole file is held in memory.
    static constexpr qint64 maximumFileSize = qint64(1) << 30;

    /// Why load() gave no content.
    enum LoadFailure {
        Loaded,       ///< the content was read
        CannotOpen,   ///< missing, unreadable, or an empty path
        NotAFile,     ///< a directory, a FIFO, a socket or a device: only regular files are read
        TooLarge      ///< more than maximumFileSize bytes
    };

    /**
     * Reads the file at @p path whole into @p content. Only a regular file is read, and it is
     * looked at before it is opened and again once it is open, so that a FIFO put in its place
     * never blocks the caller; nothing beyond maximumFileSize bytes is read. On failure
     * @p content is left empty and @p error, when given, holds the system's reason.
     */
    static LoadFailure load(const QString &path, QByteArray *content, QString *error = nullptr);

    /// Why a file is refused, and where the stream reader was when it saw it.
    struct Refusal {
        QString reason;
        qint64 line = 0;
        qint64 column = 0;
    };

    /// Whether @p content may be parsed; if not, and @p refusal is given, why not.
    static bool isSafeToParse(const QByteArray &content, Refusal *refusal = nullptr);

    /// Receives one device element: its "udi" attribute and its property map, never empty.
    using DeviceVisitor = std::function<void(const QString &udi, const QMap<QString, QVariant> &properties)>;

    /**
     * Reads @p content under the rules of isSafeToParse() and hands each "device" element
     * directly below the document element to @p visit, in document order. A property is a
     * "property" element directly below its device; its value is the whole text inside it, white
     * space and nested elements' text included, under its "key" attribute (a later key replaces
     * an earlier one). Device elements without properties are skipped.
     *
     * Devices are handed over as they are read, so a file refused further on has already
     * visited some: a caller keeps them only when true is returned.
     */
    static bool read(const QByteArray &content, const DeviceVisitor &visit, Refusal *refusal = nullptr);
};
}
}
}

#endif
