#ifndef HARDEL_DEVICEMANAGER_P_H
#define HARDEL_DEVICEMANAGER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// code and test drivers, and may change from version to version.
//

#include <Hardel/devicenotifier.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/managerbase_p.h>

#include <QtCore/QExplicitlySharedDataPointer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QVector>

namespace Hardel
{
class Device;
class DevicePrivate;
class StorageAccessIndex;
namespace Ifaces
{
class Device;
class DeviceManager;
class SharedDevices;
}

/// The per-thread device registry: one record per UDI, hot-plug re-announced as DeviceNotifier.
class HARDEL_EXPORT DeviceManagerPrivate : public DeviceNotifier, public ManagerBasePrivate
{
    Q_OBJECT

public:
    DeviceManagerPrivate();
    ~DeviceManagerPrivate() override;

    /// The calling thread's registry, made on first use.
    static DeviceManagerPrivate *instance();
    /// Whether the calling thread has made its registry already; makes none.
    static bool hasInstance();

    DevicePrivate *recordForUdi(const QString &udi);
    /// The record @p device holds.
    static DevicePrivate *recordHeldBy(const Device &device);
    QObject *backendDeviceFor(const QString &udi);
    /// The manager of @p udi when it shares its devices (see Ifaces::SharedDevices), or null.
    const Ifaces::SharedDevices *sharerOf(const QString &udi) const;
    /// Whether a manager serves @p udi: a UDI goes to the first whose prefix it begins with.
    bool serves(const QString &udi) const;
    /// Makes room for @p count records at once, for a listing that is about to make them.
    void expectRecords(int count);
    /**
     * The records of @p udis, in order, made where missing. @p udis is a manager's listing:
     * given the same list again (the same shared data, unchanged while the manager's devices
     * are) while every record found for it lives, the records are not looked up again.
     */
    const QVector<DevicePrivate *> &recordsForListing(const QStringList &udis);

    /// The thread's index of mounted file systems, made on first use.
    StorageAccessIndex *storageAccessIndex();

    /// Drops the entry of @p record; a record calls it from its destructor.
    void forgetRecord(DevicePrivate *record);

private Q_SLOTS:
    void _k_deviceAdded(const QString &udi);
    void _k_deviceRemoved(const QString &udi);
    void _k_destroyed(QObject *object);

private:
    QExplicitlySharedDataPointer<DevicePrivate> m_nullDevice;
    // The managers as device managers, with the UDI prefix each serves, found once: every record
    // asks for its backend object through them.
    struct Served {
        Ifaces::DeviceManager *manager;
        QString prefix;
        const Ifaces::SharedDevices *shared; // null when the manager shares none
    };
    QVector<Served> m_served;
    // The manager that @p udi goes to, or null.
    const Served *servedFor(const QString &udi) const;
    // Every entry is a live record: a record takes its entry out when it is destroyed. Every
    // live record has an entry, but for those of m_listedRecords while m_listingUnindexed.
    QHash<QString, DevicePrivate *> m_devicesMap;
    // A record of this registry, making its backend object on demand; not in the hash yet.
    DevicePrivate *newRecord(const QString &udi);
    // Puts the records of the last listing into the hash if they are not yet; every reader of
    // the hash calls it first.
    void indexListed();
    bool m_listingUnindexed = false;
    // The most records the registry has held: the hash keeps room for as many, so that
    // listing a large machine again and again does not shrink and regrow it each time.
    int m_roomFor = 0;
    // The last listing given to recordsForListing() and its records, valid while no record has
    // been destroyed since (m_recordsGone counts them). The list is held, so that its data
    // cannot be freed and another list be given at the same address.
    QStringList m_listed;
    QVector<DevicePrivate *> m_listedRecords;
    quint64 m_listedAt = 0;
    quint64 m_recordsGone = 0;
    // Holds handles of the storage accesses it indexes: it goes before the records do.
    StorageAccessIndex *m_storageAccessIndex = nullptr;
};
}

#endif
