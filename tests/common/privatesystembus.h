#ifndef HARDEL_TESTS_PRIVATESYSTEMBUS_H
#define HARDEL_TESTS_PRIVATESYSTEMBUS_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>

class QProcess;

/**
 * A D-Bus system bus of the test's own: a dbus-daemon with a configuration written here,
 * its address exported as DBUS_SYSTEM_BUS_ADDRESS, and python-dbusmock services on it. Start it
 * before anything in the process touches QDBusConnection::systemBus(), which reads the address
 * once. Everything started is stopped by the destructor.
 */
class PrivateSystemBus
{
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus &) = delete;
    PrivateSystemBus &operator=(const PrivateSystemBus &) = delete;

    /// Why this machine cannot run the bus and its mocks (dbus-daemon or python3-dbusmock
    /// missing); empty when it can.
    static QString missingTools();

    /// Starts the daemon and exports its address; false with errorString() on failure.
    bool start();
    QString address() const;
    QString errorString() const;

    /// A connection of the test's own to the bus, for steering mocks.
    QDBusConnection control() const;

    /**
     * Starts `/usr/bin/python3 -m dbusmock --system --template <templ>` with JSON
     * \p parameters and returns once \p busName is owned; null with errorString() on failure.
     * \p templ is a template name of python-dbusmock ("upower") or a path to a .py file.
     */
    QProcess *startMock(const QString &templ, const QString &busName, const QByteArray &parameters = QByteArray());
    /// Ends a mock: terminated and waited for, or killed (SIGKILL) so it leaves the bus at once.
    void stopMock(QProcess *mock, bool kill = false);

private:
    bool waitForName(const QString &busName, bool owned, QProcess *mock);

    QTemporaryDir m_dir;
    QProcess *m_daemon = nullptr;
    QList<QProcess *> m_mocks;
    QString m_address;
    QString m_error;
};

#endif
