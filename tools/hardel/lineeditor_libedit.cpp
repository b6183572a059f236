/*
 * Connects one LineEditor to libedit, whose callbacks are plain functions without a context
 * argument, so the completer and its matches live in file-level variables. On Tab the library
 * calls complete(), which fills matches, and then nextCandidate() hands them over one by one. The
 * constructor installs these hooks and the destructor takes them out again.
 */
#include "lineeditor.h"

#include "shellcompletion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
// The readline-compatible interface of libedit.
#include <editline/readline.h>

using namespace Hardel::Tools;

namespace
{
LineEditor::Completer *activeCompleter = nullptr;
QStringList matches;
int nextMatch = 0;

char *nextCandidate(const char *, int state)
{
    if (state == 0) {
        nextMatch = 0;
    }
    if (nextMatch >= matches.size()) {
        return nullptr;
    }
    // The library frees each candidate with free(), so it must get a copy from malloc().
    return strdup(matches.at(nextMatch++).toUtf8().constData());
}

char **complete(const char *text, int start, int end)
{
    // Nothing but our words: no file names when none fits.
    rl_attempted_completion_over = 1;
    if (!activeCompleter) {
        return nullptr;
    }
    // The offsets count bytes of the UTF-8 line.
    const QByteArray bytes(rl_line_buffer ? rl_line_buffer : "");
    const QString line = QString::fromUtf8(bytes.left(end));
    // Converts the byte offset to UTF-16 units: in "é x" the word at byte 3 begins at unit 2.
    matches = (*activeCompleter)(line, QString::fromUtf8(bytes.left(start)).size());
    if (matches.isEmpty()) {
        return nullptr;
    }
    return rl_completion_matches(text, nextCandidate);
}
}

bool LineEditor::available()
{
    return true;
}

LineEditor::LineEditor(Completer completer)
    : m_completer(std::move(completer))
{
    activeCompleter = &m_completer;
    rl_readline_name = "hardel";
    rl_attempted_completion_function = complete;
    rl_completer_word_break_characters = const_cast<char *>(ShellCompletion::wordBreaks());
    rl_basic_word_break_characters = ShellCompletion::wordBreaks();
    using_history();
}

LineEditor::~LineEditor()
{
    // The pointer leads to a member of this object and must not outlive it.
    activeCompleter = nullptr;
    rl_attempted_completion_function = nullptr;
    clear_history();
}

QString LineEditor::readLine(const QString &prompt)
{
    char *line = readline(prompt.toUtf8().constData());
    if (!line) {
        return QString();
    }
    const QString text = QString::fromUtf8(line);
    std::free(line);
    // An empty line must not be null, since null means the end of input.
    return text.isNull() ? QStringLiteral("") : text;
}

void LineEditor::addHistory(const QString &line)
{
    add_history(line.toUtf8().constData());
}
