#include "utf8stream.h"

#include <QtCore/QFileDevice>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>

#include <cstring>

using namespace Hardel::Tools;

void Utf8Bytes::grow(int n)
{
    data.resize(qMax(2 * data.size(), size + n + 4096));
    m_begin = data.data();
}

void Utf8Bytes::append(const char *bytes, int n)
{
    if (n == 0) {
        return; // no room to be had yet, and memcpy takes no null pointer even for nothing
    }
    std::memcpy(room(n), bytes, size_t(n));
    size += n;
}

Utf8Stream::Utf8Stream(QTextStream &out)
    : m_out(out)
{
    const QTextCodec *codec = out.codec();
    const bool utf8 = codec && codec->mibEnum() == 106 && !out.generateByteOrderMark();
    m_device = utf8 ? out.device() : nullptr;
}

Utf8Stream::~Utf8Stream()
{
    flush();
}

QByteArray Utf8Stream::encoded(const QString &text)
{
    static QTextCodec *const codec = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text.constData(), text.size(), &state);
}

void Utf8Stream::flush()
{
    if (m_block.size == 0) {
        return;
    }
    if (!m_device) {
        m_out << QString::fromUtf8(m_block.data.constData(), m_block.size);
    } else {
        m_out.flush();
        m_device->write(m_block.data.constData(), m_block.size);
        // As the stream does: a file device keeps what it is given until flushed.
        if (auto *file = qobject_cast<QFileDevice *>(m_device)) {
            file->flush();
        }
    }
    m_block.size = 0;
}
