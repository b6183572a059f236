#ifndef HARDEL_TESTS_LINUX_TESTBED_H
#define HARDEL_TESTS_LINUX_TESTBED_H

// A umockdev testbed for the live backend's tests: a machine made of sysfs entries and udev
// database records that libudev reads, under umockdev's preload, as if they were real.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <umockdev.h>

class Testbed
{
public:
    Testbed()
        : m_testbed(umockdev_testbed_new())
    {
    }
    ~Testbed() { g_object_unref(m_testbed); }
    Testbed(const Testbed &) = delete;
    Testbed &operator=(const Testbed &) = delete;

    static bool preloaded() { return umockdev_in_mock_environment(); }

    /// Adds the devices of a umockdev description ("P:", "E:", "A:", "L:" lines).
    bool add(const QByteArray &description)
    {
        GError *error = nullptr;
        const bool ok = umockdev_testbed_add_from_string(m_testbed, description.constData(), &error);
        report(error);
        return ok;
    }
    bool addFile(const QString &path)
    {
        GError *error = nullptr;
        const bool ok = umockdev_testbed_add_from_file(m_testbed, QFile::encodeName(path).constData(), &error);
        report(error);
        return ok;
    }
    /// While disabled, the process sees the real machine and changes are not announced.
    void disable() { umockdev_testbed_disable(m_testbed); }
    void enable() { umockdev_testbed_enable(m_testbed); }
    void remove(const QString &sysPath) { umockdev_testbed_remove_device(m_testbed, sysPath.toUtf8().constData()); }
    void uevent(const QString &sysPath, const char *action) { umockdev_testbed_uevent(m_testbed, sysPath.toUtf8().constData(), action); }
    void setProperty(const QString &sysPath, const char *key, const char *value)
    {
        umockdev_testbed_set_property(m_testbed, sysPath.toUtf8().constData(), key, value);
    }
    void setAttribute(const QString &sysPath, const char *name, const char *value)
    {
        umockdev_testbed_set_attribute(m_testbed, sysPath.toUtf8().constData(), name, value);
    }
    /// Writes a file below the testbed's root (umockdev redirects /proc and /sys there).
    bool writeFile(const QString &path, const QByteArray &content) const
    {
        const QString full = root() + path;
        QDir().mkpath(full.left(full.lastIndexOf(QLatin1Char('/'))));
        QFile file(full);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }
    QString root() const
    {
        gchar *dir = umockdev_testbed_get_root_dir(m_testbed);
        const QString path = QString::fromUtf8(dir);
        g_free(dir);
        return path;
    }
    static QString sys(const char *devicePath) { return QStringLiteral("/sys") + QLatin1String(devicePath); }

private:
    static void report(GError *error)
    {
        if (error) {
            qWarning("umockdev: %s", error->message);
            g_error_free(error);
        }
    }
    UMockdevTestbed *m_testbed;
};

#endif
