#include "utf8stream.h"

#include <QtCore/QByteArray>
#include <QtCore/QFileDevice>
#include <QtCore/QString>
#include <QtCore/QTextCodec>
#include <QtCore/QTextStream>

using namespace Hardel::Tools;

Utf8Stream::Utf8Stream(QTextStream &out)
    : m_out(out)
{
    const QTextCodec *codec = out.codec();
    const bool utf8 = codec && codec->mibEnum() == 106 && !out.generateByteOrderMark();
    m_device = utf8 ? out.device() : nullptr;
}

void Utf8Stream::write(const char *bytes, int size)
{
    if (size == 0) {
        return;
    }
    if (!m_device) {
        m_out << QString::fromUtf8(bytes, size);
        return;
    }
    m_out.flush();
    m_device->write(bytes, size);
    // As the stream does: a file device keeps what it is given until flushed.
    if (auto *file = qobject_cast<QFileDevice *>(m_device)) {
        file->flush();
    }
}

void Utf8Stream::write(QStringView text)
{
    if (!m_device) {
        m_out << text;
        return;
    }
    static QTextCodec *const codec = QTextCodec::codecForMib(106);
    const QByteArray bytes = codec->fromUnicode(text.data(), int(text.size()), &m_state);
    write(bytes.constData(), bytes.size());
}
