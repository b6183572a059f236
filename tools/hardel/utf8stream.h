#ifndef HARDEL_TOOLS_UTF8STREAM_H
#define HARDEL_TOOLS_UTF8STREAM_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QIODevice;
class QTextStream;

namespace Hardel
{
namespace Tools
{
/// Bytes appended through a pointer: output is made a few bytes at a time, where a
/// QByteArray's own append costs more than the copy.
struct Utf8Bytes {
    Utf8Bytes() = default;
    Q_DISABLE_COPY(Utf8Bytes)

    QByteArray data;
    int size = 0;

    /// Room for @p n more bytes at data() + size; size is the caller's to advance.
    char *room(int n)
    {
        if (Q_UNLIKELY(size + n > data.size())) {
            grow(n);
        }
        return m_begin + size;
    }
    void append(const char *bytes, int n);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }

private:
    void grow(int n);
    char *m_begin = nullptr; // data's, held since it is never shared
};

/**
 * Output made as UTF-8 and written to a text stream in large pieces, straight to its device when
 * the stream would write UTF-8 there anyway: the stream's own conversion copies every character
 * into its buffer first, which costs more than making a listing's text. A stream that writes no
 * UTF-8 to a device is given the text as text. What is held is written when this goes.
 */
class Utf8Stream
{
public:
    explicit Utf8Stream(QTextStream &out);
    ~Utf8Stream();

    /// Whether bytes go to the device as they are (the stream writes UTF-8 to a device, without
    /// a byte-order mark).
    bool isDirect() const { return m_device; }
    /// The bytes held, to append to.
    Utf8Bytes &block() { return m_block; }
    /// Where a piece of output may end: writes what is held once it is large.
    void pieceDone()
    {
        if (m_block.size >= pieceSize) {
            flush();
        }
    }
    /// @p text as the stream's codec writes it, for text that may hold half a surrogate pair.
    static QByteArray encoded(const QString &text);

private:
    void flush();

    static constexpr int pieceSize = 1 << 16;
    QTextStream &m_out;
    QIODevice *m_device;
    Utf8Bytes m_block;
};
}
}

#endif
