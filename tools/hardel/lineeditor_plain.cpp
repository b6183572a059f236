#include "lineeditor.h"

using namespace Hardel::Tools;

// Built without libedit: the shell never makes an editor, since available() says so.

bool LineEditor::available()
{
    return false;
}

LineEditor::LineEditor(Completer completer)
    : m_completer(std::move(completer))
{
}

LineEditor::~LineEditor() = default;

QString LineEditor::readLine(const QString &)
{
    return QString();
}

void LineEditor::addHistory(const QString &)
{
}
