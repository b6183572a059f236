/*
 * Runs a throwaway D-Bus daemon and the mock services on it as child processes. A successful
 * start() has to come first: it writes the configuration, reads the socket address from the
 * daemon's output and puts it in this process's environment, from which the mocks started later
 * inherit it. One named connection serves both to check the bus and to watch for service names.
 * Failures leave their text in a shared error string, and the list of running mocks decides what
 * may still be stopped.
 */
#include "privatesystembus.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusServiceWatcher>
#include <QtTest/QSignalSpy>

namespace
{
const QString python = QStringLiteral("/usr/bin/python3");
const QString controlName = QStringLiteral("hardel-test-control");
constexpr int startTimeout = 20000;

QString daemonPath()
{
    // Searched for in PATH, unlike the interpreter; the result is empty when nothing is found.
    return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
}

// The bus and the mocks are not under test: they run without the test's preloads (umockdev's,
// a sanitizer's runtime), which would redirect or fail them.
QProcessEnvironment helperEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    return environment;
}
}

PrivateSystemBus::PrivateSystemBus() = default;

PrivateSystemBus::~PrivateSystemBus()
{
    // Ends because stopMock() takes the mock out of the list. Mocks go first, while their bus
    // still runs, then the connection, then the daemon.
    while (!m_mocks.isEmpty())
        stopMock(m_mocks.first());
    // Qt keeps connections by name, so dropping this one lets a later bus in the same process use
    // the name for its own address.
    QDBusConnection::disconnectFromBus(controlName);
    if (m_daemon) {
        m_daemon->terminate();
        m_daemon->waitForFinished(5000);
        delete m_daemon;
    }
}

QString PrivateSystemBus::missingTools()
{
    if (daemonPath().isEmpty())
        return QStringLiteral("dbus-daemon is not installed (Debian: dbus)");
    if (!QFileInfo(python).isExecutable())
        return QStringLiteral("/usr/bin/python3 is not installed");
    QProcess probe;
    probe.setProcessEnvironment(helperEnvironment());
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
    // A missing module makes Python exit with a non-zero code; a probe that cannot start or
    // exceeds 20 seconds counts as missing too.
    if (!probe.waitForFinished(startTimeout) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("python3-dbusmock is not installed for /usr/bin/python3");
    return QString();
}

bool PrivateSystemBus::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    const QString config = m_dir.filePath(QStringLiteral("system-bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The socket is created inside the temporary directory. The policy must allow owning names and
    // passing messages, or the mocks could not claim theirs or be called.
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>system</type>\n"
                   "  <listen>unix:dir=%1</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow user=\"*\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "    <allow send_type=\"method_call\"/>\n"
                   "    <allow send_type=\"signal\"/>\n"
                   "    <allow send_type=\"method_return\"/>\n"
                   "    <allow send_type=\"error\"/>\n"
                   "    <allow receive_type=\"method_call\"/>\n"
                   "    <allow receive_type=\"signal\"/>\n"
                   "    <allow receive_type=\"method_return\"/>\n"
                   "    <allow receive_type=\"error\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    file.close();

    m_daemon = new QProcess;
    m_daemon->setProcessEnvironment(helperEnvironment());
    // Standard output must hold nothing but the address; standard error is kept apart for the
    // failure message.
    m_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon->start(daemonPath(), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    QDeadlineTimer deadline(startTimeout);
    QByteArray out;
    // Output may come in pieces, so reading goes on until the newline that ends the address. A
    // daemon that exits early ends the loop without using up the 20 seconds.
    while (!out.contains('\n') && !deadline.hasExpired() && m_daemon->state() != QProcess::NotRunning) {
        m_daemon->waitForReadyRead(int(deadline.remainingTime()));
        out += m_daemon->readAllStandardOutput();
    }
    m_address = QString::fromUtf8(out).trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address: ") + QString::fromLocal8Bit(m_daemon->readAllStandardError());
        return false;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    if (!control().isConnected()) {
        m_error = QStringLiteral("cannot connect to the private bus: ") + control().lastError().message();
        return false;
    }
    return true;
}

QString PrivateSystemBus::address() const
{
    return m_address;
}

QString PrivateSystemBus::errorString() const
{
    return m_error;
}

QDBusConnection PrivateSystemBus::control() const
{
    // Repeated calls return the same connection, since Qt looks the name up before opening a new
    // one.
    return QDBusConnection::connectToBus(m_address, controlName);
}

QProcess *PrivateSystemBus::startMock(const QString &templ, const QString &busName, const QByteArray &parameters)
{
    auto *mock = new QProcess;
    mock->setProcessEnvironment(helperEnvironment());
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock->setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                          QStringLiteral("--template"), templ};
    if (!parameters.isEmpty())
        arguments << QStringLiteral("--parameters") << QString::fromUtf8(parameters);
    // Listed before the wait, because stopMock() ignores processes it does not find in the list.
    m_mocks.append(mock);
    mock->start(python, arguments);
    if (!waitForName(busName, true, mock)) {
        // Deletes the process; the reason set by waitForName() stays readable through
        // errorString().
        stopMock(mock, true);
        return nullptr;
    }
    return mock;
}

void PrivateSystemBus::stopMock(QProcess *mock, bool kill)
{
    // Only the pointer is compared, so null or an already stopped mock is a harmless no-op.
    if (!m_mocks.removeOne(mock))
        return;
    if (kill)
        mock->kill();
    else
        mock->terminate();
    // After at most five seconds the object is deleted, which kills a process that is still
    // running.
    mock->waitForFinished(5000);
    delete mock;
}

bool PrivateSystemBus::waitForName(const QString &busName, bool owned, QProcess *mock)
{
    // Watching begins before the first query, so a change between the query and the wait is still
    // noticed.
    QDBusServiceWatcher watcher(busName, control(),
                                owned ? QDBusServiceWatcher::WatchForRegistration : QDBusServiceWatcher::WatchForUnregistration);
    QSignalSpy changed(&watcher, owned ? &QDBusServiceWatcher::serviceRegistered : &QDBusServiceWatcher::serviceUnregistered);
    QDeadlineTimer deadline(startTimeout);
    while (control().interface()->isServiceRegistered(busName).value() != owned) {
        if (mock->state() == QProcess::NotRunning) {
            m_error = QStringLiteral("the mock of %1 exited (code %2)").arg(busName).arg(mock->exitCode());
            return false;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the mock of %1 did not appear on the bus").arg(busName);
            return false;
        }
        // Wakes on the signal or after 200 ms, less near the deadline (150 ms left waits 150).
        // Running the event loop also lets the mock's state update, so an early exit is seen on
        // the next pass.
        changed.wait(qMin<int>(200, int(deadline.remainingTime())));
    }
    return true;
}
