// The state of one parse of the predicate text form: the text, the result, and the helpers
// the scanner and the parser build tokens and atoms with.

#include "predicateparsestate_p.h"

#include <Hardel/private/predicate_p.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <limits>
#include <utility>

namespace Hardel
{
PredicateParseState::PredicateParseState(const QString &input)
    : text(input.toLatin1())
{
}

PredicateParseState::~PredicateParseState()
{
    PredicatePrivate::release(result);
}

void PredicateParseState::reportUnrecognized(const char *token) const
{
    // Both texts are Latin-1. Given to the "%s" of a Qt format they would be read as UTF-8, and a
    // letter such as e-acute would be logged as a replacement character. Each still ends at a NUL.
    const QString message = QLatin1String("ERROR from hardel predicate parser: unrecognized token '")
        + QLatin1String(token) + QLatin1String("' in predicate '") + QLatin1String(text.constData())
        + QLatin1String("'\n");
    qWarning("%s", qUtf8Printable(message));
    messages.append(message.trimmed());
}

void PredicateParseState::setResult(PredicatePrivate *predicate)
{
    PredicatePrivate::release(std::exchange(result, predicate));
}

void PredicateParseState::clearResult()
{
    setResult(nullptr);
}

PredicatePrivate *PredicateParseState::takeResult()
{
    return std::exchange(result, nullptr);
}

QString PredicateParseState::identifier(Span span) const
{
    return QString::fromLatin1(text.constData() + span.offset, span.length);
}

QString PredicateParseState::string(Span span) const
{
    const char *bytes = text.constData() + span.offset;
    if (!std::memchr(bytes, '\\', size_t(span.length))) {
        return QString::fromLatin1(bytes, span.length);
    }
    QString out;
    out.reserve(span.length);
    for (int i = 0; i < span.length; ++i) {
        const char c = bytes[i];
        if (c != '\\') {
            out += QLatin1Char(c);
            continue;
        }
        if (++i == span.length) {
            break; // a trailing backslash is dropped
        }
        switch (bytes[i]) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        default:
            break; // any other escaped byte goes, with its backslash
        }
    }
    return out;
}

PredicatePrivate *PredicateParseState::propertyCheck(Span iface, Span property, const QVariant &value,
                                                     Predicate::ComparisonOperator op) const
{
    auto *check = new PredicatePrivate;
    DeviceInterface::Type type;
    if (PredicatePrivate::typeNamed(identifier(iface), &type)) {
        check->setPropertyMatch(type, identifier(property), value, op);
    }
    return check;
}

PredicatePrivate *PredicateParseState::interfaceCheck(Span iface) const
{
    auto *check = new PredicatePrivate;
    DeviceInterface::Type type;
    if (PredicatePrivate::typeNamed(identifier(iface), &type)) {
        check->setInterfaceMatch(type);
    }
    return check;
}

int PredicateParseState::toInt(const char *text, int length)
{
    int value = 0;
    const std::from_chars_result r = std::from_chars(text, text + length, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Numbers beyond 32 bits saturate rather than wrap into an unrelated value.
        return text[0] == '-' ? INT_MIN : INT_MAX;
    }
    return value;
}

double PredicateParseState::toDouble(const char *text, int length)
{
    // from_chars ignores the locale: "." is the separator whatever the application set.
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + length, value);
    if (r.ec == std::errc::result_out_of_range) {
        for (const char *c = text; c < text + length && *c != '.'; ++c) {
            if (*c != '0') {
                return std::numeric_limits<double>::infinity();
            }
        }
        return 0.0;
    }
    return value;
}
}
