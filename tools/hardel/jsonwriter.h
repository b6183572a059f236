#ifndef HARDEL_TOOLS_JSONWRITER_H
#define HARDEL_TOOLS_JSONWRITER_H

#include "utf8stream.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <vector>

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * Writes indented JSON to a stream as it goes, so that a tree of any depth is written without
 * building a document first and without recursion. The layout is that of
 * QJsonDocument::Indented, strings as ValueFormat::quoted() writes them; past 64 levels the
 * indentation stops growing, which keeps the output linear in the size of a deep tree.
 */
class JsonWriter
{
public:
    explicit JsonWriter(QTextStream &out);
    /// Ends the last line.
    ~JsonWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// Names the next value of the current object.
    void key(const QString &name);
    /// key() for a name of printable ASCII without quotes or backslashes, which it writes as
    /// it is, without looking for what to escape.
    void plainKey(QLatin1String name);
    /// A scalar, or an array or object given whole (values of the library are shallow).
    void value(const QJsonValue &value);
    /// A string, as value() writes it.
    void value(const QString &text);
    /// An array of strings, as value() writes one.
    void strings(const QStringList &texts);

    /// plainKey() and value() in one, for a member of the current object.
    void member(QLatin1String name, const QString &text);
    /// member() for each of @p count names and texts in turn, written into one room.
    void members(const QLatin1String *names, const QString *const *texts, int count);
    /// plainKey() and strings() in one. The last few arrays written this way are kept as they
    /// were written, and written again as they are for the same list (the same shared data, at
    /// the same place): a listing's lists are mostly a few shared ones.
    void member(QLatin1String name, const QStringList &texts);

private:
    struct Level {
        bool object;
        bool empty;
    };
    Utf8Stream m_out;
    const char *m_lineStarts; // ",\n" and the spaces of the deepest indentation
    std::vector<Level> m_levels; // never shared: no copy-on-write checks on the way
    bool m_afterKey = false;
    bool m_holdPieces = false; // while a piece is being kept, nothing is written out

    struct KeptArray {
        QStringList texts; // held, so that its data is not another list's
        const char *name = nullptr;
        int depth = -1;
        bool comma = false;
        QByteArray written;
    };
    KeptArray m_kept[8];
    int m_nextKept = 0;

    // Whether the next member of the current object can start at once (not after a key, in an
    // object), and whether a comma goes before it.
    bool inObject() const { return !m_afterKey && !m_levels.empty() && m_levels.back().object; }

    void beginItem();
    void begin(bool object);
    void end();
    void newLine(int level, bool comma);
    // Writes at @p at the @p lead bytes of m_lineStarts from @p from (a comma, the line end,
    // the indentation) and the key, quoted, with ": "; returns where the value goes.
    char *putKey(char *at, int from, int lead, QLatin1String name) const;
    // The text goes into room made beforehand: appending checks its room and calls out for
    // every piece, and a device's JSON is made of some fifty pieces.
    char *room(int size)
    {
        Utf8Bytes &block = m_out.block();
        char *at = block.room(size);
        block.size += size;
        return at;
    }
    void put(QStringView text);
    void put(QLatin1String text);
    void put(char c);
    void writeString(const QString &text);
};
}
}

#endif
