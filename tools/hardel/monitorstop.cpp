/*
 * Keeps one process-wide pipe between a signal handler and the Qt event loop. Construction opens
 * the pipe, installs the handlers, then attaches the notifier; readable() takes one signal number
 * per activation and passes it on. A valid object gives the old handlers back before it closes the
 * pipe, so that a later signal no longer runs onSignal().
 */
#include "monitorstop.h"

#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Hardel::Tools;

namespace
{
// One pair per process: a signal handler cannot find an object.
int stopPipe[2] = {-1, -1};
struct sigaction previousInt;
struct sigaction previousTerm;

void onSignal(int signal)
{
    // write() may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a stop request; nothing more to say.
    const ssize_t written = ::write(stopPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}
}

MonitorStop::MonitorStop(std::function<void(int)> stop, QObject *parent)
    : QObject(parent)
    , m_stop(std::move(stop))
{
    // A second object alive at the same time finds the pipe taken and stays invalid; its
    // m_ownsPipe stays false, so its destructor leaves the pipe open.
    if (stopPipe[0] >= 0 || ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_ownsPipe = true;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &action, &previousInt) != 0 || ::sigaction(SIGTERM, &action, &previousTerm) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MonitorStop::readable);
    m_valid = true;
}

MonitorStop::~MonitorStop()
{
    if (m_valid) {
        ::sigaction(SIGINT, &previousInt, nullptr);
        ::sigaction(SIGTERM, &previousTerm, nullptr);
    }
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : stopPipe) {
        if (m_ownsPipe && fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

bool MonitorStop::isValid() const
{
    return m_valid;
}

void MonitorStop::readable()
{
    unsigned char byte = 0;
    ssize_t got;
    do {
        got = ::read(stopPipe[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1) {
        m_stop(byte);
    }
}
