#ifndef HARDEL_BACKENDS_LINUX_LINUXMANAGER_H
#define HARDEL_BACKENDS_LINUX_LINUXMANAGER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers of the live
// backend, and may change from version to version.
//

#include <Hardel/Ifaces/devicemanager.h>
#include <Hardel/Ifaces/mountedstorage.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QScopedPointer>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * The live Linux backend: the running machine's devices as udev knows them, the mount table,
 * and hot-plug from udev's monitor, all in the thread that made the manager.
 *
 * Every change is read into the device's record before it is announced. Nothing here blocks on
 * a device: no device node is opened and no mounted file system asked (no statfs), so a sleeping
 * disk or a dead network mount cannot stall a listing. When the monitor socket overflows, the
 * manager enumerates again and announces exactly the difference.
 */
class HARDEL_EXPORT LinuxManager : public Ifaces::DeviceManager, public Ifaces::MountedStorage
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::MountedStorage)

public:
    /// How often power-supply values are read again while a Battery interface is alive, in ms.
    static const int defaultPowerSupplyInterval = 30000;

    explicit LinuxManager(QObject *parent = nullptr, const QString &mountInfoPath = QStringLiteral("/proc/self/mountinfo"));
    ~LinuxManager() override;

    QString managedPrefix() const override;
    QSet<Hardel::DeviceInterface::Type> offeredTypes() const override;
    QStringList allUdis() const override;
    QStringList selectUdis(const QString &parentUdi, Hardel::DeviceInterface::Type type) const override;
    QObject *makeDeviceObject(const QString &udi) override;
    /// Read from the records, which the device objects of one UDI share.
    QVector<Entry> mountedStorage() const override;

    /// Sets the power-supply refresh period (tests shorten it).
    void setPowerSupplyInterval(int milliseconds);
    int powerSupplyInterval() const;
    /// Whether power-supply values are being refreshed (some Battery interface is alive).
    bool isRefreshingPowerSupplies() const;

    /// Counts the Battery interfaces alive; the refresh timer runs while there are any.
    void watchBatteries(int delta);

public Q_SLOTS:
    /// Reads the monitor socket until it is empty.
    void processEvents();
    /// Reads the mount table once and announces the volumes whose mount state changed.
    void reloadMountTable();
    /// Reads every power supply's values again and announces what changed.
    void refreshPowerSupplies();
    /// Enumerates again and announces the difference from what was known.
    void resynchronize();

private:
    class Private;
    QScopedPointer<Private> d;
};
}
}
}

#endif
