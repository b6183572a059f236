#ifndef HARDEL_BACKENDS_FAKE_FAKEMACHINEFILE_H
#define HARDEL_BACKENDS_FAKE_FAKEMACHINEFILE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for tools that check machine
// description files, and may change from version to version.
//

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <vector>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
class FakeDeviceProperties;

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
 * read() is the one reader of the file: it applies these rules in the same pass that reports
 * what it finds to a Visitor. The machine-file checker finds its mistakes in those reports,
 * through readFile(); the manager builds its devices through streamProperties(), the same
 * reader taking the file a block at a time.
 */
class HARDEL_EXPORT FakeMachineFile
{
public:
    /// Elements may nest this deep, the document element counting as the first level.
    static constexpr int maximumDepth = 256;
    /// Characters that entity references may add to the text, beyond the file's own size.
    static constexpr qint64 entityAllowance = 1 << 20;
    /// Bytes a machine file may hold: a real machine's file has a few hundred kilobytes, a
    /// simulated machine of a million devices about 800 MB; load() holds the file whole.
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

    /// Where an element's start tag begins ("<"), line and column counted from 1.
    struct Position {
        int line = 0;
        int column = 0;
    };

    /**
     * Receives what read() finds, in document order. Each call has a default that does
     * nothing, so a consumer overrides only what it uses. Positions are 0, and the names of
     * enclosing elements empty, unless wantsPositions() says otherwise (finding them costs a
     * second decoding of the text, a piece at a time).
     *
     * A device element is a "device" element directly below the document element; a property
     * is a "property" element directly below its device, and its value is the whole text
     * inside it, white space and nested elements' text included. Everything is reported as it
     * is read, so a file refused further on has already reported some: a consumer keeps what
     * it was told only when read() returns true.
     */
    class HARDEL_EXPORT Visitor
    {
    public:
        virtual ~Visitor();
        virtual bool wantsPositions() const;
        /// A device element begins; @p hasUdi is false when it has no "udi" attribute (the UDI
        /// is then empty).
        virtual void deviceBegins(const QString &udi, bool hasUdi, Position at);
        /// A property of the device being read; @p hasKey is false when it has no "key"
        /// attribute (the key is then empty).
        virtual void property(const QString &key, bool hasKey, const QString &value, Position at);
        /// Asked as a property element with @p key begins, before property() reports it: when
        /// false, its value is not gathered and property() gives it as empty. The answer must
        /// depend on the key alone: the reader may keep it for the key's later elements.
        virtual bool wantsValue(const QString &key);
        /// The property just reported gives @p key again: its value replaces the one at @p earlier.
        virtual void repeatedKey(const QString &key, Position at, Position earlier);
        /// The device element ends. What the loader keeps of it is the properties reported since
        /// deviceBegins(), a later key replacing an earlier one; a device element without
        /// properties yields no device.
        virtual void deviceEnds(const QString &udi);
        /**
         * An element that nothing reads: neither a device element nor one of its properties,
         * nor inside a property's text. @p depth counts the document element as 1;
         * @p parentName is empty for the document element; @p inDevice tells whether it stands
         * inside a device element.
         */
        virtual void ignoredElement(const QString &name, int depth, const QString &parentName, bool inDevice, Position at);
    };

    /// Whether @p content may be parsed; if not, and @p refusal is given, why not.
    static bool isSafeToParse(const QByteArray &content, Refusal *refusal = nullptr);

    /**
     * Reads @p content under the rules of isSafeToParse(), reporting to @p visitor. Returns
     * false, with the reason in @p refusal when given, for a file that is refused.
     */
    static bool read(const QByteArray &content, Visitor &visitor, Refusal *refusal = nullptr);

    /// Receives one device element: its "udi" attribute and its property map, never empty.
    using DeviceVisitor = std::function<void(const QString &udi, const QMap<QString, QVariant> &properties)>;
    /// read(), handing each device element that yields a device to @p visit.
    static bool read(const QByteArray &content, const DeviceVisitor &visit, Refusal *refusal = nullptr);

    /// Receives one device element as a simulated device keeps it: its "udi" attribute and its
    /// properties, never empty.
    using PropertiesVisitor = std::function<void(const QString &udi, FakeDeviceProperties &&properties)>;
    /// read(), handing each device element that yields a device to @p visit in compact form,
    /// without a string or a map made per property.
    static bool readProperties(const QByteArray &content, const PropertiesVisitor &visit, Refusal *refusal = nullptr);

    /// Where the reader puts the properties of a compact reading; known to the reader only.
    class PropertySink;

    /// Where streamProperties() tokenises the file.
    enum class Reading {
        Automatic,      ///< in a second thread when the machine has a second processor and the file is large;
                        ///< streamProperties() and readFile() also cut a large file into pieces beside more processors
        InThisThread,   ///< in the calling thread
        InSecondThread, ///< in a thread of its own, whatever the file and the machine
        InPieces        ///< as InSecondThread; streamProperties() and readFile() cut the file into pieces wherever
                        ///< they can, and readFile() holds little read ahead (for tests)
    };

    /**
     * Reads the file at @p path as load() and then readProperties() would, without holding the
     * file whole: the stream reader takes it a block at a time. Read in a second thread, the
     * tokenising runs there while @p visit, always called in the calling thread, takes the
     * devices read so far. Cut into pieces, each piece starts at a device element and is
     * tokenised in a thread of its own, and @p visit still takes the devices in the file's order.
     * Returns why the file could not be read (nothing reached @p visit then), or Loaded with
     * @p *sound telling whether it was accepted; a file that is refused may have reached @p visit
     * in part, as with read().
     */
    static LoadFailure streamProperties(const QString &path, const PropertiesVisitor &visit, bool *sound, QString *error = nullptr,
                                        Reading reading = Reading::Automatic);

    /**
     * read(), tokenising where @p reading says. Read in a second thread, the visitor hears the
     * same calls with the same arguments in the same order, in the calling thread, a batch of
     * devices at a time, and positions are found there too; only wantsValue() is asked in the
     * reading thread, ahead of the calls before it, so it must not touch what they use.
     */
    static bool read(const QByteArray &content, Visitor &visitor, Refusal *refusal, Reading reading);

    /**
     * read(), taking the file at @p path as load() would (the same files refused, with the same
     * reasons in @p error). Read in a second thread, that thread takes the file a block at a
     * time, and the calling thread, which finds the positions, holds only the blocks it has not
     * yet gone past; a file that declares entities is read whole. Returns why the file could
     * not be read, or Loaded with @p *sound telling whether it was accepted (if not, the reason
     * in @p refusal when given). A file that proves too large or fails while it is read may
     * have been reported in part.
     */
    static LoadFailure readFile(const QString &path, Visitor &visitor, bool *sound, Refusal *refusal = nullptr,
                                QString *error = nullptr, Reading reading = Reading::Automatic);

    /// The prefix of every UDI the simulated backend serves: the frontend asks it for no other.
    static QString udiPrefix();

    /**
     * The interface names of the value of "interfaces", as a device takes them: the text
     * simplified when it holds white space, then cut at every comma. Pieces stay as they are,
     * so an empty piece or one with a leading blank names no interface.
     */
    static QStringList interfaceNames(const QString &interfaces);

    /**
     * The interfaces of a device that read the keys of @p type: @p type itself, and the
     * interfaces whose simulated classes derive from its class (an optical drive reads the keys
     * of a storage drive, an optical disc those of a volume).
     */
    static QList<DeviceInterface::Type> readersOf(DeviceInterface::Type type);

private:
    struct Source;
    struct PieceSource;
    static bool read(Source &source, Visitor &visitor, PropertySink *sink, Refusal *refusal);
    /// Reads the open file @p fd cut at @p starts (see streamProperties()), handing its devices
    /// to @p visit; what the readings met that the caller acts on is marked in @p state.
    static bool readPieces(int fd, const std::vector<qint64> &starts, const QByteArray &rootName, const PropertiesVisitor &visit,
                           Source &state, bool *started);
    /// The same for @p visitor, with why the file is refused in @p refusal (the place unknown
    /// beyond the first piece); a read that failed is marked in @p failure (the error number).
    /// The pieces after the one being replayed hold at most about @p readAhead bytes.
    static bool readPieces(int fd, const std::vector<qint64> &starts, const QByteArray &rootName, Visitor &visitor, Source &state,
                           Refusal *refusal, int *failure, bool *started, qint64 readAhead);
};
}
}
}

#endif
