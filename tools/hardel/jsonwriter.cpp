#include "jsonwriter.h"

#include "valueformat.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>

#include <algorithm>
#include <cstring>
#include <cmath>

using namespace Hardel::Tools;

namespace
{
const int deepestIndent = 64;

// The indentation of the deepest level, cut to any.
const QByteArray &spaces()
{
    static const QByteArray text(4 * deepestIndent, ' ');
    return text;
}
}

JsonWriter::JsonWriter(QTextStream &out)
    : m_out(out)
{
}

JsonWriter::~JsonWriter()
{
    put('\n');
}

void JsonWriter::put(QStringView text)
{
    // Whole, valid texts only (an unpaired surrogate is escaped before it gets here), so that
    // converting piece by piece gives what converting the whole output would.
    const QByteArray bytes = text.toUtf8();
    put(QLatin1String(bytes.constData(), bytes.size()));
}

void JsonWriter::put(QLatin1String text)
{
    std::memcpy(room(text.size()), text.data(), size_t(text.size()));
}

void JsonWriter::put(char c)
{
    *room(1) = c;
}

void JsonWriter::newLine(int level, bool comma)
{
    const int indent = 4 * qMin(level, deepestIndent);
    char *at = room((comma ? 2 : 1) + indent);
    if (comma) {
        *at++ = ',';
    }
    *at++ = '\n';
    std::memcpy(at, spaces().constData(), size_t(indent));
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
    if (!m_holdPieces) {
        m_out.pieceDone();
    }
    Level &level = m_levels.last();
    newLine(m_levels.size(), !level.empty);
    level.empty = false;
}

void JsonWriter::begin(bool object)
{
    beginItem();
    put(object ? '{' : '[');
    m_levels.append({object, true});
}

void JsonWriter::end()
{
    const Level level = m_levels.takeLast();
    if (!level.empty) {
        newLine(m_levels.size(), false);
    }
    put(level.object ? '}' : ']');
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
    // Most texts are printable ASCII without quotes: their bytes are the characters, narrowed
    // as they are looked at.
    const int size = text.size() + 2;
    char *at = room(size);
    if (ValueFormat::narrowUnquoted(text, at + 1)) {
        at[0] = '"';
        at[size - 1] = '"';
        return;
    }
    m_out.block().size -= size;
    if (ValueFormat::quotesOnly(text)) {
        put('"');
        put(QStringView(text));
        put('"');
    } else {
        put(QStringView(ValueFormat::quoted(text)));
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
    if (inObject && !m_holdPieces) {
        m_out.pieceDone();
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
    char *at = room(lineSize + name.size() + 4);
    if (inObject) {
        if (comma) {
            *at++ = ',';
        }
        *at++ = '\n';
        std::memcpy(at, spaces().constData(), size_t(indent));
        at += indent;
    }
    *at++ = '"';
    at = std::copy(name.begin(), name.end(), at);
    *at++ = '"';
    *at++ = ':';
    *at = ' ';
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

void JsonWriter::member(QLatin1String name, const QString &text)
{
    plainKey(name);
    m_afterKey = false;
    writeString(text);
}

void JsonWriter::member(QLatin1String name, const QStringList &texts)
{
    if (!inObject()) {
        plainKey(name);
        strings(texts);
        return;
    }
    const int depth = m_levels.size();
    const bool comma = !m_levels.constLast().empty;
    // Lists of the same data begin at the same place; empty ones all read alike.
    const auto sameList = [&texts](const QStringList &kept) {
        return kept.isEmpty() ? texts.isEmpty() : !texts.isEmpty() && &kept.constFirst() == &texts.constFirst();
    };
    for (const KeptArray &kept : m_kept) {
        if (kept.name == name.data() && kept.depth == depth && kept.comma == comma && sameList(kept.texts)) {
            m_out.pieceDone();
            m_levels.last().empty = false;
            std::memcpy(room(kept.written.size()), kept.written.constData(), size_t(kept.written.size()));
            return;
        }
    }
    m_out.pieceDone();
    const int before = m_out.block().size;
    m_holdPieces = true;
    plainKey(name);
    strings(texts);
    m_holdPieces = false;
    KeptArray &kept = m_kept[m_nextKept];
    m_nextKept = (m_nextKept + 1) % int(sizeof(m_kept) / sizeof(m_kept[0]));
    kept.texts = texts;
    kept.name = name.data();
    kept.depth = depth;
    kept.comma = comma;
    kept.written = QByteArray(m_out.block().data.constData() + before, m_out.block().size - before);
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
