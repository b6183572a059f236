#ifndef HARDEL_TOOLS_SIGNALPRINTER_H
#define HARDEL_TOOLS_SIGNALPRINTER_H

#include "signalwatcher.h"

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * Prints every signal of the objects it watches as the signal is emitted, one line each:
 *
 *     signal StorageAccess.accessibilityChanged(accessible=true, udi="/org/...")
 *
 * Signals without a "udi" argument name their device after the arguments (" on /org/..."),
 * so that every line says which device spoke. Arguments are shown the way the rest of the
 * tool shows values, enumerations by their keys.
 */
class SignalPrinter : public SignalWatcher
{
public:
    explicit SignalPrinter(QTextStream &out, QObject *parent = nullptr);

private:
    QTextStream &m_out;

    void print(const Watched &watched, void **arguments);
};
}
}

#endif
