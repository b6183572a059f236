#ifndef HARDEL_TOOLS_VALUEFORMAT_H
#define HARDEL_TOOLS_VALUEFORMAT_H

#include <QtCore/QJsonValue>
#include <QtCore/QMetaEnum>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Hardel
{
namespace Tools
{
/**
 * Turns the values the library hands out (property values, signal arguments) into text and
 * JSON, naming enumeration values by their keys so that output never shows bare numbers where
 * the meta-object knows a name.
 */
class ValueFormat
{
public:
    /// @p enumerator names the value's enumeration, when it is one; otherwise it is looked up
    /// from the value's registered type.
    static QString toText(const QVariant &value, const QMetaEnum &enumerator = QMetaEnum());
    static QJsonValue toJson(const QVariant &value, const QMetaEnum &enumerator = QMetaEnum());

    /// A value of @p typeId at @p data, as signal arguments arrive.
    static QVariant fromRaw(int typeId, const void *data);

    /// The key of @p value, or the keys of its flags joined by "|"; the number where no key fits.
    static QString enumText(const QMetaEnum &enumerator, qint64 value);
    /// The enumeration a registered enum type belongs to; invalid for other types.
    static QMetaEnum enumeratorForType(int typeId);
    /// A string quoted the way the output shows texts, which is also a JSON string: double
    /// quotes, with \" and \\ escaped and the characters printable() escapes written as \n, \t,
    /// \r or \uNNNN.
    static QString quoted(const QString &text);
    /// Whether quoted() only puts @p text between quotes (most texts): then it can be written
    /// as it is, without a quoted copy.
    static bool quotesOnly(const QString &text);
    /**
     * @p text safe for a terminal and a line-based reader: control characters (C0, DEL, C1),
     * line separators, bidirectional overrides and unpaired surrogates are written as \n, \t,
     * \r, \xNN or \uNNNN, and a backslash as \\, so that escaped text cannot pass for plain
     * text. Anything else is kept as it is.
     */
    static QString printable(const QString &text);
    /// Whether @p text is printable ASCII that printable() keeps as it is (most texts), written
    /// to @p out a byte a character as far as it is; @p out has room for text.size() bytes.
    static bool narrowPlain(const QString &text, char *out);
    /// Whether @p text is printable ASCII without quotes, which quoted() only puts between
    /// quotes, written to @p out as narrowPlain() writes it.
    static bool narrowUnquoted(const QString &text, char *out);
    /// Whether the code unit at @p i of @p text is one that printable() escapes (besides the
    /// backslash): C0 and C1 controls, DEL, line and paragraph separators, the bidirectional
    /// overrides and isolates, and halves of surrogate pairs standing alone.
    static bool needsEscape(const QString &text, int i);

    /// The integer inside a value known to be an enumeration or a flag set, whichever type the
    /// variant holds it as.
    static bool integerOf(const QVariant &value, qint64 *result);
};
}
}

#endif
