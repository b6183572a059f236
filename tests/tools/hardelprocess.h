#ifndef HARDEL_TESTS_HARDELPROCESS_H
#define HARDEL_TESTS_HARDELPROCESS_H

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// One run of a program: whether it ran and exited, its exit code and what it wrote.
struct ProgramRun {
    bool started = false;
    bool finished = false; ///< exited by itself rather than by a signal
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

namespace HardelProcess
{
inline bool retryWrite(int fd, const void *data, size_t size)
{
    ssize_t written;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    return written == ssize_t(size);
}

inline void closeFd(int &fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}
}

// Runs @p program with @p arguments in @p environment, feeding it @p input, and waits for it.
//
// Not QProcess: under qemu-user Qt's launcher asks the host kernel whether pidfds work, which
// says yes, then clones with CLONE_PIDFD, which the emulator refuses; QProcess then reports a
// crash of a program that never ran. Plain fork and exec work the same natively and emulated.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                             const QByteArray &input = QByteArray(), const QString &workingDirectory = QString())
{
    using namespace HardelProcess;
    ProgramRun run;
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        return run;
    }

    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<QByteArray> argumentBytes{QFile::encodeName(path)};
    for (const QString &argument : arguments) {
        argumentBytes.push_back(argument.toLocal8Bit());
    }
    std::vector<QByteArray> environmentBytes;
    for (const QString &entry : environment.toStringList()) {
        environmentBytes.push_back(entry.toLocal8Bit());
    }
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes) {
        argv.push_back(bytes.data());
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &bytes : environmentBytes) {
        envp.push_back(bytes.data());
    }
    envp.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(workingDirectory);

    // A program that exits without reading all of its input must not kill the test with SIGPIPE.
    static const bool sigpipeIgnored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    Q_UNUSED(sigpipeIgnored)

    // [0] read end, [1] write end; the last pipe carries an errno if exec fails.
    int in[2], out[2], err[2], failure[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return run;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        closeFd(in[0]), closeFd(in[1]);
        return run;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        closeFd(in[0]), closeFd(in[1]), closeFd(out[0]), closeFd(out[1]);
        return run;
    }
    if (::pipe2(failure, O_CLOEXEC) != 0) {
        closeFd(in[0]), closeFd(in[1]), closeFd(out[0]), closeFd(out[1]), closeFd(err[0]), closeFd(err[1]);
        return run;
    }

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL); // an ignored signal would stay ignored across exec
        if (::dup2(in[0], STDIN_FILENO) >= 0 && ::dup2(out[1], STDOUT_FILENO) >= 0 && ::dup2(err[1], STDERR_FILENO) >= 0
            && (directory.isEmpty() || ::chdir(directory.constData()) == 0)) {
            ::execve(argv[0], argv.data(), envp.data());
        }
        const int error = errno;
        retryWrite(failure[1], &error, sizeof error);
        ::_exit(127);
    }
    closeFd(in[0]), closeFd(out[1]), closeFd(err[1]), closeFd(failure[1]);
    if (pid < 0) {
        closeFd(in[1]), closeFd(out[0]), closeFd(err[0]), closeFd(failure[0]);
        return run;
    }

    // Closed by a successful exec, or carrying its errno.
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(failure[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    closeFd(failure[0]);
    run.started = got == 0;

    // Input and output at once, so that neither side blocks on a full pipe.
    int inFd = in[1];
    if (!run.started || input.isEmpty()) {
        closeFd(inFd);
    } else {
        ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);
    }
    int outFd = out[0];
    int errFd = err[0];
    qsizetype sent = 0;
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        // No deadline of our own: a hang is left to the test runner's timeout.
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t written = ::write(inFd, input.constData() + sent, size_t(input.size() - sent));
            if (written > 0) {
                sent += written;
            }
            if (sent == input.size() || (written < 0 && errno != EAGAIN && errno != EINTR)) {
                closeFd(inFd);
            }
        }
        int *readable[2] = {&outFd, &errFd};
        QByteArray *sinks[2] = {&run.out, &run.err};
        for (int i = 0; i < 2; ++i) {
            if (*readable[i] < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = ::read(*readable[i], buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, int(count));
            } else if (count == 0 || errno != EINTR) {
                closeFd(*readable[i]);
            }
        }
    }
    closeFd(inFd), closeFd(outFd), closeFd(errFd);

    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (run.started && waited == pid && WIFEXITED(status)) {
        run.finished = true;
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

// One run of the hardel tool: its exit code and what it wrote.
struct HardelRun {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;

    QStringList outLines() const
    {
        QStringList lines = out.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }
};

// The environment the tool runs in: it names no machine, so each test chooses its own with
// --machine; no message pattern or logging rule of the caller's changes what it writes; and the
// locale is UTF-8 (which the tree's lines depend on) wherever the tests run.
inline QProcessEnvironment hardelEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("HARDEL_FAKEHW"));
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    return environment;
}

// The command line that starts the tool with @p arguments: a cross build starts it through its
// emulator, as ctest starts the tests.
inline QStringList hardelCommand(const QStringList &arguments)
{
#ifdef HARDEL_TOOL_EMULATOR
    QStringList command = QStringLiteral(HARDEL_TOOL_EMULATOR).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    command << QStringLiteral(HARDEL_TOOL) << arguments;
#else
    QStringList command = QStringList{QStringLiteral(HARDEL_TOOL)} + arguments;
#endif
    return command;
}

inline HardelRun hardelRun(const ProgramRun &ran)
{
    HardelRun run;
    run.finished = ran.finished;
    run.exitCode = ran.exitCode;
    run.out = QString::fromUtf8(ran.out);
    run.err = QString::fromUtf8(ran.err);
    return run;
}

// The lines of a shell transcript that report a signal.
inline QStringList signalLines(const QString &transcript)
{
    QStringList lines;
    for (const QString &line : transcript.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("signal "))) {
            lines << line;
        }
    }
    return lines;
}

// Runs the tool with @p arguments, feeding @p input to its standard input, in @p environment.
inline HardelRun runHardel(const QStringList &arguments, const QByteArray &input = QByteArray(),
                           const QString &workingDirectory = QString(),
                           const QProcessEnvironment &environment = hardelEnvironment())
{
    QStringList command = hardelCommand(arguments);
    const QString program = command.takeFirst();
    return hardelRun(runProgram(program, command, environment, input, workingDirectory));
}

inline QString testMachine()
{
    return QStringLiteral(HARDEL_TEST_DATA "/hardeltool.xml");
}

inline QString udi(const char *name)
{
    return QStringLiteral("/org/brunto/hardel/fakehw/") + QLatin1String(name);
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

#endif
