#ifndef HARDEL_TOOLS_SHELLWORDS_H
#define HARDEL_TOOLS_SHELLWORDS_H

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Hardel
{
namespace Tools
{
/**
 * Splits a shell line into words the way a POSIX shell quotes: blanks separate words; single
 * quotes keep everything up to the next single quote; double quotes keep everything but let
 * a backslash escape a double quote or a backslash; outside quotes a backslash keeps the next
 * character; a "#" that begins a word starts a comment. Predicates, which quote their strings
 * with single quotes, go inside double quotes: query "Block.device == '/dev/sda'".
 */
class ShellWords
{
public:
    /// The words of @p line; false with @p error set for an unterminated quote.
    static bool split(const QString &line, QStringList *words, QString *error);
    /// @p word as split() reads it back: bare when it can be, else in double quotes. A line
    /// break cannot stand in a word; the caller checks for one.
    static QString quote(const QString &word);
};
}
}

#endif
