/*
 * Converts between a typed line and its list of words. split() scans once from left to right,
 * adding characters to the current word until a blank outside quotes ends it; quote() does the
 * reverse for one word. The two must agree on which characters are special: one that split()
 * starts to treat so must be added to quote().
 */
#include "shellwords.h"

using namespace Hardel::Tools;

bool ShellWords::split(const QString &line, QStringList *words, QString *error)
{
    words->clear();
    QString word;
    // Tells an empty quoted word from no word at all: '' sets it without adding a character and
    // still yields an entry.
    bool inWord = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord) {
                words->append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        if (c == QLatin1Char('#') && !inWord) {
            break;
        }
        inWord = true;
        if (c == QLatin1Char('\'')) {
            const int end = line.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) {
                *error = QStringLiteral("unterminated single quote");
                return false;
            }
            word += line.midRef(i + 1, end - i - 1);
            // Resumes after the closing quote within the same word: a'b c'd gives "ab cd".
            i = end;
        } else if (c == QLatin1Char('"')) {
            int j = i + 1;
            for (; j < line.size() && line.at(j) != QLatin1Char('"'); ++j) {
                if (line.at(j) == QLatin1Char('\\') && j + 1 < line.size()
                    && (line.at(j + 1) == QLatin1Char('"') || line.at(j + 1) == QLatin1Char('\\'))) {
                    ++j;
                }
                word += line.at(j);
            }
            if (j >= line.size()) {
                *error = QStringLiteral("unterminated double quote");
                return false;
            }
            i = j;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += line.at(++i);
        } else {
            // Also takes a lone backslash at the end of the line, which stays as it is.
            word += c;
        }
    }
    if (inWord) {
        words->append(word);
    }
    return true;
}

QString ShellWords::quote(const QString &word)
{
    static const QString special = QStringLiteral(" \t'\"\\#");
    // An empty word needs quotes, or split() would not see it.
    bool plain = !word.isEmpty();
    for (const QChar c : word) {
        plain = plain && !special.contains(c);
    }
    if (plain) {
        return word;
    }
    QString quoted = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}
