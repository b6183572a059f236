#ifndef HARDEL_TOOLS_SHELLCOMPLETION_H
#define HARDEL_TOOLS_SHELLCOMPLETION_H

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace Hardel
{
namespace Tools
{
/**
 * What Tab offers in the interactive shell: command names first, then the command's options,
 * UDIs where a command takes one, interface names after "--type" and "IS", property names after
 * "Interface." in a query, and the device's keys where "set" and "remove" take one.
 */
class ShellCompletion
{
public:
    /// @p udis gives the UDIs worth offering (present devices and those unplugged);
    /// @p inspecting, when set, is told of a device before its interfaces are made.
    explicit ShellCompletion(std::function<QStringList()> udis, std::function<void(const QString &udi)> inspecting = {});

    /// Words that begin with the word of @p line that starts at @p start and ends at the end of
    /// @p line (the text before the cursor), sorted; each is the whole word.
    QStringList candidates(const QString &line, int start) const;

    /// The characters that end a word for completion: blanks, quotes and brackets. A dot does
    /// not, so that "Battery.ch" completes as one word.
    static const char *wordBreaks();

private:
    std::function<QStringList()> m_udis;
    std::function<void(const QString &)> m_inspecting;
};
}
}

#endif
