#ifndef HARDEL_TOOLS_TERMINAL_H
#define HARDEL_TOOLS_TERMINAL_H

namespace Hardel
{
namespace Tools
{
/**
 * How text output fits where it goes: tree lines drawn in ASCII when the locale's character set
 * is not UTF-8 (or when asked), and rows cut to the width of a terminal. Output into a pipe or a
 * file is never cut.
 */
class Terminal
{
public:
    bool ascii = false;
    int width = 0; ///< columns of the terminal standard output is; 0 when it is none

    /// The style of standard output; @p ascii forces ASCII drawing.
    static Terminal standardOutput(bool ascii);
    /// Whether the locale's character set is UTF-8.
    static bool utf8Locale();
};
}
}

#endif
