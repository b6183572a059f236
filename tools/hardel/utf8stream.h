#ifndef HARDEL_TOOLS_UTF8STREAM_H
#define HARDEL_TOOLS_UTF8STREAM_H

#include <QtCore/QStringView>
#include <QtCore/QTextCodec>

class QIODevice;
class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * Writes large pieces of output to a text stream, as UTF-8 straight to its device when the
 * stream would write UTF-8 there anyway: the stream's own conversion copies every character
 * into its buffer first, which costs more than making a listing's text.
 */
class Utf8Stream
{
public:
    explicit Utf8Stream(QTextStream &out);

    /// Whether bytes go to the device as they are (the stream writes UTF-8 to a device, without
    /// a byte-order mark).
    bool isDirect() const { return m_device; }
    /// @p size bytes of UTF-8, after whatever the stream holds.
    void write(const char *bytes, int size);
    /// @p text, as the stream would write it.
    void write(QStringView text);

private:
    QTextStream &m_out;
    QIODevice *m_device;
    // Across writes, as the stream keeps it: a surrogate pair cut by two writes stays one character.
    QTextCodec::ConverterState m_state{QTextCodec::IgnoreHeader};
};
}
}

#endif
