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

// A comma, a line end and the indentation of the deepest level, cut to any.
const QByteArray &lineStarts()
{
    static const QByteArray text = ",\n" + QByteArray(4 * deepestIndent, ' ');
    return text;
}
}

JsonWriter::JsonWriter(QTextStream &out)
    : m_out(out)
    , m_lineStarts(lineStarts().constData())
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
    const int from = comma ? 0 : 1;
    const int size = 2 - from + 4 * qMin(level, deepestIndent);
    std::memcpy(room(size), m_lineStarts + from, size_t(size));
}

void JsonWriter::beginItem()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty()) {
        return;
    }
    // Each item starts here: the text so far goes out in large pieces, not a stream call per token.
    if (!m_holdPieces) {
        m_out.pieceDone();
    }
    Level &level = m_levels.back();
    newLine(int(m_levels.size()), !level.empty);
    level.empty = false;
}

void JsonWriter::begin(bool object)
{
    beginItem();
    put(object ? '{' : '[');
    m_levels.push_back({object, true});
}

void JsonWriter::end()
{
    const Level level = m_levels.back();
    m_levels.pop_back();
    if (!level.empty) {
        newLine(int(m_levels.size()), false);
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
    // the key and what follows it written into one room, the first three in one piece.
    int lead = 0;
    int from = 0;
    if (!m_afterKey && !m_levels.empty()) {
        if (!m_holdPieces) {
            m_out.pieceDone();
        }
        Level &level = m_levels.back();
        from = level.empty ? 1 : 0; // no comma before the first member
        level.empty = false;
        lead = 2 - from + 4 * qMin(int(m_levels.size()), deepestIndent);
    } else {
        beginItem();
    }
    putKey(room(lead + name.size() + 4), from, lead, name);
    m_afterKey = true;
}

char *JsonWriter::putKey(char *at, int from, int lead, QLatin1String name) const
{
    std::memcpy(at, m_lineStarts + from, size_t(lead));
    at += lead;
    *at++ = '"';
    std::memcpy(at, name.data(), size_t(name.size()));
    at += name.size();
    *at++ = '"';
    *at++ = ':';
    *at++ = ' ';
    return at;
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

void JsonWriter::members(const QLatin1String *names, const QString *const *texts, int count)
{
    if (count == 0) {
        return;
    }
    if (!inObject()) {
        member(names[0], *texts[0]);
        members(names + 1, texts + 1, count - 1);
        return;
    }
    if (!m_holdPieces) {
        m_out.pieceDone();
    }
    Level &level = m_levels.back();
    int from = level.empty ? 1 : 0; // no comma before the first member
    level.empty = false;
    const int indent = 4 * qMin(int(m_levels.size()), deepestIndent);
    int size = 0;
    for (int i = 0; i < count; ++i) {
        size += 2 + indent + names[i].size() + 6 + texts[i]->size();
    }
    char *const start = room(size);
    char *at = start;
    for (int i = 0; i < count; ++i) {
        at = putKey(at, from, 2 - from + indent, names[i]);
        from = 0;
        const QString &text = *texts[i];
        if (!ValueFormat::narrowUnquoted(text, at + 1)) {
            // This text and the rest the general way, from where the room was filled.
            m_out.block().size -= size - int(at - start);
            writeString(text);
            for (int rest = i + 1; rest < count; ++rest) {
                member(names[rest], *texts[rest]);
            }
            return;
        }
        *at = '"';
        at += text.size() + 1;
        *at++ = '"';
    }
    m_out.block().size -= size - int(at - start);
}

void JsonWriter::member(QLatin1String name, const QStringList &texts)
{
    if (!inObject()) {
        plainKey(name);
        strings(texts);
        return;
    }
    const int depth = int(m_levels.size());
    const bool comma = !m_levels.back().empty;
    // Lists of the same data begin at the same place; empty ones all read alike.
    const auto sameList = [&texts](const QStringList &kept) {
        return kept.isEmpty() ? texts.isEmpty() : !texts.isEmpty() && &kept.constFirst() == &texts.constFirst();
    };
    for (const KeptArray &kept : m_kept) {
        if (kept.name == name.data() && kept.depth == depth && kept.comma == comma && sameList(kept.texts)) {
            m_out.pieceDone();
            m_levels.back().empty = false;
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
