#ifndef HARDEL_TOOLS_LINEEDITOR_H
#define HARDEL_TOOLS_LINEEDITOR_H

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace Hardel
{
namespace Tools
{
/**
 * Reads lines from a terminal with line editing, a history of the session and Tab completion,
 * through libedit. Built without libedit, available() is false and the shell reads plain lines.
 */
class LineEditor
{
public:
    /// The whole words to offer for the word of @p line (the text before the cursor) that begins
    /// at @p start.
    using Completer = std::function<QStringList(const QString &line, int start)>;

    /// Whether this build edits lines.
    static bool available();

    /// One editor at a time: the library it wraps keeps its state in globals.
    explicit LineEditor(Completer completer);
    ~LineEditor();
    LineEditor(const LineEditor &) = delete;
    LineEditor &operator=(const LineEditor &) = delete;

    /// The next line, after showing @p prompt; a null string at the end of input.
    QString readLine(const QString &prompt);
    /// Adds @p line to the history that the arrow keys walk.
    void addHistory(const QString &line);

private:
    Completer m_completer;
};
}
}

#endif
