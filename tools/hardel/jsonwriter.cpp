#include "jsonwriter.h"

#include "valueformat.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>

#include <algorithm>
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
    put(QLatin1Char('\n'));
    flush();
}

void JsonWriter::flush()
{
    m_out.write(QStringView(m_buffer.constData(), m_used));
    m_used = 0;
}

// The text goes into room made beforehand, the size kept apart: appending to a QString checks
// its room and calls out for every piece, and a device's JSON is made of some fifty pieces.
QChar *JsonWriter::room(int size)
{
    if (m_buffer.size() - m_used < size) {
        m_buffer.resize(m_used + qMax(size, 2 * flushSize));
    }
    QChar *at = m_buffer.data() + m_used;
    m_used += size;
    return at;
}

void JsonWriter::put(QStringView text)
{
    std::copy(text.begin(), text.end(), room(int(text.size())));
}

void JsonWriter::put(QLatin1String text)
{
    QChar *at = room(text.size());
    for (const char c : text) {
        *at++ = QLatin1Char(c);
    }
}

void JsonWriter::put(QLatin1Char c)
{
    *room(1) = c;
}

void JsonWriter::newLine(int level, bool comma)
{
    // A comma, the line feed and the indentation of any level, cut from one text.
    static const QString breaks = QLatin1String(",\n") + QString(4 * deepestIndent, QLatin1Char(' '));
    put(QStringView(breaks).mid(comma ? 0 : 1, (comma ? 2 : 1) + 4 * qMin(level, deepestIndent)));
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
    if (m_used >= flushSize) {
        flush();
    }
    Level &level = m_levels.last();
    newLine(m_levels.size(), !level.empty);
    level.empty = false;
}

void JsonWriter::begin(bool object)
{
    beginItem();
    put(QLatin1Char(object ? '{' : '['));
    m_levels.append({object, true});
}

void JsonWriter::end()
{
    const Level level = m_levels.takeLast();
    if (!level.empty) {
        newLine(m_levels.size(), false);
    }
    put(QLatin1Char(level.object ? '}' : ']'));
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
        QChar *at = room(text.size() + 2);
        *at++ = QLatin1Char('"');
        at = std::copy(text.cbegin(), text.cend(), at);
        *at = QLatin1Char('"');
    } else {
        put(ValueFormat::quoted(text));
    }
}

void JsonWriter::key(const QString &name)
{
    beginItem();
    writeString(name);
    put(QLatin1String(": "));
    m_afterKey = true;
}

void JsonWriter::plainKey(QLatin1String name)
{
    // A key of an object, as beginItem() would start it: the comma, the line, the indentation,
    // the key and what follows it written into one room.
    const bool inObject = !m_afterKey && !m_levels.isEmpty();
    if (inObject && m_used >= flushSize) {
        flush();
    }
    int indent = 0;
    bool comma = false;
    if (inObject) {
        Level &level = m_levels.last();
        comma = !level.empty;
        level.empty = false;
        indent = 4 * qMin(m_levels.size(), deepestIndent);
    } else {
        beginItem();
    }
    const int lineSize = inObject ? (comma ? 2 : 1) + indent : 0;
    QChar *at = room(lineSize + name.size() + 4);
    if (inObject) {
        if (comma) {
            *at++ = QLatin1Char(',');
        }
        *at++ = QLatin1Char('\n');
        at = std::fill_n(at, indent, QLatin1Char(' '));
    }
    *at++ = QLatin1Char('"');
    for (const char c : name) {
        *at++ = QLatin1Char(c);
    }
    *at++ = QLatin1Char('"');
    *at++ = QLatin1Char(':');
    *at = QLatin1Char(' ');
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
        put(QLatin1String(value.toBool() ? "true" : "false"));
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            put(QLatin1String("null"));
        } else if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            put(QString::number(qint64(d)));
        } else {
            put(QString::number(d, 'g', 17));
        }
        break;
    }
    case QJsonValue::String:
        writeString(value.toString());
        break;
    default:
        put(QLatin1String("null"));
        break;
    }
}
