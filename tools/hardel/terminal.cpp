/*
 * Works out how standard output should be drawn, from the locale's character set and, on a
 * terminal, its width.
 */
#include "terminal.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <cstring>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Hardel::Tools;

bool Terminal::utf8Locale()
{
    // QCoreApplication has set the locale from the environment by now.
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0);
}

Terminal Terminal::standardOutput(bool ascii)
{
    Terminal terminal;
    terminal.ascii = ascii || !utf8Locale();
    if (isatty(STDOUT_FILENO)) {
        winsize size;
        std::memset(&size, 0, sizeof size);
        // A terminal may report no size or 0 columns; then COLUMNS counts if it is a positive
        // number, else 80 is assumed.
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
            terminal.width = size.ws_col;
        } else {
            bool ok = false;
            const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
            terminal.width = ok && columns > 0 ? columns : 80;
        }
    }
    return terminal;
}
