#include "valueformat.h"

#include <Hardel/private/flagvariant_p.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Hardel::Tools;

namespace
{
// The property-change maps of the generic interface and the QList<int> of optical write
// speeds are the only container types besides the usual ones; they need registering before
// signal arguments of those types can be wrapped.
const int propertyChangeMapType = qRegisterMetaType<QMap<QString, int>>("QMap<QString,int>");
const int intListType = qRegisterMetaType<QList<int>>("QList<int>");

QString shortDouble(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Lists print as [a, b]; maps as {"key": value}.
QString listText(const QVariantList &items)
{
    QStringList parts;
    for (const QVariant &item : items) {
        parts << ValueFormat::toText(item);
    }
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}
}

bool ValueFormat::needsEscape(const QString &text, int i)
{
    const char16_t c = text.at(i).unicode();
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069)) {
        return true;
    }
    if (QChar::isHighSurrogate(c)) {
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    }
    if (QChar::isLowSurrogate(c)) {
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    }
    return false;
}

namespace
{
// A quoted text uses JSON's escapes, so that it reads the same in text and JSON; bare text
// writes a byte-sized control as \xNN, the way terminals and shells show them.
void appendEscaped(QString &result, char16_t c, bool quoted)
{
    switch (c) {
    case '\n':
        result += QLatin1String("\\n");
        return;
    case '\t':
        result += QLatin1String("\\t");
        return;
    case '\r':
        result += QLatin1String("\\r");
        return;
    default:
        break;
    }
    if (c < 0x100 && !quoted) {
        result += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    } else {
        result += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
}
}

namespace
{
// The length of the start of @p text that is printable ASCII other than @p special (and the
// backslash): the common case, told without asking needsEscape() of every character. With
// @p narrowed, those characters are also written there, a byte each.
int plainAsciiPrefix(const QString &text, char16_t special, char *narrowed = nullptr)
{
    const QChar *chars = text.constData();
    int i = 0;
#ifdef __SSE2__
    // Eight characters at a time: every string of a listing is looked at, most are plain.
    // Shifted so that the blank becomes the least signed number, the printable characters up
    // to the tilde are the only ones at or below the shifted tilde.
    const __m128i shift = _mm_set1_epi16(short(0x8000 - 0x20));
    const __m128i shiftedTilde = _mm_set1_epi16(short(0x8000 - 0x20 + 0x7e));
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i other = _mm_set1_epi16(short(special));
    const auto stops = [&](__m128i v) {
        return _mm_or_si128(_mm_cmpgt_epi16(_mm_add_epi16(v, shift), shiftedTilde),
                            _mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, other)));
    };
    const auto plain = [&](__m128i v) { return _mm_movemask_epi8(stops(v)) == 0; };
    // Sixteen at a time while they last; the eight where one stops are looked at again below.
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i + 8));
        if (_mm_movemask_epi8(_mm_or_si128(stops(low), stops(high))) != 0) {
            break;
        }
        if (narrowed) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(narrowed + i), _mm_packus_epi16(low, high));
        }
    }
    for (; i + 8 <= text.size(); i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        if (!plain(v)) {
            break;
        }
        if (narrowed) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(narrowed + i), _mm_packus_epi16(v, v));
        }
    }
    // The rest of a text of eight characters or more as its last eight, when they are plain.
    const int last = text.size() - 8;
    if (i < text.size() && last >= 0 && last < i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + last));
        if (plain(v)) {
            if (narrowed) {
                _mm_storel_epi64(reinterpret_cast<__m128i *>(narrowed + last), _mm_packus_epi16(v, v));
            }
            return text.size();
        }
    }
#endif
    while (i < text.size()) {
        const char16_t c = chars[i].unicode();
        if (c < 0x20 || c >= 0x7f || c == '\\' || c == special) {
            break;
        }
        if (narrowed) {
            narrowed[i] = char(c);
        }
        ++i;
    }
    return i;
}
}

QString ValueFormat::printable(const QString &text)
{
    int i = plainAsciiPrefix(text, '\\');
    while (i < text.size() && text.at(i) != QLatin1Char('\\') && !needsEscape(text, i)) {
        ++i;
    }
    if (i == text.size()) {
        return text;
    }
    QString result = text.left(i);
    for (; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            result += QLatin1String("\\\\");
        } else if (needsEscape(text, i)) {
            appendEscaped(result, text.at(i).unicode(), false);
        } else {
            result += text.at(i);
        }
    }
    return result;
}

bool ValueFormat::narrowPlain(const QString &text, char *out)
{
    return plainAsciiPrefix(text, '\\', out) == text.size();
}

bool ValueFormat::narrowUnquoted(const QString &text, char *out)
{
    return plainAsciiPrefix(text, '"', out) == text.size();
}

bool ValueFormat::quotesOnly(const QString &text)
{
    for (int i = plainAsciiPrefix(text, '"'); i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || needsEscape(text, i)) {
            return false;
        }
    }
    return true;
}

QString ValueFormat::quoted(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
            result += c;
        } else if (needsEscape(text, i)) {
            appendEscaped(result, c.unicode(), true);
        } else {
            result += c;
        }
    }
    result += QLatin1Char('"');
    return result;
}

QMetaEnum ValueFormat::enumeratorForType(int typeId)
{
    if (typeId == QMetaType::UnknownType || !(QMetaType::typeFlags(typeId) & QMetaType::IsEnumeration)) {
        return QMetaEnum();
    }
    const QMetaObject *scope = QMetaType::metaObjectForType(typeId);
    if (!scope) {
        return QMetaEnum();
    }
    // "Hardel::Battery::ChargeState" or "QFlags<Hardel::OpticalDrive::MediumType>": the last name.
    QByteArray name = QMetaType::typeName(typeId);
    if (name.startsWith("QFlags<") && name.endsWith('>')) {
        name = name.mid(7, name.size() - 8);
    }
    name = name.mid(name.lastIndexOf(':') + 1);
    for (int i = 0; i < scope->enumeratorCount(); ++i) {
        const QMetaEnum e = scope->enumerator(i);
        if (name == e.name() || name == e.enumName()) {
            return e;
        }
    }
    return QMetaEnum();
}

bool ValueFormat::integerOf(const QVariant &value, qint64 *result)
{
    return Hardel::integerOf(value, result);
}

QString ValueFormat::enumText(const QMetaEnum &enumerator, qint64 value)
{
    if (!enumerator.isFlag()) {
        const char *key = enumerator.valueToKey(int(value));
        return key ? QString::fromLatin1(key) : QString::number(value);
    }
    // Flags: the first key (in declared order) for each set bit group; a zero key only for 0.
    QStringList keys;
    qint64 rest = value;
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        const qint64 k = enumerator.value(i);
        if (value == 0 && k == 0) {
            return QString::fromLatin1(enumerator.key(i));
        }
        if (k != 0 && (rest & k) == k) {
            keys << QString::fromLatin1(enumerator.key(i));
            rest &= ~k;
        }
    }
    if (rest != 0 || keys.isEmpty()) {
        keys << QStringLiteral("0x") + QString::number(rest, 16);
    }
    return keys.join(QLatin1Char('|'));
}

QVariant ValueFormat::fromRaw(int typeId, const void *data)
{
    if (typeId == QMetaType::QVariant) {
        return *static_cast<const QVariant *>(data);
    }
    if (typeId == QMetaType::UnknownType) {
        return QVariant();
    }
    return QVariant(typeId, data);
}

QString ValueFormat::toText(const QVariant &value, const QMetaEnum &enumerator)
{
    QMetaEnum e = enumerator.isValid() ? enumerator : enumeratorForType(value.userType());
    qint64 number = 0;
    if (e.isValid() && integerOf(value, &number)) {
        return enumText(e, number);
    }
    if (!value.isValid()) {
        return QStringLiteral("(none)");
    }
    const int type = value.userType();
    if (type == propertyChangeMapType) {
        // A property-change map: key to change code, both named.
        static const QStringList codes = {QStringLiteral("PropertyModified"), QStringLiteral("PropertyAdded"),
                                          QStringLiteral("PropertyRemoved")};
        const auto changes = value.value<QMap<QString, int>>();
        QStringList parts;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            const QString code = it.value() >= 0 && it.value() < codes.size() ? codes.at(it.value()) : QString::number(it.value());
            parts << quoted(it.key()) + QLatin1String(": ") + code;
        }
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    if (type == intListType) {
        QStringList parts;
        for (int v : value.value<QList<int>>()) {
            parts << QString::number(v);
        }
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    switch (type) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString:
        return quoted(value.toString());
    case QMetaType::QByteArray:
        return quoted(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QUrl:
        return quoted(value.toUrl().toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return shortDouble(value.toDouble());
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return listText(value.toList());
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            parts << quoted(it.key()) + QLatin1String(": ") + toText(it.value());
        }
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    default:
        break;
    }
    if (value.canConvert<QString>()) {
        return printable(value.toString());
    }
    return QStringLiteral("(%1)").arg(QString::fromLatin1(value.typeName()));
}

QJsonValue ValueFormat::toJson(const QVariant &value, const QMetaEnum &enumerator)
{
    QMetaEnum e = enumerator.isValid() ? enumerator : enumeratorForType(value.userType());
    qint64 number = 0;
    if (e.isValid() && integerOf(value, &number)) {
        if (!e.isFlag()) {
            return enumText(e, number);
        }
        // Flags as an array of keys; the empty set is an empty array.
        QJsonArray keys;
        if (number != 0) {
            for (const QString &k : enumText(e, number).split(QLatin1Char('|'))) {
                keys.append(k);
            }
        }
        return keys;
    }
    if (!value.isValid()) {
        return QJsonValue(QJsonValue::Null);
    }
    const int type = value.userType();
    if (type == propertyChangeMapType) {
        QJsonObject object;
        const auto changes = value.value<QMap<QString, int>>();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
            object.insert(it.key(), it.value());
        }
        return object;
    }
    if (type == intListType) {
        QJsonArray array;
        for (int v : value.value<QList<int>>()) {
            array.append(v);
        }
        return array;
    }
    switch (type) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toInt();
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // JSON numbers are doubles: keep exact integers as numbers, larger ones as text.
        const double d = value.toDouble();
        if (std::fabs(d) <= 9007199254740992.0) {
            return d;
        }
        return value.toString();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList()) {
            array.append(toJson(item));
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object.insert(it.key(), toJson(it.value()));
        }
        return object;
    }
    default:
        break;
    }
    return value.toString();
}
