#ifndef HARDEL_PREDICATEPARSESTATE_P_H
#define HARDEL_PREDICATEPARSESTATE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is shared by the predicate scanner and parser
// only, and may change from version to version.
//

#include <Hardel/predicate.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

// The scanner handle, typed here so that the parser can name it without the scanner's code.
#ifndef YY_TYPEDEF_YY_SCANNER_T
#define YY_TYPEDEF_YY_SCANNER_T
typedef void *yyscan_t;
#endif

namespace Hardel
{
class PredicatePrivate;

/**
 * The state of one Predicate::fromString() call: the text and what the parse has found. The
 * caller hands it to parsePredicate(); the scanner and the parser reach it through the scanner
 * handle.
 */
class PredicateParseState
{
public:
    /// Where a token's text lies in the Latin-1 copy (a plain value, so parser stacks stay trivial).
    struct Span {
        int offset;
        int length;
    };

    explicit PredicateParseState(const QString &input);
    ~PredicateParseState();

    /// Logs the warning for @p token, a byte that starts no token.
    void reportUnrecognized(const char *token) const;

    /// Keeps @p predicate as the result, releasing an earlier one.
    void setResult(PredicatePrivate *predicate);
    /// Drops the result (after a syntax error).
    void clearResult();
    /// The result, handed over to the caller.
    PredicatePrivate *takeResult();

    QString identifier(Span span) const;
    /// The text of a quoted string with its escapes resolved.
    QString string(Span span) const;

    /// Builds a property check atom comparing with @p value.
    PredicatePrivate *propertyCheck(Span iface, Span property, const QVariant &value,
                                    Predicate::ComparisonOperator op) const;
    PredicatePrivate *interfaceCheck(Span iface) const;

    static int toInt(const char *text, int length);
    static double toDouble(const char *text, int length);

    PredicatePrivate *result = nullptr; // owned
    const QByteArray text;       // the Latin-1 copy; diagnostics quote it
    int position = 0;            // offset of the byte the scanner reads next
    int unrecognizedBytes = 0;   // bytes that started no token so far
    mutable QStringList messages; // every warning logged so far, for callers that show them

    /// Each report quotes the whole text, so a long run of bad bytes would log the text once per
    /// byte: only the first few are reported, the rest are skipped silently.
    static constexpr int maximumUnrecognizedReports = 10;

private:
    Q_DISABLE_COPY(PredicateParseState)
};

/// Scans and parses the text of @p state, leaving the result in it; defined beside the scanner.
void parsePredicate(PredicateParseState &state);
}

#endif
