/*
 * Builds device names by appending a kind and a kernel name, number or mount point to a caller's
 * prefix. udi() picks the form from the udev subsystem and returns an empty string for a subsystem
 * it does not handle.
 */
#include <Hardel/private/linuxudi.h>

#include <QtCore/QByteArray>

#include <libudev.h>

using namespace Hardel::Backends::Linux;

QString LinuxUdi::prefix()
{
    return QStringLiteral("/org/brunto/hardel/linux");
}

QString LinuxUdi::computer(const QString &prefix)
{
    return prefix + QStringLiteral("/computer");
}

QString LinuxUdi::udi(const QString &prefix, udev_device *device)
{
    const char *subsystem = udev_device_get_subsystem(device);
    const char *sysname = udev_device_get_sysname(device);
    if (!subsystem || !sysname) {
        return QString();
    }
    // As a QByteArray, the comparisons below test the text, not the pointer.
    const QByteArray kind(subsystem);
    const QString name = QString::fromUtf8(sysname);
    if (kind == "block") {
        return block(prefix, name);
    }
    if (kind == "power_supply") {
        return prefix + QStringLiteral("/power_supply/") + name;
    }
    if (kind == "cpu") {
        // The sysnum is the trailing digits of the kernel name, so "cpu0" gives "/cpu/0"; without
        // such digits it is null and the result is empty.
        const char *number = udev_device_get_sysnum(device);
        return number ? prefix + QStringLiteral("/cpu/") + QLatin1String(number) : QString();
    }
    if (kind == "usb") {
        return prefix + QStringLiteral("/usb/") + name;
    }
    return QString();
}

QString LinuxUdi::block(const QString &prefix, const QString &kernelName)
{
    return prefix + QStringLiteral("/block/") + kernelName;
}

QString LinuxUdi::disc(const QString &driveUdi)
{
    return driveUdi + QStringLiteral("/disc");
}

// The mount point's own leading slash separates it from "networkshare": "/mnt/my disk" becomes
// "/networkshare/mnt/my%20disk".
QString LinuxUdi::networkShare(const QString &prefix, const QString &mountPoint)
{
    // Slashes stay readable; everything a UDI should not hold (blanks, %) is escaped.
    return prefix + QStringLiteral("/networkshare")
        + QString::fromLatin1(mountPoint.toUtf8().toPercentEncoding("/._-"));
}
