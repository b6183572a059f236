#include <Hardel/private/fakemachinefile.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTextCodec>
#include <QtCore/QVector>
#include <QtCore/QXmlStreamReader>

#include <Hardel/private/fakecdrom.h>
#include <Hardel/private/fakedeviceproperties_p.h>
#include <Hardel/private/fakeopticaldisc.h>
#include <Hardel/private/fakestorage.h>
#include <Hardel/private/fakevolume.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Hardel;
using namespace Hardel::Backends::Fake;

namespace
{
// The internal general entities a document declares, name to replacement text. External ones
// are never read, so they expand to nothing.
using Declarations = QHash<QString, QString>;

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('-')
        || c == QLatin1Char('.') || c.unicode() == 0xb7 || c.unicode() >= 0x300;
}

class ExpansionCounter
{
public:
    ExpansionCounter(const Declarations &declarations, qint64 cap)
        : m_declarations(declarations)
        , m_cap(cap)
    {
    }

    // What the references to declared entities in @p text add once expanded, up to the cap.
    qint64 referencedLength(QStringView text)
    {
        qint64 total = 0;
        for (int at = text.indexOf(QLatin1Char('&')); at >= 0 && total <= m_cap; at = text.indexOf(QLatin1Char('&'), at + 1)) {
            int end = at + 1;
            while (end < text.size() && isNameCharacter(text.at(end))) {
                ++end;
            }
            if (end == at + 1 || end == text.size() || text.at(end) != QLatin1Char(';')) {
                continue; // a character reference, or no reference at all
            }
            const QString name = text.mid(at + 1, end - at - 1).toString();
            if (m_declarations.contains(name)) {
                total += expandedLength(name);
            }
        }
        return qMin(total, m_cap + 1);
    }

private:
    // The replacement text of @p name with its own references expanded, counted in characters
    // (markup included, which only overestimates). A cycle counts as too long.
    qint64 expandedLength(const QString &name)
    {
        const auto known = m_lengths.constFind(name);
        if (known != m_lengths.constEnd()) {
            return known.value();
        }
        if (m_open.contains(name)) {
            return m_cap + 1;
        }
        m_open.insert(name);
        const QString value = m_declarations.value(name);
        const qint64 length = qMin(value.size() + referencedLength(value), m_cap + 1);
        m_open.remove(name);
        m_lengths.insert(name, length);
        return length;
    }

    const Declarations &m_declarations;
    const qint64 m_cap;
    QHash<QString, qint64> m_lengths;
    QSet<QString> m_open;
};

// A string of its own, exactly as long as @p text: QStringRef::toString() hands out the reader's
// whole buffer, spare room included, when the reference happens to span all of it.
QString copied(QStringRef text)
{
    return text.isEmpty() ? QString(QLatin1String("")) : QString(text.unicode(), text.size());
}

// The codec the XML reader decodes the document with: the declared encoding, else the byte
// order mark, else UTF-8.
QTextCodec *codecOf(const QByteArray &content, const QString &declaredEncoding)
{
    QTextCodec *codec = declaredEncoding.isEmpty() ? nullptr : QTextCodec::codecForName(declaredEncoding.toLatin1());
    return codec ? codec : QTextCodec::codecForUtfText(content, QTextCodec::codecForName("UTF-8"));
}

QString decode(const QByteArray &content, const QString &declaredEncoding)
{
    return codecOf(content, declaredEncoding)->toUnicode(content);
}

// Line and column (the reader's way: the line 1-based, the column counting the characters
// before it) of the first byte of @p content that the document's encoding cannot decode.
void locateEncodingError(const QByteArray &content, const QString &declaredEncoding, qint64 *line, qint64 *column)
{
    QTextCodec *codec = codecOf(content, declaredEncoding);
    auto decodesCleanly = [codec, &content](int length) {
        QTextCodec::ConverterState state;
        codec->toUnicode(content.constData(), length, &state);
        return state.invalidChars == 0;
    };
    // A prefix that ends inside a character leaves it pending, not invalid: the longest clean
    // prefix ends right before the bad byte.
    int clean = 0;
    int bad = content.size();
    if (decodesCleanly(bad)) {
        return;
    }
    while (bad - clean > 1) {
        const int middle = clean + (bad - clean) / 2;
        if (decodesCleanly(middle)) {
            clean = middle;
        } else {
            bad = middle;
        }
    }
    QTextCodec::ConverterState state; // the start of the bad sequence is pending, not text
    const QString before = codec->toUnicode(content.constData(), clean, &state);
    const int lineStart = qMax(before.lastIndexOf(QLatin1Char('\n')), before.lastIndexOf(QLatin1Char('\r'))) + 1;
    *line = before.count(QLatin1Char('\n')) + 1;
    for (int i = 0; i < before.size(); ++i) {
        if (before.at(i) == QLatin1Char('\r') && (i + 1 == before.size() || before.at(i + 1) != QLatin1Char('\n'))) {
            ++*line; // a lone carriage return ends a line too
        }
    }
    *column = before.size() - lineStart;
}
}

namespace
{
// Why a file is refused for its size.
QString tooLargeReason()
{
    return QStringLiteral("larger than %1 bytes").arg(FakeMachineFile::maximumFileSize);
}

// Opens a regular file for reading. It is looked at before it is opened (opening a FIFO for
// reading waits for a writer) and again once it is open, since the name may have been given
// to a FIFO meanwhile; the descriptor does not block. @p size receives the size it says it has.
FakeMachineFile::LoadFailure openRegularFile(const QString &path, int *descriptor, qint64 *size, QString *error)
{
    auto fail = [error](FakeMachineFile::LoadFailure failure, const QString &why) {
        if (error) {
            *error = why;
        }
        return failure;
    };
    auto systemError = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    if (path.isEmpty()) {
        return fail(FakeMachineFile::CannotOpen, QStringLiteral("no file name"));
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::stat(name.constData(), &status) != 0) {
        return fail(FakeMachineFile::CannotOpen, systemError(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(FakeMachineFile::NotAFile, QStringLiteral("not a regular file"));
    }
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return fail(FakeMachineFile::CannotOpen, systemError(errno));
    }
    if (::fstat(fd, &status) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(FakeMachineFile::CannotOpen, systemError(code));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(FakeMachineFile::NotAFile, QStringLiteral("not a regular file"));
    }
    if (status.st_size > FakeMachineFile::maximumFileSize) {
        ::close(fd);
        return fail(FakeMachineFile::TooLarge, tooLargeReason());
    }
    *descriptor = fd;
    *size = status.st_size;
    return FakeMachineFile::Loaded;
}
}

namespace
{
// Reads the open regular file @p fd whole into @p content, as load() does: @p size (what the
// file said it holds) is a hint only.
FakeMachineFile::LoadFailure readWhole(int fd, qint64 size, QByteArray *content, QString *error)
{
    auto fail = [error](FakeMachineFile::LoadFailure failure, const QString &why) {
        if (error) {
            *error = why;
        }
        return failure;
    };
    auto tooLarge = [&fail]() { return fail(FakeMachineFile::TooLarge, tooLargeReason()); };

    // The size is a hint only (a file may grow while it is read, and some report none): read
    // until the end, but never more than the limit allows. One byte spare, so that the end of
    // a file of the size given is found without growing the buffer.
    QByteArray bytes;
    bytes.resize(int(qMax<qint64>(size + 1, 4096)));
    qint64 used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > FakeMachineFile::maximumFileSize) {
                return tooLarge();
            }
            bytes.resize(int(qMin<qint64>(qint64(bytes.size()) * 2, FakeMachineFile::maximumFileSize + 1)));
        }
        const ssize_t got = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail(FakeMachineFile::CannotOpen, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (got == 0) {
            break;
        }
        used += got;
    }
    if (used > FakeMachineFile::maximumFileSize) {
        return tooLarge();
    }
    bytes.resize(int(used));
    *content = bytes;
    return FakeMachineFile::Loaded;
}
}

namespace
{
// A regular file opened for reading (see openRegularFile()), closed with this.
struct OpenedFile {
    int fd = -1;
    qint64 size = 0; // what it said it holds

    FakeMachineFile::LoadFailure open(const QString &path, QString *error) { return openRegularFile(path, &fd, &size, error); }
    ~OpenedFile()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};
}

FakeMachineFile::LoadFailure FakeMachineFile::load(const QString &path, QByteArray *content, QString *error)
{
    content->clear();
    OpenedFile file;
    const LoadFailure opened = file.open(path, error);
    return opened == Loaded ? readWhole(file.fd, file.size, content, error) : opened;
}

FakeMachineFile::Visitor::~Visitor() = default;

bool FakeMachineFile::Visitor::wantsPositions() const
{
    return false;
}

bool FakeMachineFile::Visitor::wantsValue(const QString &)
{
    return true;
}

void FakeMachineFile::Visitor::deviceBegins(const QString &, bool, Position)
{
}

void FakeMachineFile::Visitor::property(const QString &, bool, const QString &, Position)
{
}

void FakeMachineFile::Visitor::repeatedKey(const QString &, Position, Position)
{
}

void FakeMachineFile::Visitor::deviceEnds(const QString &)
{
}

void FakeMachineFile::Visitor::ignoredElement(const QString &, int, const QString &, bool, Position)
{
}

// What read() reads: the bytes in memory, or a device that it takes a block at a time. Read from
// a device, a file whose entity declarations need the whole text is not read but marked for a
// reading in memory, and one that proves longer than maximumFileSize is refused and marked.
struct FakeMachineFile::Source {
    const QByteArray *content = nullptr;
    QIODevice *device = nullptr;
    qint64 deviceOffset = 0; // where the device's first byte would stand in the file
    bool needsContent = false;
    bool tooLarge = false;
    // Read in a second thread for a visitor that wants positions: where each start tag ends
    // is given (see TagEnd), the encoding the positions need kept, and the calling thread
    // turns them into positions.
    bool tagEndsOnly = false;
    QString encoding;
};

// Where read() puts the properties of the devices it reads, for a reader that keeps them in
// compact form: the visitor then hears of the elements only.
class FakeMachineFile::PropertySink
{
public:
    virtual ~PropertySink() = default;
    /// A property with @p key begins (null when the attribute is absent); its text follows.
    virtual void beginValue(QStringRef key) = 0;
    virtual void append(QStringRef text) = 0;
    virtual void endValue() = 0;
    /// The device element ends; one without properties yields no device.
    virtual void deviceEnds(const QString &udi) = 0;
};

namespace
{
// Builds each device's compact form as it is read, and hands it on.
class BuildingSink : public FakeMachineFile::PropertySink
{
public:
    explicit BuildingSink(const FakeMachineFile::PropertiesVisitor &visit)
        : m_visit(visit)
    {
    }
    void beginValue(QStringRef key) override { m_builder.beginValue(key); }
    void append(QStringRef text) override { m_builder.append(text); }
    void endValue() override { m_builder.endValue(); }
    void deviceEnds(const QString &udi) override
    {
        if (!m_builder.isEmpty()) {
            m_visit(udi, m_builder.take(udi));
        }
    }

private:
    const FakeMachineFile::PropertiesVisitor &m_visit;
    FakeDeviceProperties::Builder m_builder;
};
}

bool FakeMachineFile::isSafeToParse(const QByteArray &content, Refusal *refusal)
{
    Visitor nobody;
    return read(content, nobody, refusal);
}

bool FakeMachineFile::read(const QByteArray &content, const DeviceVisitor &visit, Refusal *refusal)
{
    class Devices : public Visitor
    {
    public:
        explicit Devices(const DeviceVisitor &visit)
            : m_visit(visit)
        {
        }
        void property(const QString &key, bool, const QString &value, Position) override
        {
            m_properties.insert(key, QVariant(value));
        }
        void deviceEnds(const QString &udi) override
        {
            if (!m_properties.isEmpty()) {
                m_visit(udi, m_properties);
            }
            m_properties.clear();
        }

    private:
        const DeviceVisitor &m_visit;
        QMap<QString, QVariant> m_properties;
    } devices(visit);
    return read(content, devices, refusal);
}

QString FakeMachineFile::udiPrefix()
{
    return QStringLiteral("/org/brunto/hardel/fakehw");
}

QStringList FakeMachineFile::interfaceNames(const QString &interfaces)
{
    QString names = interfaces;
    if (std::any_of(names.cbegin(), names.cend(), [](QChar c) { return c.isSpace(); })) {
        names = names.simplified(); // which copies even when there is nothing to change
    }
    return names.split(QLatin1Char(','));
}

QList<DeviceInterface::Type> FakeMachineFile::readersOf(DeviceInterface::Type type)
{
    // The simulated optical classes derive from the storage ones.
    static_assert(std::is_base_of<FakeStorage, FakeCdrom>::value, "an optical drive reads the keys of a storage drive");
    static_assert(std::is_base_of<FakeVolume, FakeOpticalDisc>::value, "an optical disc reads the keys of a volume");
    switch (type) {
    case DeviceInterface::StorageDrive:
        return {DeviceInterface::StorageDrive, DeviceInterface::OpticalDrive};
    case DeviceInterface::StorageVolume:
        return {DeviceInterface::StorageVolume, DeviceInterface::OpticalDisc};
    default:
        return {type};
    }
}

namespace
{
// Where start tags begin, for a visitor that wants positions: the reader knows where a token
// ends, not where it began (it may have read ahead); a start tag begins at the last "<" before
// its end, since "<" cannot occur inside a tag. The text is decoded a piece at a time as the
// reader moves on, keeping only the line and the last "<" seen, not a copy of the whole text.
// The bytes are the whole file, or come a block at a time as the reader takes them (feed()),
// each block let go once decoded.
class TagPositions
{
public:
    TagPositions(const QByteArray &content, const QString &declaredEncoding)
        : m_whole(content)
        , m_codec(codecOf(content, declaredEncoding))
    {
        restart();
    }
    // The first bytes of the file given: they tell the encoding when the declaration does not.
    TagPositions(std::deque<QByteArray> &&first, const QString &declaredEncoding)
        : m_codec(codecOf(first.empty() ? QByteArray() : first.front(), declaredEncoding))
    {
        restart();
        m_blocks = std::move(first);
    }

    // The bytes that follow those given so far.
    void feed(const QByteArray &bytes) { m_blocks.push_back(bytes); }
    // Scans every byte given so far; the characters they hold.
    qint64 scanAll()
    {
        startOfTagEndingAt(std::numeric_limits<qint64>::max());
        return m_offset;
    }

    FakeMachineFile::Position startOfTagEndingAt(qint64 end)
    {
        if (end < m_offset && !m_whole.isNull()) {
            restart(); // the reader never moves back; should it, the answer stays right
        }
        while (m_offset < end) {
            if (m_at == m_piece.size() && !decodeMore()) {
                break;
            }
            const int stop = int(qMin<qint64>(m_piece.size(), m_at + (end - m_offset)));
            if (m_plainPiece && !m_afterReturn) {
                scanPlain(stop);
            } else {
                scanEach(stop);
            }
            m_offset += stop - m_at;
            m_at = stop;
        }
        return m_lastTag;
    }

private:
    qint64 offsetOf(int i) const { return m_offset + (i - m_at); }

    // Up to @p stop in a piece without carriage returns: only "<" and line feeds count, looked
    // at in locals (the members, written for every character, cost more than the test).
    void scanPlain(int stop)
    {
        const QChar *text = m_piece.constData();
        int line = m_line;
        int lineStartAt = -1; // in the piece, when a line feed was seen
        int tag = -1;
        int tagLine = 0;
        int tagLineStartAt = -1;
        int i = m_at;
#ifdef __SSE2__
        // Eight characters at a time; most hold neither.
        const __m128i opens = _mm_set1_epi16('<');
        const __m128i feeds = _mm_set1_epi16('\n');
        for (; i + 8 <= stop; i += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            const uint tagBits = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, opens)));
            uint found = tagBits | uint(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, feeds)));
            while (found) { // two bits per character, in the text's order
                const uint bit = qCountTrailingZeroBits(found);
                const int at = i + int(bit / 2);
                if (tagBits & (1u << bit)) {
                    tag = at;
                    tagLine = line;
                    tagLineStartAt = lineStartAt;
                } else {
                    ++line;
                    lineStartAt = at + 1;
                }
                found &= ~(3u << bit);
            }
        }
#endif
        for (; i < stop; ++i) {
            const ushort c = text[i].unicode();
            if (c <= '<') {
                if (c == '<') {
                    tag = i;
                    tagLine = line;
                    tagLineStartAt = lineStartAt;
                } else if (c == '\n') {
                    ++line;
                    lineStartAt = i + 1;
                }
            }
        }
        if (tag >= 0) {
            const qint64 tagLineStart = tagLineStartAt >= 0 ? offsetOf(tagLineStartAt) : m_lineStart;
            m_lastTag = {tagLine, int(offsetOf(tag) - tagLineStart + 1)};
        }
        if (lineStartAt >= 0) {
            m_lineStart = offsetOf(lineStartAt);
        }
        m_line = line;
    }

    void scanEach(int stop)
    {
        const QChar *text = m_piece.constData();
        for (int i = m_at; i < stop; ++i) {
            const ushort c = text[i].unicode();
            if (c == '<') {
                m_lastTag = {m_line, int(offsetOf(i) - m_lineStart + 1)};
            } else if (c == '\n' || c == '\r') {
                // A lone carriage return ends a line too; one followed by a line feed is
                // counted once, the line starting after the feed.
                if (c == '\r' || !m_afterReturn) {
                    ++m_line;
                }
                m_lineStart = offsetOf(i) + 1;
            }
            m_afterReturn = c == '\r';
        }
    }

private:
    void restart()
    {
        m_decoder.reset(m_codec->makeDecoder());
        m_blocks.clear();
        if (!m_whole.isNull()) {
            m_blocks.push_back(m_whole);
        }
        m_read = 0;
        m_piece.clear();
        m_plainPiece = true;
        m_at = 0;
        m_offset = 0;
        m_line = 1;
        m_lineStart = 0;
        m_afterReturn = false;
        m_lastTag = {1, 1};
    }

    bool decodeMore()
    {
        enum { pieceSize = 1 << 13 }; // its text stays in the first-level cache while it is scanned
        while (!m_blocks.empty()) {
            const QByteArray &block = m_blocks.front();
            if (m_read == block.size()) {
                m_blocks.pop_front();
                m_read = 0;
                continue;
            }
            const int length = qMin(int(pieceSize), block.size() - m_read);
            m_piece = m_decoder->toUnicode(block.constData() + m_read, length);
            m_read += length;
            m_at = 0;
            m_plainPiece = !m_piece.contains(QLatin1Char('\r'));
            if (!m_piece.isEmpty()) {
                return true;
            }
        }
        return false;
    }

    const QByteArray m_whole; // null when fed
    QTextCodec *const m_codec;
    QScopedPointer<QTextDecoder> m_decoder;
    std::deque<QByteArray> m_blocks; // not yet decoded, the first in part
    int m_read;        // bytes of the first block decoded
    QString m_piece;   // the text decoded last
    bool m_plainPiece; // without carriage returns
    int m_at;          // in m_piece: the next character to scan
    qint64 m_offset;   // characters scanned
    int m_line;        // of the next character
    qint64 m_lineStart;
    bool m_afterReturn;
    FakeMachineFile::Position m_lastTag;
};

// Where a start tag ends, in characters, carried in a Position between the reading thread and
// the calling one, which finds the position from it.
struct TagEnd {
    static FakeMachineFile::Position encode(qint64 offset) { return {int(offset >> 31), int(offset & 0x7fffffff)}; }
    static qint64 decode(FakeMachineFile::Position at) { return (qint64(at.line) << 31) | at.column; }
};

// The keys the current device element has given, and where (no position for a visitor that
// wants none). A key of the reader's pool is known by its place there, one bit each; any other
// goes into a hash.
class GivenKeys
{
public:
    enum { pooled = 64 };

    // Records @p key (at @p pool in the pool, or -1) as given at @p at; true, with where it was
    // given last, when it was before.
    bool give(const QString &key, int pool, FakeMachineFile::Position at, FakeMachineFile::Position *earlier)
    {
        if (pool >= 0) {
            const quint64 bit = quint64(1) << pool;
            const bool before = (m_given & bit) != 0;
            if (before) {
                *earlier = m_at[pool];
            }
            m_given |= bit;
            m_at[pool] = at;
            return before;
        }
        const auto known = m_others.find(key);
        if (known != m_others.end()) {
            *earlier = known.value();
            known.value() = at;
            return true;
        }
        m_others.insert(key, at);
        return false;
    }

    void clear()
    {
        m_given = 0;
        m_others.clear();
    }

private:
    quint64 m_given = 0;
    FakeMachineFile::Position m_at[pooled];
    QHash<QString, FakeMachineFile::Position> m_others;
};
}

namespace
{
// Keys repeat on every device: one copy of each serves them all. Found without making a
// string: a short-lived one per property would leave a hole between the devices' own blocks,
// which listings then walk across more cache lines. Devices of a kind give their keys in the
// same order: the key that came after the last one the time before is tried first.
class KeyPool
{
public:
    // The pool's copy of @p name (null when it is).
    QString take(QStringRef name)
    {
        // Compared as the string operator compares, without the call: keys are short.
        auto same = [&name](const QString &key) {
            return key.size() == name.size()
                && (key.isEmpty() || std::memcmp(key.constData(), name.unicode(), size_t(key.size()) * sizeof(QChar)) == 0);
        };
        const int guess = m_last >= 0 ? m_after.at(m_last) : -1;
        int found = guess >= 0 && same(m_keys.at(guess)) ? guess : -1;
        for (int k = 0; found < 0 && k < m_keys.size(); ++k) {
            if (same(m_keys.at(k))) {
                found = k;
            }
        }
        if (found < 0) {
            const QString key = name.isNull() ? QString() : copied(name);
            if (m_keys.size() == GivenKeys::pooled) {
                m_last = -1;
                return *m_more.insert(key);
            }
            found = m_keys.size();
            m_keys.append(key);
            m_after.append(-1);
        }
        if (m_last >= 0) {
            m_after[m_last] = found;
        }
        m_last = found;
        return m_keys.at(found);
    }
    // The place in the pool of the key taken last, -1 for one beyond the pool.
    int lastPlace() const { return m_last; }

private:
    QVector<QString> m_keys;
    QSet<QString> m_more; // beyond the few that machine files use
    QVector<int> m_after;
    int m_last = -1;
};
}

bool FakeMachineFile::read(const QByteArray &content, Visitor &visitor, Refusal *refusal)
{
    Source source;
    source.content = &content;
    if (read(source, visitor, nullptr, nullptr)) {
        return true;
    }
    if (!refusal) {
        return false;
    }
    // As readProperties() does: the reason comes from reading it whole.
    Visitor nobody;
    return read(source, nobody, nullptr, refusal);
}

bool FakeMachineFile::readProperties(const QByteArray &content, const PropertiesVisitor &visit, Refusal *refusal)
{
    Visitor nobody;
    Source source;
    source.content = &content;
    BuildingSink building(visit);
    if (read(source, nobody, &building, nullptr)) {
        return true;
    }
    // Read a block at a time, the stream reader words some refusals otherwise (bad bytes
    // beyond the first block read as an early end): the reason comes from reading it whole.
    return refusal && read(source, nobody, nullptr, refusal);
}

namespace
{
// What the reading thread hands to the calling one: the devices read so far, in batches, so
// that the two meet once per batch rather than once per device. The reader only copies each
// key and value out of its buffers; the calling thread builds the devices' compact form, and
// holds the table of keys alone.
struct ReadBatch {
    struct Entry {
        int key;       // where the key begins in the text; -1: the attribute is absent
        int keyLength;
        int valueEnd;  // the value follows the key
    };
    struct Device {
        QString udi;
        int entryEnd; // its entries follow the previous device's
    };
    QString text;
    std::vector<Entry> entries;
    std::vector<Device> devices;

    ReadBatch()
    {
        text.reserve(64 * 1024);
    }
    // Hands every device to @p sink as the reader would have.
    void replay(FakeMachineFile::PropertySink *sink) const
    {
        size_t entry = 0;
        for (const Device &device : devices) {
            for (; entry < size_t(device.entryEnd); ++entry) {
                const Entry &e = entries[entry];
                const int valueBegin = e.key < 0 ? (entry == 0 ? 0 : entries[entry - 1].valueEnd) : e.key + e.keyLength;
                sink->beginValue(e.key < 0 ? QStringRef() : QStringRef(&text, e.key, e.keyLength));
                sink->append(QStringRef(&text, valueBegin, e.valueEnd - valueBegin));
                sink->endValue();
            }
            sink->deviceEnds(device.udi);
        }
    }
};
constexpr size_t devicesPerBatch = 256;

// A second thread pays for itself from a few hundred devices on, and only beside a second
// processor.
constexpr qint64 threadedFrom = 256 << 10;

bool readsInSecondThread(FakeMachineFile::Reading reading, qint64 size)
{
    return reading == FakeMachineFile::Reading::InSecondThread || reading == FakeMachineFile::Reading::InPieces
        || (reading == FakeMachineFile::Reading::Automatic && size >= threadedFrom && std::thread::hardware_concurrency() > 1);
}

// Hands the reading thread's batches to the calling thread.
template<typename Batch>
class Handover
{
public:
    // The reader's side; false when the taker has given up and reading should stop.
    bool give(Batch &&batch)
    {
        std::lock_guard<std::mutex> locked(m_lock);
        if (m_cancelled) {
            return false;
        }
        m_batches.push_back(std::move(batch));
        m_changed.notify_one();
        return true;
    }
    void finish(std::exception_ptr failure = nullptr)
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_finished = true;
        m_failure = failure;
        m_changed.notify_one();
    }
    // The taker's side: the next batch, or false when the reader has finished and every batch
    // was taken.
    bool take(Batch *batch)
    {
        std::unique_lock<std::mutex> locked(m_lock);
        m_changed.wait(locked, [this] { return !m_batches.empty() || m_finished; });
        if (m_batches.empty()) {
            if (m_failure) {
                std::rethrow_exception(m_failure);
            }
            return false;
        }
        *batch = std::move(m_batches.front());
        m_batches.pop_front();
        return true;
    }
    void cancel()
    {
        std::lock_guard<std::mutex> locked(m_lock);
        m_cancelled = true;
        m_batches.clear();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    bool m_finished = false;
    bool m_cancelled = false;
    std::exception_ptr m_failure;
};

// How much the pieces of a file read in pieces may hold before the calling thread takes it, when
// it takes each piece in its turn: a piece after the one in turn waits once they hold this much,
// the one in turn never (it is the one taken).
class ReadAhead
{
public:
    explicit ReadAhead(qint64 limit)
        : m_limit(limit)
    {
    }
    // Before @p piece hands over @p bytes more; false once reading was given up.
    bool reserve(size_t piece, qint64 bytes)
    {
        std::unique_lock<std::mutex> locked(m_lock);
        m_changed.wait(locked, [&] { return m_cancelled || piece <= m_turn || m_held + bytes <= m_limit; });
        m_held += bytes;
        return !m_cancelled;
    }
    void release(qint64 bytes)
    {
        change([&] { m_held -= bytes; });
    }
    void nextTurn(size_t piece)
    {
        change([&] { m_turn = piece; });
    }
    void cancel()
    {
        change([&] { m_cancelled = true; });
    }

private:
    template<typename Change>
    void change(const Change &what)
    {
        {
            std::lock_guard<std::mutex> locked(m_lock);
            what();
        }
        m_changed.notify_all();
    }

    const qint64 m_limit;
    std::mutex m_lock;
    std::condition_variable m_changed;
    qint64 m_held = 0;
    size_t m_turn = 0;
    bool m_cancelled = false;
};

// A thread for each piece of a file, every one waited for however the caller leaves, once
// @p cancel has told them to stop handing batches over.
class PieceThreads
{
public:
    explicit PieceThreads(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    ~PieceThreads() { stop(); }
    Q_DISABLE_COPY(PieceThreads)

    // Runs @p read(k) for the pieces 0 to @p count - 1; false, none left running, when a thread
    // cannot be had (a process at its limit).
    bool start(size_t count, const std::function<void(size_t)> &read)
    {
        try {
            for (size_t k = 0; k < count; ++k) {
                m_threads.emplace_back(read, k);
            }
        } catch (const std::system_error &) {
            stop();
            return false;
        }
        return true;
    }

private:
    void stop()
    {
        m_cancel();
        for (std::thread &thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }

    const std::function<void()> m_cancel;
    std::vector<std::thread> m_threads;
};

// Runs @p produce in a second thread, which hands batches over as it reads and returns whether
// the file was accepted, while @p consume takes each batch here; the thread is waited for however
// this one leaves. With no thread to be had (a process at its limit), does nothing and says so in
// @p started.
template<typename Batch, typename Produce, typename Consume>
bool readInSecondThread(const Produce &produce, const Consume &consume, bool *started)
{
    Handover<Batch> handover;
    bool accepted = false;
    std::thread reader;
    try {
        reader = std::thread([&] {
            try {
                accepted = produce(handover);
                handover.finish();
            } catch (...) {
                handover.finish(std::current_exception());
            }
        });
    } catch (const std::system_error &) {
        *started = false;
        return false;
    }
    *started = true;
    struct Joiner {
        std::thread &thread;
        Handover<Batch> &handover;
        ~Joiner()
        {
            handover.cancel(); // nothing left to take when the taker stops early
            thread.join();
        }
    };
    {
        const Joiner joiner{reader, handover};
        Batch batch;
        while (handover.take(&batch)) {
            consume(batch);
        }
    }
    return accepted;
}

// Thrown through the reader when no one takes its batches any more.
struct ReadingCancelled {
};

// Records what the reader finds into batches, and hands each full one over.
class RecordingSink : public FakeMachineFile::PropertySink
{
public:
    // Hands a full batch on; false when the taker has gone.
    using Give = std::function<bool(ReadBatch &&batch)>;

    explicit RecordingSink(Give give)
        : m_give(std::move(give))
    {
    }
    explicit RecordingSink(Handover<ReadBatch> &handover)
        : m_give([&handover](ReadBatch &&batch) { return handover.give(std::move(batch)); })
    {
    }
    void beginValue(QStringRef key) override
    {
        const int at = key.isNull() ? -1 : m_batch.text.size();
        m_batch.text.append(key.unicode(), key.size());
        m_batch.entries.push_back({at, key.size(), 0});
    }
    void append(QStringRef text) override { m_batch.text.append(text.unicode(), text.size()); }
    void endValue() override { m_batch.entries.back().valueEnd = m_batch.text.size(); }
    void deviceEnds(const QString &udi) override
    {
        if (m_batch.entries.size() == m_entriesBefore) {
            return;
        }
        m_batch.devices.push_back({udi, int(m_batch.entries.size())});
        m_entriesBefore = m_batch.entries.size();
        if (m_batch.devices.size() == devicesPerBatch) {
            handOver();
        }
    }
    void handOver()
    {
        if (!m_batch.devices.empty() && !m_give(std::move(m_batch))) {
            throw ReadingCancelled(); // the taker has gone: stop reading
        }
        m_batch = ReadBatch();
        m_entriesBefore = 0;
    }

private:
    const Give m_give;
    ReadBatch m_batch;
    size_t m_entriesBefore = 0;
};


// ---------------------------------------------------------------------------------------------
// Reading a large file in pieces
//
// The stream reader tokenises one character after another, so a large file is cut into pieces,
// each tokenised in a thread of its own. A piece after the first starts at a "<device" tag and is
// read inside a start tag of the document element's name; a piece before the last ends with the
// end tag of that name. Given the state the whole reading has at its start, a piece reads as the
// whole reading would there; and the state is right when the piece before was accepted with its
// end tag added, since that end tag is only accepted where the document element's content is
// at its top level. So each piece is trusted once the one before it is; a piece that is refused
// is read again from its start on to the end of the file, in the calling thread, its devices
// already taken passed over: what reaches the visitor is what the whole reading gives.
// Only files with nothing the pieces would need from the head: UTF-8, XML 1.0, no DTD.

// The bytes a reading thread took, kept for the calling thread, which finds positions in them.
class KeptBlocks
{
public:
    void keep(const char *data, int size)
    {
        enum { blockSize = 64 << 10 }; // freed in the other thread, below the size the allocator maps alone
        if (m_block.capacity() - m_block.size() < size) {
            if (!m_block.isEmpty()) {
                m_blocks.push_back(std::move(m_block));
                m_block = QByteArray();
            }
            m_block.reserve(qMax(int(blockSize), size));
        }
        m_block.append(data, size);
    }
    // What was kept since the last call.
    std::vector<QByteArray> takeBlocks()
    {
        if (!m_block.isEmpty()) {
            m_blocks.push_back(std::move(m_block));
            m_block = QByteArray();
        }
        return std::move(m_blocks);
    }

private:
    QByteArray m_block; // being filled
    std::vector<QByteArray> m_blocks;
};

ssize_t readAt(int fd, char *data, size_t size, qint64 at)
{
    ssize_t got;
    do {
        got = ::pread(fd, data, size, at);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Bytes [begin, end) of an open file (to its end when end is negative) between @p before and
// @p after. Read with pread(), so that threads read their pieces of one descriptor at once.
class FilePiece : public QIODevice
{
public:
    FilePiece(int fd, qint64 begin, qint64 end, const QByteArray &before, const QByteArray &after, bool keeping = false)
        : m_fd(fd)
        , m_at(begin)
        , m_end(end)
        , m_before(before)
        , m_after(after)
        , m_keeping(keeping)
    {
    }
    // The file's bytes read, when kept (the tags around them are not).
    KeptBlocks *kept() { return m_keeping ? &m_kept : nullptr; }
    bool isSequential() const override { return true; }
    // Where the piece's first byte, its start tag included, would stand in the file.
    qint64 fileOffset() const { return m_at - m_before.size(); }
    int failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_beforeGiven < m_before.size()) {
            return copy(m_before, &m_beforeGiven, data, maxSize);
        }
        if (!m_fileDone) {
            const qint64 wanted = m_end < 0 ? maxSize : qMin(maxSize, m_end - m_at);
            const ssize_t got = wanted > 0 ? readAt(m_fd, data, size_t(wanted), m_at) : 0;
            if (got < 0) {
                m_failure = errno;
                return -1;
            }
            if (got > 0) {
                m_at += got;
                if (m_keeping) {
                    m_kept.keep(data, int(got));
                }
                return got;
            }
            m_fileDone = true;
        }
        return copy(m_after, &m_afterGiven, data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    static qint64 copy(const QByteArray &bytes, int *given, char *data, qint64 maxSize)
    {
        const int n = int(qMin(maxSize, qint64(bytes.size() - *given)));
        std::memcpy(data, bytes.constData() + *given, size_t(n));
        *given += n;
        return n;
    }

    const int m_fd;
    qint64 m_at;
    const qint64 m_end;
    const QByteArray m_before;
    const QByteArray m_after;
    int m_beforeGiven = 0;
    int m_afterGiven = 0;
    bool m_fileDone = false;
    int m_failure = 0;
    const bool m_keeping;
    KeptBlocks m_kept;
};

// Where the pieces of a file start, and the document element's name.
struct PiecePlan {
    std::vector<qint64> starts; // the first is 0
    QByteArray rootName;
};

// The most pieces worth reading: the calling thread builds the devices, about as fast as three
// tokenising threads read.
constexpr int mostPieces = 4;
// Below this a piece costs more to start and check than its thread gains.
constexpr qint64 bytesPerPiece = qint64(4) << 20;

int piecesFor(FakeMachineFile::Reading reading, qint64 size)
{
    if (reading == FakeMachineFile::Reading::InPieces) {
        return mostPieces;
    }
    if (reading != FakeMachineFile::Reading::Automatic) {
        return 1;
    }
    const int processors = int(std::thread::hardware_concurrency());
    return int(qBound(qint64(1), qMin(size / bytesPerPiece, qint64(processors - 1)), qint64(mostPieces)));
}

// The byte just past the first @p units UTF-16 units of the UTF-8 text @p bytes (a byte-order
// mark, which the reader does not count, passed over).
qint64 utf8BytesOf(const QByteArray &bytes, qint64 units)
{
    qint64 at = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    for (; at < bytes.size() && units > 0; ++at) {
        const uchar c = uchar(bytes.at(int(at)));
        if ((c & 0xc0) != 0x80) {
            units -= c >= 0xf0 ? 2 : 1;
        }
    }
    return at;
}

// Plans @p pieces pieces for the file @p fd of @p size bytes: fewer, or one, when the head
// needs more than the document element's name or no device tag stands where a piece would start.
PiecePlan planPieces(int fd, qint64 size, int pieces)
{
    PiecePlan plan;
    plan.starts.push_back(0);
    if (pieces < 2) {
        return plan;
    }
    QByteArray head(int(qMin(size, qint64(64) << 10)), Qt::Uninitialized);
    const ssize_t got = readAt(fd, head.data(), size_t(head.size()), 0);
    if (got < 4) {
        return plan;
    }
    head.resize(int(got));
    // UTF-16 and UTF-32 show a NUL among the first bytes, or a byte-order mark of their own.
    if (head.left(4).contains('\0') || head.startsWith("\xfe\xff") || head.startsWith("\xff\xfe")) {
        return plan;
    }
    QXmlStreamReader reader(head);
    reader.setNamespaceProcessing(false);
    qint64 rootEnd = -1;
    while (!reader.atEnd() && rootEnd < 0) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if ((!reader.documentVersion().isEmpty() && reader.documentVersion() != QLatin1String("1.0"))
                || (!reader.documentEncoding().isEmpty() && reader.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)) {
                return plan;
            }
            break;
        case QXmlStreamReader::DTD:
            return plan;
        case QXmlStreamReader::StartElement:
            plan.rootName = reader.qualifiedName().toUtf8();
            rootEnd = utf8BytesOf(head, reader.characterOffset());
            break;
        default:
            break;
        }
    }
    if (rootEnd < 0) {
        return plan;
    }
    static const QByteArray tag = "<device";
    QByteArray window(64 << 10, Qt::Uninitialized);
    for (int k = 1; k < pieces; ++k) {
        const qint64 from = qMax(size * k / pieces, qMax(rootEnd, plan.starts.back() + 1));
        const ssize_t n = readAt(fd, window.data(), size_t(window.size()), from);
        if (n <= 0) {
            break;
        }
        const QByteArray seen = QByteArray::fromRawData(window.constData(), int(n));
        for (int at = seen.indexOf(tag); at >= 0; at = seen.indexOf(tag, at + 1)) {
            if (at + tag.size() < seen.size() && std::strchr(" \t\r\n/>", seen.at(at + tag.size()))) {
                plan.starts.push_back(from + at);
                break;
            }
        }
    }
    if (plan.starts.size() < 2) {
        plan.rootName.clear();
    }
    return plan;
}

// Hands on what the reader finds, once the first @p passed devices (those an earlier reading
// handed on already) have gone by.
class PassingSink : public FakeMachineFile::PropertySink
{
public:
    PassingSink(FakeMachineFile::PropertySink &sink, size_t passed)
        : m_sink(sink)
        , m_passed(passed)
    {
    }
    void beginValue(QStringRef key) override
    {
        if (m_passed == 0) {
            m_sink.beginValue(key);
        }
        m_given = true;
    }
    void append(QStringRef text) override
    {
        if (m_passed == 0) {
            m_sink.append(text);
        }
    }
    void endValue() override
    {
        if (m_passed == 0) {
            m_sink.endValue();
        }
    }
    void deviceEnds(const QString &udi) override
    {
        if (m_passed == 0) {
            m_sink.deviceEnds(udi);
        } else if (m_given) {
            --m_passed; // a device element without properties was never handed on
        }
        m_given = false;
    }

private:
    FakeMachineFile::PropertySink &m_sink;
    size_t m_passed;
    bool m_given = false;
};
}

namespace
{
// The machine file as the reading thread takes it a block at a time, keeping what it read for
// the calling thread when positions are wanted there: the bytes of every tag reported so far
// have been read.
class KeptBlocksFile : public QFile
{
public:
    explicit KeptBlocksFile(bool keeping)
        : m_keeping(keeping)
    {
    }
    KeptBlocks *kept() { return m_keeping ? &m_kept : nullptr; }
    // The system's error number of a read that failed, or 0.
    int failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        ssize_t got;
        do {
            got = ::read(handle(), data, size_t(maxSize));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            m_failure = errno;
            return -1;
        }
        if (m_keeping && got > 0) {
            m_kept.keep(data, int(got));
        }
        return got;
    }

private:
    const bool m_keeping;
    KeptBlocks m_kept;
    int m_failure = 0;
};

// What the reading thread tells a visitor, recorded for the calling thread: a batch of devices,
// each call with its arguments, positions as the ends of their start tags. The texts are
// copied into one buffer: strings made in one thread and dropped in the other would cost
// each thread more than the copies.
struct VisitBatch {
    enum Kind : quint8 { DeviceBegins, Property, RepeatedKey, DeviceEnds, IgnoredElement };
    struct Text {
        int begin; // in the buffer; -1 for a null string
        int size;
    };
    struct Call {
        Kind kind;
        bool given; // hasUdi, hasKey, inDevice
        int depth;  // of an ignored element; of a property, its key's number (see KeyNumbers)
        Text name; // the UDI, the key (with its number's first call only), the element's name
        Text text; // the value, the parent element's name
        FakeMachineFile::Position at;
        FakeMachineFile::Position earlier;
    };
    QString buffer;
    std::vector<Call> calls;
    QString encoding;
    std::vector<QByteArray> bytes; // of a file read a block at a time: those read since the batch before

    VisitBatch()
    {
        buffer.reserve(32 * 1024);
        calls.reserve(4 * 1024);
    }
    Text add(const QString &text)
    {
        const Text added{text.isNull() ? -1 : buffer.size(), text.size()};
        buffer.append(text);
        return added;
    }
    QStringRef ref(Text text) const { return text.begin < 0 ? QStringRef() : QStringRef(&buffer, text.begin, text.size); }
    QString string(Text text) const { return text.begin < 0 ? QString() : copied(ref(text)); }
    // The memory it fills (room reserved and never written takes none).
    qint64 bytesHeld() const
    {
        qint64 held = qint64(buffer.size()) * qint64(sizeof(QChar)) + qint64(calls.size() * sizeof(Call));
        for (const QByteArray &block : bytes) {
            held += block.size();
        }
        return held;
    }
};

// Numbers the keys of a reading, so that a key's text is recorded once rather than with each
// property. The reader's pool gives every element of a key the same string: a key is known
// by where its text lies, with a few of them numbered, the rest recorded as text.
class KeyNumbers
{
public:
    enum { Unnumbered = -1, numbered = 64 };

    // The number of @p key; @p first says whether it was given now.
    int number(const QString &key, bool *first)
    {
        *first = false;
        auto same = [&key](const QString &known) { return known.constData() == key.constData() && known.isNull() == key.isNull(); };
        const int guess = m_last >= 0 ? m_after[m_last] : -1;
        int found = guess >= 0 && same(m_keys[guess]) ? guess : -1;
        for (int k = 0; found < 0 && k < int(m_keys.size()); ++k) {
            if (same(m_keys[k])) {
                found = k;
            }
        }
        if (found < 0) {
            if (m_keys.size() == numbered) {
                return Unnumbered;
            }
            found = int(m_keys.size());
            m_keys.push_back(key);
            m_after.push_back(-1);
            *first = true;
        }
        if (m_last >= 0) {
            m_after[m_last] = found;
        }
        m_last = found;
        return found;
    }

private:
    std::vector<QString> m_keys;
    std::vector<int> m_after; // the number that came after each the last time
    int m_last = -1;
};

class RecordingVisitor : public FakeMachineFile::Visitor
{
public:
    using Position = FakeMachineFile::Position;

    // Hands a full batch on; false when the taker has gone.
    using Give = std::function<bool(VisitBatch &&batch)>;

    RecordingVisitor(FakeMachineFile::Visitor &target, const QString &encoding, Give give, KeptBlocks *kept = nullptr)
        : m_target(target)
        , m_positioned(target.wantsPositions())
        , m_encoding(encoding)
        , m_give(std::move(give))
        , m_kept(kept)
    {
    }
    RecordingVisitor(FakeMachineFile::Visitor &target, const QString &encoding, Handover<VisitBatch> &handover, KeptBlocks *kept = nullptr)
        : RecordingVisitor(target, encoding, [&handover](VisitBatch &&batch) { return handover.give(std::move(batch)); }, kept)
    {
    }
    bool wantsPositions() const override { return m_positioned; }
    bool wantsValue(const QString &key) override { return m_target.wantsValue(key); }
    void deviceBegins(const QString &udi, bool hasUdi, Position at) override { record(VisitBatch::DeviceBegins, hasUdi, 0, udi, QString(), at); }
    void property(const QString &key, bool hasKey, const QString &value, Position at) override
    {
        bool first;
        const int number = m_keyNumbers.number(key, &first);
        const VisitBatch::Text keyText = first || number == KeyNumbers::Unnumbered ? m_batch.add(key) : VisitBatch::Text{-1, 0};
        const VisitBatch::Text valueText = value.isEmpty() ? VisitBatch::Text{0, 0} : m_batch.add(value);
        m_batch.calls.push_back({VisitBatch::Property, hasKey, number, keyText, valueText, at, Position()});
    }
    // Always right after the property of the key.
    void repeatedKey(const QString &, Position at, Position earlier) override
    {
        m_batch.calls.push_back({VisitBatch::RepeatedKey, false, 0, {-1, 0}, {-1, 0}, at, earlier});
    }
    void deviceEnds(const QString &udi) override
    {
        Q_UNUSED(udi) // the one deviceBegins() gave
        record(VisitBatch::DeviceEnds, false, 0, QString(), QString(), Position());
        if (++m_devices == devicesPerBatch) {
            handOver();
        }
    }
    void ignoredElement(const QString &name, int depth, const QString &parentName, bool inDevice, Position at) override
    {
        record(VisitBatch::IgnoredElement, inDevice, depth, name, parentName, at);
    }
    void handOver()
    {
        if (m_kept) {
            m_batch.bytes = m_kept->takeBlocks(); // let go with the batch when it is not given
        }
        // The bytes after the last call too: a piece of a file is followed by the next.
        if (!m_batch.calls.empty() || !m_batch.bytes.empty()) {
            m_batch.encoding = m_encoding; // set before the first position was given
            if (!m_give(std::move(m_batch))) {
                throw ReadingCancelled(); // the taker has gone: stop reading
            }
        }
        m_batch = VisitBatch();
        m_devices = 0;
    }

private:
    void record(VisitBatch::Kind kind, bool given, int depth, const QString &name, const QString &text, Position at,
                Position earlier = Position())
    {
        const VisitBatch::Text nameText = m_batch.add(name);
        m_batch.calls.push_back({kind, given, depth, nameText, m_batch.add(text), at, earlier});
    }

    FakeMachineFile::Visitor &m_target;
    const bool m_positioned;
    const QString &m_encoding;
    const Give m_give;
    KeptBlocks *const m_kept;
    KeyNumbers m_keyNumbers;
    VisitBatch m_batch;
    size_t m_devices = 0;
};

// Makes the recorded calls to the visitor, the positions found from the ends of the tags in
// the whole file given, or else in the bytes the batches bring.
class VisitReplay
{
public:
    VisitReplay(const QByteArray *content, FakeMachineFile::Visitor &visitor)
        : m_content(content)
        , m_visitor(visitor)
        , m_positioned(visitor.wantsPositions())
    {
    }

    void replay(const VisitBatch &batch)
    {
        if (m_encoding.isNull() && !batch.encoding.isNull()) {
            m_encoding = batch.encoding;
        }
        for (const QByteArray &block : batch.bytes) {
            if (m_dropped >= block.size()) {
                m_dropped -= block.size();
                continue;
            }
            const QByteArray rest = m_dropped > 0 ? block.mid(int(m_dropped)) : block;
            m_dropped = 0;
            if (m_tags) {
                m_tags->feed(rest);
            } else {
                m_early.push_back(rest);
            }
        }
        for (const VisitBatch::Call &call : batch.calls) {
            if (m_skipped > 0) {
                --m_skipped;
                if (call.kind == VisitBatch::Property && call.depth == int(m_numbered.size())) {
                    m_numbered.push_back(m_keys.take(batch.ref(call.name))); // the reading numbers its keys anew
                }
                continue;
            }
            switch (call.kind) {
            case VisitBatch::DeviceBegins:
                m_properties.clear();
                m_udi = batch.string(call.name);
                m_visitor.deviceBegins(m_udi, call.given, position(batch, call.at));
                break;
            case VisitBatch::Property: {
                const FakeMachineFile::Position at = position(batch, call.at);
                if (m_positioned) {
                    m_properties.push_back({call.at, at});
                }
                if (call.depth == KeyNumbers::Unnumbered) {
                    m_key = m_keys.take(batch.ref(call.name));
                } else {
                    if (call.depth == int(m_numbered.size())) {
                        m_numbered.push_back(m_keys.take(batch.ref(call.name)));
                    }
                    m_key = m_numbered[size_t(call.depth)];
                }
                m_visitor.property(m_key, call.given, call.text.size == 0 ? empty() : batch.string(call.text), at);
                break;
            }
            case VisitBatch::RepeatedKey:
                m_visitor.repeatedKey(m_key, given(call.at), given(call.earlier));
                break;
            case VisitBatch::DeviceEnds:
                m_visitor.deviceEnds(m_udi);
                break;
            case VisitBatch::IgnoredElement:
                m_visitor.ignoredElement(batch.string(call.name), call.depth, batch.string(call.text), call.given,
                                         position(batch, call.at));
                break;
            }
        }
    }

    // For a file read in pieces: the characters before the next piece's start, once every
    // byte before it was given.
    qint64 charactersSoFar()
    {
        return m_positioned ? tags().scanAll() : 0;
    }
    // The next piece's positions count from @p shift characters before the file's start.
    void shiftPositions(qint64 shift) { m_shift = shift; }
    // The batches that follow come from another reading, which numbers its keys anew.
    void newReading() { m_numbered.clear(); }
    // A piece read again: its first @p calls calls and @p bytes bytes were replayed already.
    void passOver(size_t calls, qint64 bytes)
    {
        newReading();
        m_skipped = calls;
        m_dropped = bytes;
    }

private:
    static const QString &empty()
    {
        static const QString none(QLatin1String("")); // an empty value is an empty string, not a null one
        return none;
    }
    TagPositions &tags()
    {
        if (!m_tags) {
            m_tags.reset(m_content ? new TagPositions(*m_content, m_encoding) : new TagPositions(std::move(m_early), m_encoding));
        }
        return *m_tags;
    }
    FakeMachineFile::Position position(const VisitBatch &, FakeMachineFile::Position tagEnd)
    {
        if (!m_positioned) {
            return tagEnd;
        }
        return tags().startOfTagEndingAt(TagEnd::decode(tagEnd) + m_shift);
    }
    // The position found for a property of the current device (the reader moves on only).
    FakeMachineFile::Position given(FakeMachineFile::Position tagEnd) const
    {
        for (auto it = m_properties.crbegin(); it != m_properties.crend(); ++it) {
            if (it->tagEnd.line == tagEnd.line && it->tagEnd.column == tagEnd.column) {
                return it->at;
            }
        }
        return tagEnd; // no positions wanted
    }

    struct Given {
        FakeMachineFile::Position tagEnd;
        FakeMachineFile::Position at;
    };
    const QByteArray *const m_content;
    FakeMachineFile::Visitor &m_visitor;
    const bool m_positioned;
    QScopedPointer<TagPositions> m_tags;
    std::deque<QByteArray> m_early; // the bytes that came before the first position was asked
    std::vector<Given> m_properties;
    KeyPool m_keys;
    std::vector<QString> m_numbered; // the keys by their numbers
    QString m_udi; // of the device being read
    QString m_key; // of the property reported last
    QString m_encoding; // declared, as the first batch says
    qint64 m_shift = 0;
    size_t m_skipped = 0;
    qint64 m_dropped = 0;
};
}

bool FakeMachineFile::read(const QByteArray &content, Visitor &visitor, Refusal *refusal, Reading reading)
{
    if (!readsInSecondThread(reading, content.size())) {
        return read(content, visitor, refusal);
    }
    Source source;
    source.content = &content;
    source.tagEndsOnly = visitor.wantsPositions();
    // The reader tokenises there, recording; the visitor is told here, while it reads on.
    VisitReplay replay(&content, visitor);
    bool started = false;
    const bool accepted = readInSecondThread<VisitBatch>(
        [&](Handover<VisitBatch> &handover) {
            RecordingVisitor recording(visitor, source.encoding, handover);
            const bool ok = read(source, recording, nullptr, nullptr);
            recording.handOver();
            return ok;
        },
        [&replay](const VisitBatch &batch) { replay.replay(batch); }, &started);
    if (!started) {
        return read(content, visitor, refusal);
    }
    if (accepted || !refusal) {
        return accepted;
    }
    Source whole;
    whole.content = &content;
    Visitor nobody;
    return read(whole, nobody, nullptr, refusal);
}

FakeMachineFile::LoadFailure FakeMachineFile::readFile(const QString &path, Visitor &visitor, bool *sound, Refusal *refusal,
                                                       QString *error, Reading reading)
{
    *sound = false;
    OpenedFile opened;
    const LoadFailure failure = opened.open(path, error);
    if (failure != Loaded) {
        return failure;
    }
    const int fd = opened.fd;
    const qint64 size = opened.size;
    auto readWholeFile = [&]() {
        QByteArray content;
        const LoadFailure loaded = readWhole(fd, size, &content, error);
        if (loaded == Loaded) {
            *sound = read(content, visitor, refusal, reading);
        }
        return loaded;
    };
    if (!readsInSecondThread(reading, size)) {
        return readWholeFile();
    }
    KeptBlocksFile file(visitor.wantsPositions());
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        return readWholeFile();
    }

    Source source;
    source.device = &file;
    source.tagEndsOnly = visitor.wantsPositions();
    Refusal blockRefusal; // as a block at a time words it
    bool started = false;
    bool accepted = false;
    int readFailure = 0;
    const PiecePlan plan = planPieces(fd, size, size <= maximumFileSize ? piecesFor(reading, size) : 1);
    if (plan.starts.size() > 1) {
        // A reading in pieces for a test holds little ahead, so that its pieces wait for their turns.
        const qint64 readAhead = reading == Reading::InPieces ? qint64(64) << 10 : qint64(256) << 20;
        accepted = readPieces(fd, plan.starts, plan.rootName, visitor, source, &blockRefusal, &readFailure, &started, readAhead);
    }
    if (!started) {
        VisitReplay replay(nullptr, visitor);
        accepted = readInSecondThread<VisitBatch>(
            [&](Handover<VisitBatch> &handover) {
                RecordingVisitor recording(visitor, source.encoding, handover, file.kept());
                const bool ok = read(source, recording, nullptr, &blockRefusal);
                recording.handOver();
                return ok;
            },
            [&replay](const VisitBatch &batch) { replay.replay(batch); }, &started);
        readFailure = file.failure();
    }
    if (!started) {
        return readWholeFile(); // nothing read yet
    }
    auto fail = [error](LoadFailure failure, const QString &why) {
        if (error) {
            *error = why;
        }
        return failure;
    };
    if (readFailure != 0) {
        return fail(CannotOpen, QString::fromLocal8Bit(std::strerror(readFailure)));
    }
    if (source.tooLarge) {
        return fail(TooLarge, tooLargeReason());
    }
    if (accepted || (!refusal && !source.needsContent)) {
        *sound = accepted;
        return Loaded;
    }
    // Entities declared (counting what their references add needs the whole text), or a refusal
    // to word as the reading of the whole text words it.
    QByteArray content;
    ::lseek(fd, 0, SEEK_SET);
    const LoadFailure loaded = readWhole(fd, size, &content, error);
    if (loaded != Loaded) {
        return loaded;
    }
    if (source.needsContent) {
        *sound = read(content, visitor, refusal, reading);
        return Loaded;
    }
    Source whole;
    whole.content = &content;
    Visitor nobody;
    if (read(whole, nobody, nullptr, refusal)) {
        *refusal = blockRefusal; // changed meanwhile
    }
    return Loaded;
}

FakeMachineFile::LoadFailure FakeMachineFile::streamProperties(const QString &path, const PropertiesVisitor &visit, bool *sound,
                                                               QString *error, Reading reading)
{
    *sound = false;
    int fd = -1;
    qint64 size = 0;
    const LoadFailure opened = openRegularFile(path, &fd, &size, error);
    if (opened != Loaded) {
        return opened;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error) {
            *error = file.errorString();
        }
        return CannotOpen;
    }

    const bool threaded = readsInSecondThread(reading, size);

    Visitor nobody;
    Source source;
    source.device = &file;
    bool accepted = false;
    BuildingSink building(visit);
    // The reader works in its own thread on plain data only; the devices are made here, where
    // their objects belong, while it reads on.
    bool started = false;
    const int pieces = threaded && size <= maximumFileSize ? piecesFor(reading, size) : 1;
    const PiecePlan plan = planPieces(fd, size, pieces);
    if (plan.starts.size() > 1) {
        accepted = readPieces(fd, plan.starts, plan.rootName, visit, source, &started);
    }
    if (threaded && !started) {
        accepted = readInSecondThread<ReadBatch>(
            [&](Handover<ReadBatch> &handover) {
                RecordingSink recording(handover);
                const bool ok = read(source, nobody, &recording, nullptr);
                recording.handOver();
                return ok;
            },
            [&building](const ReadBatch &batch) { batch.replay(&building); }, &started);
    }
    if (!started) {
        accepted = read(source, nobody, &building, nullptr);
    }
    if (source.tooLarge) {
        if (error) {
            *error = tooLargeReason();
        }
        return TooLarge;
    }
    if (source.needsContent) {
        // Entities declared: counting what their references add needs the whole text.
        file.close();
        QByteArray content;
        const LoadFailure loaded = load(path, &content, error);
        if (loaded != Loaded) {
            return loaded;
        }
        *sound = readProperties(content, visit);
        return Loaded;
    }
    *sound = accepted;
    return Loaded;
}

// Piece @p k of a file cut at @p starts as read() takes it: between a start tag of the document
// element's name (the first piece has its own) and the matching end tag (the last has its own),
// or from its start to the end of the file for a piece read again as the rest. Its bytes are
// kept for the positions when @p positioned.
struct FakeMachineFile::PieceSource {
    PieceSource(int fd, const std::vector<qint64> &starts, size_t k, const QByteArray &rootName, bool positioned, bool rest = false)
        : device(fd, starts[k], rest || k + 1 == starts.size() ? -1 : starts[k + 1], k == 0 ? QByteArray() : '<' + rootName + '>',
                 rest || k + 1 == starts.size() ? QByteArray() : "</" + rootName + '>', positioned)
    {
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        source.device = &device;
        source.deviceOffset = device.fileOffset();
        source.tagEndsOnly = positioned;
    }
    FilePiece device;
    Source source;
};

bool FakeMachineFile::readPieces(int fd, const std::vector<qint64> &starts, const QByteArray &rootName, const PropertiesVisitor &visit,
                                 Source &state, bool *started)
{
    struct Piece {
        Piece(int fd, const std::vector<qint64> &starts, size_t k, const QByteArray &rootName)
            : in(fd, starts, k, rootName, false)
        {
        }
        PieceSource in;
        bool accepted = false; // written before the piece's end is handed over
        // Here: the devices built from its batches, not yet handed on; whether it has ended.
        std::deque<std::pair<QString, FakeDeviceProperties>> built;
        bool ended = false;
    };
    std::vector<std::unique_ptr<Piece>> pieces;
    for (size_t k = 0; k < starts.size(); ++k) {
        pieces.emplace_back(new Piece(fd, starts, k, rootName));
    }
    // The batches of every piece as they come, and the end of each, after its batches.
    struct Handed {
        size_t piece = 0;
        bool end = false;
        std::exception_ptr failure;
        ReadBatch batch;
    };
    Handover<Handed> handover;
    // A thread whose batches are not wanted stops at its next.
    PieceThreads threads([&handover] { handover.cancel(); });
    *started = threads.start(pieces.size(), [&pieces, &handover](size_t k) {
        Piece *piece = pieces[k].get();
        Handed end;
        end.piece = k;
        end.end = true;
        try {
            Visitor nobody;
            RecordingSink recording([k, &handover](ReadBatch &&batch) {
                Handed handed;
                handed.piece = k;
                handed.batch = std::move(batch);
                return handover.give(std::move(handed));
            });
            piece->accepted = read(piece->in.source, nobody, &recording, nullptr);
            recording.handOver();
        } catch (...) {
            end.failure = std::current_exception();
        }
        handover.give(std::move(end));
    });
    if (!*started) {
        return false; // nothing handed on yet
    }

    // The devices are built from every piece's batches as they come, one builder for all, and
    // handed on in the file's order: built, they take what they will hold once loaded, where
    // the batches waiting for their turn would take more.
    FakeDeviceProperties::Builder builder;
    class Collecting : public PropertySink
    {
    public:
        explicit Collecting(FakeDeviceProperties::Builder &builder)
            : m_builder(builder)
        {
        }
        void beginValue(QStringRef key) override { m_builder.beginValue(key); }
        void append(QStringRef text) override { m_builder.append(text); }
        void endValue() override { m_builder.endValue(); }
        void deviceEnds(const QString &udi) override
        {
            if (!m_builder.isEmpty()) {
                into->emplace_back(udi, m_builder.take(udi));
            }
        }
        std::deque<std::pair<QString, FakeDeviceProperties>> *into = nullptr;

    private:
        FakeDeviceProperties::Builder &m_builder;
    } collecting(builder);

    size_t current = 0;
    size_t handedOn = 0; // of the current piece
    Handed handed;
    while (current < pieces.size()) {
        Piece &now = *pieces[current];
        while (!now.built.empty()) {
            visit(now.built.front().first, std::move(now.built.front().second));
            now.built.pop_front();
            ++handedOn;
        }
        if (now.ended) {
            if (now.in.source.tooLarge) {
                state.tooLarge = true;
                return false;
            }
            if (!now.accepted) {
                break;
            }
            ++current;
            handedOn = 0;
            continue;
        }
        if (!handover.take(&handed)) {
            break; // not reached: each piece hands its end over
        }
        Piece &from = *pieces[handed.piece];
        if (handed.end) {
            if (handed.failure) {
                std::rethrow_exception(handed.failure);
            }
            from.ended = true;
        } else {
            collecting.into = &from.built;
            handed.batch.replay(&collecting);
        }
    }
    if (current == pieces.size()) {
        return true;
    }

    // Refused, within the piece or where the next was to begin: the piece stands where the
    // whole reading would stand, so read on from it to the end as one.
    handover.cancel();
    PieceSource rest(fd, starts, current, rootName, false, true);
    BuildingSink building(visit);
    PassingSink passing(building, handedOn);
    Visitor nobody;
    const bool accepted = read(rest.source, nobody, &passing, nullptr);
    state.tooLarge = rest.source.tooLarge;
    return accepted;
}

bool FakeMachineFile::readPieces(int fd, const std::vector<qint64> &starts, const QByteArray &rootName, Visitor &visitor, Source &state,
                                 Refusal *refusal, int *failure, bool *started, qint64 readAhead)
{
    const qint64 startTagCharacters = QString::fromUtf8('<' + rootName + '>').size();
    const bool positioned = visitor.wantsPositions();
    struct Piece {
        Piece(int fd, const std::vector<qint64> &starts, size_t k, const QByteArray &rootName, bool positioned)
            : in(fd, starts, k, rootName, positioned)
        {
        }
        PieceSource in;
        Handover<VisitBatch> handover;
        bool accepted = false; // written before the reading's end is handed over
    };
    std::vector<std::unique_ptr<Piece>> pieces;
    for (size_t k = 0; k < starts.size(); ++k) {
        pieces.emplace_back(new Piece(fd, starts, k, rootName, positioned));
    }
    // What the pieces after the one in turn record waits here, in memory, for its turn.
    ReadAhead ahead(readAhead);
    PieceThreads threads([&pieces, &ahead] {
        ahead.cancel();
        for (const auto &piece : pieces) {
            piece->handover.cancel();
        }
    });
    *started = threads.start(pieces.size(), [&pieces, &visitor, &ahead](size_t k) {
        Piece *piece = pieces[k].get();
        try {
            RecordingVisitor recording(
                visitor, piece->in.source.encoding,
                [piece, k, &ahead](VisitBatch &&batch) { return ahead.reserve(k, batch.bytesHeld()) && piece->handover.give(std::move(batch)); },
                piece->in.device.kept());
            piece->accepted = read(piece->in.source, recording, nullptr, nullptr);
            recording.handOver();
            piece->handover.finish();
        } catch (...) {
            piece->handover.finish(std::current_exception());
        }
    });
    if (!*started) {
        return false; // nothing handed on yet
    }

    // Positions are found in the bytes of the pieces in turn, each piece's counted from its
    // start, which its start tag stands before.
    VisitReplay replay(nullptr, visitor);
    for (size_t k = 0; k < pieces.size(); ++k) {
        Piece &piece = *pieces[k];
        if (k > 0) {
            replay.shiftPositions(replay.charactersSoFar() - startTagCharacters);
            replay.newReading();
            ahead.nextTurn(k);
        }
        size_t calls = 0;
        qint64 bytes = 0;
        VisitBatch batch;
        while (piece.handover.take(&batch)) {
            ahead.release(batch.bytesHeld());
            replay.replay(batch);
            calls += batch.calls.size();
            for (const QByteArray &block : batch.bytes) {
                bytes += block.size();
            }
        }
        if (piece.in.device.failure() != 0) {
            *failure = piece.in.device.failure();
            return false;
        }
        if (piece.in.source.tooLarge) {
            state.tooLarge = true;
            return false;
        }
        if (piece.accepted) {
            continue;
        }
        // As for devices: read on from the refused piece's start to the end as one, in this
        // thread, past what it handed over.
        for (size_t later = k + 1; later < pieces.size(); ++later) {
            pieces[later]->handover.cancel();
        }
        PieceSource rest(fd, starts, k, rootName, positioned, true);
        replay.passOver(calls, bytes);
        RecordingVisitor recording(visitor, rest.source.encoding,
                                   [&replay](VisitBatch &&read) {
                                       replay.replay(read);
                                       return true;
                                   },
                                   rest.device.kept());
        const bool accepted = read(rest.source, recording, nullptr, refusal);
        recording.handOver();
        if (k > 0) {
            refusal->line = refusal->column = 0; // counted from the piece's start, not the file's
        }
        *failure = rest.device.failure();
        state.tooLarge = rest.source.tooLarge;
        return accepted;
    }
    return true;
}

bool FakeMachineFile::read(Source &source, Visitor &visitor, PropertySink *sink, Refusal *refusal)
{
    static const QByteArray noContent;
    const QByteArray &content = source.content ? *source.content : noContent;
    Q_ASSERT(source.content || !visitor.wantsPositions() || source.tagEndsOnly);
    // Given the bytes, the stream reader decodes the whole file into one string before its
    // first token; through a device it decodes a block at a time, which is faster by a fifth
    // and holds no second copy of the file. Read whole only to word a refusal.
    QBuffer blocks;
    QIODevice *device = source.device;
    if (!device && (sink || !refusal)) {
        blocks.setData(content);
        blocks.open(QIODevice::ReadOnly);
        device = &blocks;
    }
    const QScopedPointer<QXmlStreamReader> readerOfBlocks(device ? new QXmlStreamReader(device) : new QXmlStreamReader(content));
    QXmlStreamReader &reader = *readerOfBlocks;
    reader.setNamespaceProcessing(false);
    auto refuse = [&reader, refusal](const QString &reason) {
        if (refusal) {
            *refusal = {reason, reader.lineNumber(), reader.columnNumber()};
        }
        return false;
    };

    // Levels counted from the document element (1); devices stand at 2, their properties at 3.
    enum : int { DeviceLevel = 2, PropertyLevel = 3 };
    int depth = 0;
    bool expansionChecked = false;
    bool inDevice = false;
    bool inProperty = false;
    QString udi;
    QString key;
    QString value;
    KeyPool keys;
    // For a compact reader, the properties go straight to the sink, and the visitor
    // hears of the elements only.

    GivenKeys givenKeys;
    // Only for a visitor that wants them: where each element begins, and the names of the open
    // elements by their depth (the few names a file uses made once, those of the elements read
    // known).
    const bool positioned = visitor.wantsPositions();
    QScopedPointer<TagPositions> tags;
    std::vector<QString> open(positioned ? maximumDepth + 1 : 0);
    static const QString deviceName = QStringLiteral("device");
    static const QString propertyName = QStringLiteral("property");
    QVector<QString> names;
    auto pooledName = [&names](QStringRef name) {
        for (const QString &known : qAsConst(names)) {
            if (known == name) {
                return known;
            }
        }
        const QString made = name.toString();
        if (names.size() < 16) {
            names.append(made);
        }
        return made;
    };
    Position propertyAt;
    bool keyGiven = false;
    int keyInPool = -1;
    bool valueWanted = true;
    // The visitor's answer for each key of the pool, once asked.
    enum : signed char { NotAsked = -1 };
    signed char wanted[GivenKeys::pooled];
    std::fill(std::begin(wanted), std::end(wanted), NotAsked);
    auto startOfTag = [&]() {
        if (!positioned) {
            return Position();
        }
        if (source.tagEndsOnly) {
            if (source.encoding.isNull()) {
                source.encoding = reader.documentEncoding().toString() + QLatin1String(""); // known, even when empty
            }
            return TagEnd::encode(reader.characterOffset());
        }
        if (!tags) {
            tags.reset(new TagPositions(content, reader.documentEncoding().toString()));
        }
        return tags->startOfTagEndingAt(reader.characterOffset());
    };

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            if (expansionChecked) {
                break;
            }
            // Before any reference is expanded, from the declarations alone: the stream reader
            // builds a whole run of text before it returns it.
            expansionChecked = true;
            {
                Declarations declarations;
                const QXmlStreamEntityDeclarations entities = reader.entityDeclarations();
                for (const QXmlStreamEntityDeclaration &entity : entities) {
                    if (entity.systemId().isEmpty() && entity.publicId().isEmpty()) {
                        declarations.insert(entity.name().toString(), entity.value().toString());
                    }
                }
                if (!declarations.isEmpty() && !source.content) {
                    source.needsContent = true;
                    return false;
                }
                if (!declarations.isEmpty()) {
                    // References anywhere after the declarations count, in comments too (an
                    // overestimate only).
                    const QString text = decode(content, reader.documentEncoding().toString());
                    ExpansionCounter counter(declarations, entityAllowance);
                    if (counter.referencedLength(QStringView(text).mid(int(reader.characterOffset()))) > entityAllowance) {
                        return refuse(QStringLiteral("entity references add more than %1 characters to the text").arg(entityAllowance));
                    }
                }
            }
            break;
        case QXmlStreamReader::StartElement: {
            if (++depth > maximumDepth) {
                return refuse(QStringLiteral("elements nested deeper than %1 levels").arg(maximumDepth));
            }
            if (inProperty) {
                break; // part of the value's text
            }
            const QStringRef name = reader.qualifiedName();
            if (depth == DeviceLevel && name == QLatin1String("device")) {
                inDevice = true;
                const QXmlStreamAttributes attributes = reader.attributes();
                const QStringRef attribute = attributes.value(QLatin1String("udi"));
                udi = attribute.isNull() ? QString() : copied(attribute);
                visitor.deviceBegins(udi, !attribute.isNull(), startOfTag()); // an attribute given empty is not null
                if (positioned) {
                    open[depth] = deviceName;
                }
            } else if (depth == PropertyLevel && inDevice && name == QLatin1String("property")) {
                inProperty = true;
                const QXmlStreamAttributes attributes = reader.attributes();
                if (sink) {
                    sink->beginValue(attributes.value(QLatin1String("key")));
                } else {
                    const QStringRef keyAttribute = attributes.value(QLatin1String("key"));
                    key = keys.take(keyAttribute);
                    keyInPool = keys.lastPlace();
                    value = QString(QLatin1String("")); // an empty value is an empty string, not a null one
                    if (keyInPool < 0) {
                        valueWanted = visitor.wantsValue(key);
                    } else {
                        if (wanted[keyInPool] == NotAsked) {
                            wanted[keyInPool] = visitor.wantsValue(key);
                        }
                        valueWanted = wanted[keyInPool];
                    }
                    keyGiven = !keyAttribute.isNull();
                    propertyAt = startOfTag();
                }
                if (positioned) {
                    open[depth] = propertyName;
                }
            } else {
                // The element at the level above is open: not inside a property, and no deeper.
                visitor.ignoredElement(name.toString(), depth, positioned && depth > 1 ? open[depth - 1] : QString(), inDevice,
                                       startOfTag());
                if (positioned) {
                    open[depth] = pooledName(name);
                }
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Text, CDATA and white space alike, at any depth inside the property.
            if (inProperty && sink) {
                sink->append(reader.text());
            } else if (inProperty && valueWanted) {
                if (value.isEmpty()) {
                    value = copied(reader.text());
                } else {
                    value.append(reader.text());
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == PropertyLevel && inProperty && sink) {
                inProperty = false;
                sink->endValue();
            } else if (depth == PropertyLevel && inProperty) {
                inProperty = false;
                visitor.property(key, keyGiven, value, propertyAt);
                Position earlier;
                if (givenKeys.give(key, keyInPool, propertyAt, &earlier)) {
                    visitor.repeatedKey(key, propertyAt, earlier);
                }
            } else if (depth == DeviceLevel && inDevice) {
                inDevice = false;
                if (sink) {
                    sink->deviceEnds(udi);
                }
                if (source.device && source.deviceOffset + source.device->pos() > maximumFileSize) {
                    source.tooLarge = true;
                    return refuse(tooLargeReason());
                }
                visitor.deviceEnds(udi);
                givenKeys.clear();
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        QString reason = reader.errorString();
        const bool badEncoding = reason == QCoreApplication::translate("QXmlStream", "Encountered incorrectly encoded content.");
        if (reason.endsWith(QLatin1Char('.'))) {
            reason.chop(1);
        }
        if (badEncoding && refusal && source.content) {
            // The reader decodes ahead of what it has parsed, and says where it was, not
            // where the byte is.
            refuse(reason);
            locateEncodingError(content, reader.documentEncoding().toString(), &refusal->line, &refusal->column);
            return false;
        }
        return refuse(reason);
    }
    return true;
}
