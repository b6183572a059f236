#include "jsonwriter.h"

#include "valueformat.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>

#include <cmath>

using namespace Hardel::Tools;

namespace
{
const int deepestIndent = 64;
const int flushSize = 1 << 16;
}

JsonWriter::JsonWriter(QTextStream &out)
    : m_out(out)
{
}

JsonWriter::~JsonWriter()
{
    m_buffer += QLatin1Char('\n');
    flush();
}

void JsonWriter::flush()
{
    m_out << m_buffer;
    m_buffer.resize(0);
}

void JsonWriter::indent(int level)
{
    static const QString spaces(4 * deepestIndent, QLatin1Char(' '));
    m_buffer += spaces.leftRef(4 * qMin(level, deepestIndent));
}

void JsonWriter::beginItem()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.isEmpty()) {
        return;
    }
    // Each item starts here: the text so far goes out in large pieces, not a stream call per token.
    if (m_buffer.size() >= flushSize) {
        flush();
    }
    Level &level = m_levels.last();
    m_buffer += QLatin1String(level.empty ? "\n" : ",\n");
    level.empty = false;
    indent(m_levels.size());
}

void JsonWriter::begin(bool object)
{
    beginItem();
    m_buffer += QLatin1Char(object ? '{' : '[');
    m_levels.append({object, true});
}

void JsonWriter::end()
{
    const Level level = m_levels.takeLast();
    if (!level.empty) {
        m_buffer += QLatin1Char('\n');
        indent(m_levels.size());
    }
    m_buffer += QLatin1Char(level.object ? '}' : ']');
}

void JsonWriter::beginObject()
{
    begin(true);
}

void JsonWriter::endObject()
{
    end();
}

void JsonWriter::beginArray()
{
    begin(false);
}

void JsonWriter::endArray()
{
    end();
}

void JsonWriter::writeString(const QString &text)
{
    if (ValueFormat::quotesOnly(text)) {
        m_buffer += QLatin1Char('"');
        m_buffer += text;
        m_buffer += QLatin1Char('"');
    } else {
        m_buffer += ValueFormat::quoted(text);
    }
}

void JsonWriter::key(const QString &name)
{
    beginItem();
    writeString(name);
    m_buffer += QLatin1String(": ");
    m_afterKey = true;
}

void JsonWriter::value(const QString &text)
{
    beginItem();
    writeString(text);
}

void JsonWriter::strings(const QStringList &texts)
{
    beginArray();
    for (const QString &text : texts) {
        value(text);
    }
    endArray();
}

void JsonWriter::value(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Array: {
        beginArray();
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            this->value(item);
        }
        endArray();
        return;
    }
    case QJsonValue::Object: {
        beginObject();
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            key(it.key());
            this->value(it.value());
        }
        endObject();
        return;
    }
    default:
        break;
    }
    beginItem();
    switch (value.type()) {
    case QJsonValue::Bool:
        m_buffer += QLatin1String(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            m_buffer += QLatin1String("null");
        } else if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            m_buffer += QString::number(qint64(d));
        } else {
            m_buffer += QString::number(d, 'g', 17);
        }
        break;
    }
    case QJsonValue::String:
        writeString(value.toString());
        break;
    default:
        m_buffer += QLatin1String("null");
        break;
    }
}
