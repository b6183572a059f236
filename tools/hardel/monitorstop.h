#ifndef HARDEL_TOOLS_MONITORSTOP_H
#define HARDEL_TOOLS_MONITORSTOP_H

#include <QtCore/QObject>

#include <functional>

class QSocketNotifier;

namespace Hardel
{
namespace Tools
{
/**
 * Turns SIGINT and SIGTERM into a call in the event loop: the handler only writes a byte to a
 * pipe (async-signal-safe), and a socket notifier on the pipe's other end calls @p stop. The
 * previous handlers come back when the object is destroyed.
 */
class MonitorStop : public QObject
{
public:
    explicit MonitorStop(std::function<void(int signal)> stop, QObject *parent = nullptr);
    ~MonitorStop() override;

    /// False when the pipe or the handlers could not be set up.
    bool isValid() const;

private:
    std::function<void(int)> m_stop;
    QSocketNotifier *m_notifier = nullptr;
    bool m_ownsPipe = false;
    bool m_valid = false;

    void readable();
};
}
}

#endif
