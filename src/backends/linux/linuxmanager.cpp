/*
 * Keeps a live table of device records in step with udev, the kernel's mount table and UPower. The
 * constructor reads the mounts, starts listening to udev and then enumerates. Later events go
 * through processEvents() to handle(), which re-reads the device and inserts, updates or removes
 * its record before the matching signal is sent. Lost events and renames fall back to
 * resynchronize(), a full comparison. Mount changes arrive through reloadMountTable(), and
 * batteries are refreshed by UPower's pushes or by a timer. The records are shared with the device
 * objects made from them, so an update reaches those objects too.
 */
#include <Hardel/private/linuxmanager.h>

#include <Hardel/private/linuxdevice.h>
#include <Hardel/private/linuxdevicereader.h>
#include <Hardel/private/linuxdevicerecord_p.h>
#include <Hardel/private/linuxmounttable.h>
#include <Hardel/private/linuxudi.h>
#include <Hardel/private/rootdevice.h>
#include <Hardel/private/upowerclient.h>

#include <QtCore/QFile>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSharedPointer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>

#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

namespace
{
Q_LOGGING_CATEGORY(lcLinux, "bx.hardel.backends.linux", QtWarningMsg)

// The subsystems whose devices the backend shows; the monitor takes every event, so that a
// gap in the kernel's sequence numbers means events were lost.
const char *const subsystems[] = {"block", "power_supply", "cpu", "usb"};
}

// Holds the tables and the native handles. The functions here that change the tables leave them
// complete before they emit the manager's signals, so a slot can query the manager at once.
class LinuxManager::Private
{
public:
    Private(LinuxManager *q, const QString &mountInfoPath)
        : q(q)
        , prefix(LinuxUdi::prefix())
        , reader(prefix)
        , mountInfoPath(mountInfoPath)
    {
    }

    using Record = QSharedPointer<LinuxDeviceRecord>;

    QList<LinuxDeviceData> enumerate();
    void insert(const LinuxDeviceData &data);
    void remove(const QString &udi);
    void handle(udev_device *device);
    void update(const Record &record, const LinuxDeviceData &fresh);
    void refreshSlaves(const QStringList &slaveUdis);
    // Fills the data and returns true only if the device still exists and the reader shows it; the
    // data is meant to be used only then.
    bool readFresh(const QString &sysPath, LinuxDeviceData *data);
    QByteArray readMountInfo();
    void watchMountInfo();
    void applyMounts(LinuxDeviceData *data) const;

    LinuxManager *q;
    QString prefix;
    LinuxDeviceReader reader;
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    QSocketNotifier *monitorNotifier = nullptr;
    // The highest sequence number received, 0 before the first event.
    unsigned long long lastSeqnum = 0;

    QString mountInfoPath;
    // Stays -1 unless a file under /proc/ was opened, and so also decides how readMountInfo()
    // reads.
    int mountFd = -1;
    QSocketNotifier *mountNotifier = nullptr;
    QFileSystemWatcher *mountWatcher = nullptr;
    // The table last parsed. It must be current before enumerate() or readFresh() runs, since both
    // take mount states from it.
    LinuxMountTable mounts;

    QHash<QString, Record> records;
    // The same udis as in the hash, in the order they were inserted; the hash alone would give
    // listings no stable order.
    QStringList order;
    QHash<quint64, QString> blockByDevnum; ///< the record a mount of the device number concerns
    // Mount point to the udi of its share, so that an unmounted share can be found without a
    // device number.
    QHash<QString, QString> shareByMountPoint;

    QTimer powerTimer;
    // The running sum of the deltas given to watchBatteries(); polling is considered only while it
    // is above zero.
    int batteries = 0;

    // UPower's values replace the kernel reading of the batteries it knows, and arrive as pushes.
    UPowerClient *upower = nullptr;
    void startUPower();
    void applyUPower(LinuxDeviceData *data) const;
    bool coveredByUPower(const LinuxDeviceData &data) const;
    void updatePowerTimer();
    Record powerSupplyNamed(const QString &supplyName) const;
};

void LinuxManager::Private::startUPower()
{
    upower = new UPowerClient(QDBusConnection::systemBus(), q);
    QObject::connect(upower, &UPowerClient::batteryChanged, q, [this](const QString &supplyName) {
        // The update starts from a copy of the current data, so whatever UPower does not supply
        // stays as it was. A supply without a record is ignored.
        if (const Record record = powerSupplyNamed(supplyName)) {
            LinuxDeviceData fresh = record->data;
            applyUPower(&fresh);
            record->update(fresh);
        }
        // Coverage may have changed with this push: when the last polled battery becomes known to
        // UPower, the timer stops here.
        updatePowerTimer();
    });
    QObject::connect(upower, &UPowerClient::batteryRemoved, q, [this](const QString &supplyName) {
        LinuxDeviceData fresh;
        const Record record = powerSupplyNamed(supplyName);
        if (record && readFresh(record->data.sysPath, &fresh)) {
            record->update(fresh); // the kernel's reading again
        }
        updatePowerTimer();
    });
}

LinuxManager::Private::Record LinuxManager::Private::powerSupplyNamed(const QString &supplyName) const
{
    for (const Record &record : records) {
        // UPower's supply name is matched with the last part of the sysfs path, so a path ending
        // in "/power_supply/BAT0" matches "BAT0".
        if (record->data.kind == LinuxDeviceData::PowerSupply && record->data.sysPath.section(QLatin1Char('/'), -1) == supplyName) {
            return record;
        }
    }
    return Record();
}

void LinuxManager::Private::applyUPower(LinuxDeviceData *data) const
{
    // Does nothing for other kinds of device or while UPower has no valid values, which lets
    // readFresh() call it for whatever it has read.
    if (coveredByUPower(*data)) {
        upower->battery(data->sysPath.section(QLatin1Char('/'), -1)).applyTo(data);
    }
}

bool LinuxManager::Private::coveredByUPower(const LinuxDeviceData &data) const
{
    // The null test comes first because the client does not exist until batteries are first
    // watched.
    return upower && data.kind == LinuxDeviceData::PowerSupply && data.interfaces.contains(DeviceInterface::Battery)
        && upower->battery(data.sysPath.section(QLatin1Char('/'), -1)).isValid();
}

void LinuxManager::Private::updatePowerTimer()
{
    // The kernel is read on a timer only for batteries that UPower does not push.
    bool needed = false;
    if (batteries > 0) {
        for (const Record &record : records) {
            if (record->data.kind == LinuxDeviceData::PowerSupply && record->data.interfaces.contains(DeviceInterface::Battery)
                && !coveredByUPower(record->data)) {
                needed = true;
                break;
            }
        }
    }
    // A running timer is left alone. Starting it again would reset its countdown, and frequent
    // UPower pushes could then keep it from ever firing.
    if (needed && !powerTimer.isActive()) {
        powerTimer.start();
    } else if (!needed) {
        powerTimer.stop();
    }
}

// Builds the full list of devices without touching the records, so that the constructor can insert
// it and resynchronize() can compare it. The computer comes first, and without a udev context it
// is the only entry.
QList<LinuxDeviceData> LinuxManager::Private::enumerate()
{
    QList<LinuxDeviceData> list{reader.computer()};
    if (!context) {
        return list;
    }
    // Must precede the reading of the processors, because the reader keeps the parsed cpuinfo
    // blocks and looks processors up in them.
    reader.readCpuInfo();
    for (const char *subsystem : subsystems) {
        // Remembers where this subsystem begins, so that the sort below moves only the processors
        // and leaves the devices before them in place.
        const int firstOfSubsystem = list.size();
        udev_enumerate *enumerate = udev_enumerate_new(context);
        udev_enumerate_add_match_subsystem(enumerate, subsystem);
        udev_enumerate_scan_devices(enumerate);
        for (udev_list_entry *entry = udev_enumerate_get_list_entry(enumerate); entry; entry = udev_list_entry_get_next(entry)) {
            // A device that went away since the scan is simply not there.
            udev_device *device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device) {
                continue;
            }
            LinuxDeviceData data;
            if (reader.read(device, &data)) {
                applyMounts(&data);
                list.append(data);
                // The disc is listed directly after its drive. insert() relies on this order for
                // the device number the two share, and resynchronize() relies on it when it
                // removes in reverse.
                if (data.hasMedia) {
                    LinuxDeviceData disc = reader.disc(data);
                    applyMounts(&disc);
                    list.append(disc);
                }
            }
            udev_device_unref(device);
        }
        // The entries walked above belong to the enumeration, so it is released only after the
        // loop.
        udev_enumerate_unref(enumerate);
        if (qstrcmp(subsystem, "cpu") == 0) {
            // By number, as the kernel counts them, not as their paths sort (cpu10 before cpu2).
            std::stable_sort(list.begin() + firstOfSubsystem, list.end(),
                             [](const LinuxDeviceData &a, const LinuxDeviceData &b) { return a.number < b.number; });
        }
    }
    QSet<QString> sharePoints;
    for (const LinuxMountTable::Mount &mount : mounts.mounts()) {
        // Several mounts can be stacked on one mount point. Only the first in the table becomes a
        // share, the same rule that reloadMountTable() follows.
        if (LinuxMountTable::isNetworkShare(mount) && !sharePoints.contains(mount.mountPoint)) {
            sharePoints.insert(mount.mountPoint);
            list.append(reader.networkShare(mount));
        }
    }
    return list;
}

// Copies the mount state for a block device or disc from the current table by device number; other
// kinds are left untouched. A drive with media keeps the state it was read with.
void LinuxManager::Private::applyMounts(LinuxDeviceData *data) const
{
    if (data->kind == LinuxDeviceData::Block && data->hasMedia) {
        return; // the disc in the drive is what is mounted
    }
    if (data->kind == LinuxDeviceData::Block || data->kind == LinuxDeviceData::OpticalDisc) {
        LinuxDeviceReader::applyMount(data, mounts.mountOf(data->devnum));
    }
}

// Adds a record and its lookup entries without sending a signal; callers emit deviceAdded()
// afterwards where it is wanted. A udi that is already listed keeps its place in the order.
void LinuxManager::Private::insert(const LinuxDeviceData &data)
{
    if (!records.contains(data.udi)) {
        order.append(data.udi);
    }
    records.insert(data.udi, Record::create(data, q));
    if (data.kind == LinuxDeviceData::Block || data.kind == LinuxDeviceData::OpticalDisc) {
        // A drive and its disc have the same number, so the later insert wins. The disc must
        // follow its drive for mounts to reach the disc.
        blockByDevnum.insert(data.devnum, data.udi);
    } else if (data.kind == LinuxDeviceData::NetworkShare) {
        shareByMountPoint.insert(data.mountPath, data.udi);
    }
}

void LinuxManager::Private::remove(const QString &udi)
{
    // Taking the record out of the hash keeps it alive in this pointer, so its data can still be
    // read while the other tables are cleaned up.
    const Record record = records.take(udi);
    if (!record) {
        return;
    }
    order.removeOne(udi);
    const LinuxDeviceData &data = record->data;
    if (data.kind == LinuxDeviceData::OpticalDisc) {
        blockByDevnum.insert(data.devnum, data.parentUdi); // the drive again
    } else if (data.kind == LinuxDeviceData::Block && blockByDevnum.value(data.devnum) == udi) {
        blockByDevnum.remove(data.devnum);
    } else if (data.kind == LinuxDeviceData::NetworkShare) {
        shareByMountPoint.remove(data.mountPath);
    }
}

bool LinuxManager::Private::readFresh(const QString &sysPath, LinuxDeviceData *data)
{
    udev_device *device = udev_device_new_from_syspath(context, sysPath.toUtf8().constData());
    if (!device) {
        return false;
    }
    const bool shown = reader.read(device, data);
    udev_device_unref(device);
    if (shown) {
        // Mounts and UPower are applied last because the reader supplies only what udev and sysfs
        // hold; UPower's values must overwrite the kernel's battery reading, not the reverse.
        applyMounts(data);
        applyUPower(data);
    }
    return shown;
}

// Updates a record together with the disc that depends on it. Media going away removes the disc,
// media arriving adds it, and media that stays updates it. Devices without media pass straight to
// the record's own update().
void LinuxManager::Private::update(const Record &record, const LinuxDeviceData &fresh)
{
    const bool hadMedia = record->data.hasMedia;
    const QString discUdi = LinuxUdi::disc(fresh.udi);
    if (hadMedia && !fresh.hasMedia) {
        // The disc goes before the drive says it has none.
        remove(discUdi);
        Q_EMIT q->deviceRemoved(discUdi);
    }
    record->update(fresh);
    if (fresh.hasMedia) {
        LinuxDeviceData disc = reader.disc(fresh);
        // This matters for a disc that is about to be inserted. For a known one, the record's
        // update() keeps the mount state it already has.
        applyMounts(&disc);
        const Record known = records.value(discUdi);
        if (known) {
            known->update(disc);
        } else {
            insert(disc);
            Q_EMIT q->deviceAdded(discUdi);
        }
    }
}

void LinuxManager::Private::refreshSlaves(const QStringList &slaveUdis)
{
    // A device built on others opens or closes them (an encrypted container is open while its
    // cleartext device exists).
    for (const QString &slave : slaveUdis) {
        // Slaves without a record are skipped. Each is read again through its stored path and
        // passed to update(), which does not come back here, so the refresh goes one level down
        // and cannot recurse.
        const Record record = records.value(slave);
        LinuxDeviceData fresh;
        if (record && readFresh(record->data.sysPath, &fresh)) {
            update(record, fresh);
        }
    }
}

// Brings the tables in line with one udev event. Apart from "remove" and "move", the action does
// not matter: the device is read again, and whether a record exists decides between update and
// insert. An "add" for a known device is therefore harmless, and a "change" can introduce a new
// one.
void LinuxManager::Private::handle(udev_device *device)
{
    const QString udi = LinuxUdi::udi(prefix, device);
    if (udi.isEmpty()) {
        return;
    }
    const QByteArray action(udev_device_get_action(device));
    const Record known = records.value(udi);
    if (action == "remove") {
        // Events for devices that were never shown end here, without a signal.
        if (!known) {
            return;
        }
        const QStringList slaves = known->data.slaveUdis;
        // The disc has no udev event of its own, so it has to be removed along with its drive, and
        // before it.
        if (known->data.hasMedia) {
            const QString disc = LinuxUdi::disc(udi);
            remove(disc);
            Q_EMIT q->deviceRemoved(disc);
        }
        remove(udi);
        Q_EMIT q->deviceRemoved(udi);
        // Done after the removal, when the device built on them is gone, so that an encrypted
        // container is read as it is now.
        refreshSlaves(slaves);
        return;
    }
    if (action == "move") {
        q->resynchronize(); // the old name is only in DEVPATH_OLD; a full comparison is simplest
        return;
    }

    LinuxDeviceData data;
    // A processor that has just come online may have no block in the cpuinfo read earlier, so the
    // file is parsed again before the device is read.
    if (qstrcmp(udev_device_get_subsystem(device), "cpu") == 0) {
        reader.readCpuInfo();
    }
    // The event carries the properties udev has just written; reading the device afresh also
    // gives the attributes of this moment.
    const bool shown = readFresh(QString::fromUtf8(udev_device_get_syspath(device)), &data);
    if (!shown) {
        if (known) {
            remove(udi);
            Q_EMIT q->deviceRemoved(udi);
        }
        return;
    }
    if (known) {
        update(known, data);
    } else {
        // The drive is inserted and announced before its disc, so a listener that looks up the
        // disc's parent finds it.
        insert(data);
        Q_EMIT q->deviceAdded(udi);
        if (data.hasMedia) {
            LinuxDeviceData disc = reader.disc(data);
            applyMounts(&disc);
            insert(disc);
            Q_EMIT q->deviceAdded(disc.udi);
        }
    }
    refreshSlaves(data.slaveUdis);
}

// Returns the whole mount table as text, through the watched descriptor if there is one and by
// opening the path otherwise. The result is empty when the file cannot be opened or rewound.
QByteArray LinuxManager::Private::readMountInfo()
{
    if (mountFd >= 0) {
        // The same descriptor that is polled: reading it again is what re-arms the notification.
        QByteArray text;
        char buffer[16384];
        if (lseek(mountFd, 0, SEEK_SET) < 0) {
            return text;
        }
        // One read may return only part of the table, so reading goes on until nothing more comes.
        // A table of 40000 bytes needs at least three reads with this buffer, plus the one that
        // returns 0.
        for (;;) {
            const ssize_t got = ::read(mountFd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            text.append(buffer, int(got));
        }
        return text;
    }
    QFile file(mountInfoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

// Sets up one of two watches, chosen by the path. Both end in reloadMountTable(), which reads the
// table again as a whole.
void LinuxManager::Private::watchMountInfo()
{
    if (mountInfoPath.startsWith(QLatin1String("/proc/"))) {
        // The kernel flags a change of the mount table as an exceptional condition on the file.
        mountFd = ::open(QFile::encodeName(mountInfoPath).constData(), O_RDONLY | O_CLOEXEC);
        if (mountFd >= 0) {
            mountNotifier = new QSocketNotifier(mountFd, QSocketNotifier::Exception, q);
            QObject::connect(mountNotifier, &QSocketNotifier::activated, q, &LinuxManager::reloadMountTable);
            return;
        }
        qCWarning(lcLinux) << "Couldn't open" << mountInfoPath << "- mounts are not watched";
        return;
    }
    // A stand-in file (tests): watch it as a file, again after it has been replaced.
    mountWatcher = new QFileSystemWatcher(q);
    mountWatcher->addPath(mountInfoPath);
    QObject::connect(mountWatcher, &QFileSystemWatcher::fileChanged, q, [this]() {
        // QFileSystemWatcher drops a path once its file has been removed or replaced, so without
        // this only the first replacement would be noticed.
        if (!mountWatcher->files().contains(mountInfoPath)) {
            mountWatcher->addPath(mountInfoPath);
        }
        q->reloadMountTable();
    });
}

LinuxManager::LinuxManager(QObject *parent, const QString &mountInfoPath)
    : Ifaces::DeviceManager(parent)
    , d(new Private(this, mountInfoPath))
{
    // The watch comes before the first read because it opens the descriptor that readMountInfo()
    // uses. Both come before enumerate(), which takes mount states from the parsed table.
    d->watchMountInfo();
    d->mounts.parse(d->readMountInfo());

    d->context = udev_new();
    if (!d->context) {
        qCWarning(lcLinux) << "Couldn't create a udev context - only the computer is shown";
    } else {
        // Listen before enumerating, so that nothing that happens in between is lost.
        d->monitor = udev_monitor_new_from_netlink(d->context, "udev");
        if (d->monitor && udev_monitor_enable_receiving(d->monitor) >= 0) {
            d->monitorNotifier = new QSocketNotifier(udev_monitor_get_fd(d->monitor), QSocketNotifier::Read, this);
            connect(d->monitorNotifier, &QSocketNotifier::activated, this, &LinuxManager::processEvents);
        } else {
            qCWarning(lcLinux) << "Couldn't listen to udev - devices are not watched";
            // A monitor that cannot receive is released and reset to null, which processEvents()
            // and the destructor test for. The devices are still enumerated once.
            if (d->monitor) {
                udev_monitor_unref(d->monitor);
                d->monitor = nullptr;
            }
        }
    }
    // The initial devices are inserted without deviceAdded(), since nobody can be connected to
    // this object yet.
    for (const LinuxDeviceData &data : d->enumerate()) {
        d->insert(data);
    }

    // Only configured here; updatePowerTimer() starts it once batteries are watched and at least
    // one needs polling.
    d->powerTimer.setInterval(defaultPowerSupplyInterval);
    connect(&d->powerTimer, &QTimer::timeout, this, &LinuxManager::refreshPowerSupplies);
}

LinuxManager::~LinuxManager()
{
    // Records may outlive the manager in device objects the frontend still holds.
    for (const Private::Record &record : qAsConst(d->records)) {
        record->manager.clear();
    }
    // The notifiers go before the descriptors they watch are closed, and the monitor is released
    // before the context it was created from.
    delete d->monitorNotifier;
    delete d->mountNotifier;
    if (d->mountFd >= 0) {
        ::close(d->mountFd);
    }
    if (d->monitor) {
        udev_monitor_unref(d->monitor);
    }
    if (d->context) {
        udev_unref(d->context);
    }
}

QString LinuxManager::managedPrefix() const
{
    return d->prefix;
}

QSet<DeviceInterface::Type> LinuxManager::offeredTypes() const
{
    return {DeviceInterface::GenericInterface, DeviceInterface::Processor,     DeviceInterface::Block,
            DeviceInterface::StorageAccess,    DeviceInterface::StorageDrive,  DeviceInterface::OpticalDrive,
            DeviceInterface::StorageVolume,    DeviceInterface::OpticalDisc,   DeviceInterface::Camera,
            DeviceInterface::PortableMediaPlayer, DeviceInterface::Battery,    DeviceInterface::NetworkShare};
}

QStringList LinuxManager::allUdis() const
{
    return d->order;
}

// Lists udis in insertion order. An empty parent means no restriction by parent, and both Unknown
// and GenericInterface accept devices whatever their interface set holds, because that set does
// not list the generic interface.
QStringList LinuxManager::selectUdis(const QString &parentUdi, DeviceInterface::Type type) const
{
    QStringList result;
    for (const QString &udi : qAsConst(d->order)) {
        const LinuxDeviceData &data = d->records.value(udi)->data;
        if (!parentUdi.isEmpty() && data.parentUdi != parentUdi) {
            continue;
        }
        if (type != DeviceInterface::Unknown && type != DeviceInterface::GenericInterface && !data.interfaces.contains(type)) {
            continue;
        }
        if (type == DeviceInterface::GenericInterface && data.kind == LinuxDeviceData::Computer) {
            continue; // the synthetic computer has no properties of its own
        }
        result.append(udi);
    }
    return result;
}

// Collects what is accessible now from the records alone; no mount table or device is read.
QVector<LinuxManager::Entry> LinuxManager::mountedStorage() const
{
    QVector<Entry> mounted;
    for (const QString &udi : qAsConst(d->order)) {
        const LinuxDeviceData &data = d->records.value(udi)->data;
        if (!data.interfaces.contains(DeviceInterface::StorageAccess) || !data.accessible) {
            continue;
        }
        Entry entry;
        entry.udi = udi;
        entry.filePath = data.mountPath;
        entry.isVolume = data.interfaces.contains(DeviceInterface::StorageVolume);
        entry.usage = data.usage;
        mounted.append(entry);
    }
    return mounted;
}

// Creates a new object on each call, or returns null for an unknown udi. Objects made for the same
// device share one record and so show the same state.
QObject *LinuxManager::makeDeviceObject(const QString &udi)
{
    const Private::Record record = d->records.value(udi);
    if (!record) {
        return nullptr;
    }
    if (record->data.kind == LinuxDeviceData::Computer) {
        auto *computer = new Shared::RootDevice(udi, QString());
        computer->setVendor(record->data.vendor);
        computer->setProduct(record->data.product);
        computer->setDescription(record->data.product);
        computer->setIcon(QStringLiteral("system"));
        return computer;
    }
    return new LinuxDevice(record);
}

void LinuxManager::setPowerSupplyInterval(int milliseconds)
{
    // QTimer applies a new interval to a running timer as well, and a stopped one stays stopped.
    d->powerTimer.setInterval(milliseconds);
}

int LinuxManager::powerSupplyInterval() const
{
    return d->powerTimer.interval();
}

bool LinuxManager::isRefreshingPowerSupplies() const
{
    return d->powerTimer.isActive();
}

// Callers pass a positive delta when they begin to watch batteries and a negative one when they
// stop. The first watcher creates the UPower client, which is then kept even if the sum falls back
// to zero.
void LinuxManager::watchBatteries(int delta)
{
    d->batteries += delta;
    if (d->batteries > 0 && !d->upower) {
        d->startUPower();
    }
    d->updatePowerTimer();
}

// Drains the monitor's socket completely, since one notification can stand for many queued events,
// and tracks sequence numbers to detect losses.
void LinuxManager::processEvents()
{
    if (!d->monitor) {
        return;
    }
    bool lost = false;
    for (;;) {
        // Cleared first because a null device may come back without an error being set; an old
        // value left in errno would then be mistaken for the reason.
        errno = 0;
        udev_device *device = udev_monitor_receive_device(d->monitor);
        if (!device) {
            // ENOBUFS: the kernel dropped events because the socket was full.
            if (errno == ENOBUFS) {
                lost = true;
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == 0) {
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            break; // a malformed message is skipped by libudev itself
        }
        const unsigned long long seqnum = udev_device_get_seqnum(device);
        if (seqnum > 0) {
            // After 41, event 42 is handled normally, but 43 means that 42 was missed. The very
            // first event has nothing to be compared with.
            if (d->lastSeqnum > 0 && seqnum > d->lastSeqnum + 1) {
                lost = true;
            }
            if (seqnum > d->lastSeqnum) {
                d->lastSeqnum = seqnum;
            }
        }
        // After a loss the remaining events are still received and counted but not handled,
        // because the full comparison below covers them too.
        if (!lost) {
            d->handle(device);
        }
        udev_device_unref(device);
    }
    if (lost) {
        qCDebug(lcLinux) << "udev events were lost - enumerating again";
        resynchronize();
    }
}

// Compares a new enumeration with the records and announces only the differences: removals first,
// then updates and additions in enumeration order.
void LinuxManager::resynchronize()
{
    const QList<LinuxDeviceData> fresh = d->enumerate();
    QSet<QString> present;
    for (const LinuxDeviceData &data : fresh) {
        present.insert(data.udi);
    }
    // A copy, because remove() changes the order during the loop. Walking it backwards removes a
    // disc before its drive, so the shared device number is handed back and then cleared properly.
    const QStringList known = d->order;
    for (auto it = known.crbegin(); it != known.crend(); ++it) {
        if (!present.contains(*it)) {
            d->remove(*it);
            Q_EMIT deviceRemoved(*it);
        }
    }
    for (const LinuxDeviceData &data : fresh) {
        const Private::Record record = d->records.value(data.udi);
        if (record) {
            // Uses the record's own update() and not the one that also handles media, because
            // discs are entries of their own in this list and would be processed twice.
            record->update(data);
        } else {
            d->insert(data);
            Q_EMIT deviceAdded(data.udi);
        }
    }
}

// Replaces the mount table and works out which records it affects. The old table is kept for the
// comparison, and the new one is in place before any signal is sent.
void LinuxManager::reloadMountTable()
{
    LinuxMountTable fresh;
    fresh.parse(d->readMountInfo());
    const LinuxMountTable old = d->mounts;
    d->mounts = fresh;
    qCDebug(lcLinux) << "Mount table changed:" << fresh.mounts().size() << "mounts";

    // Only devices mounted before or after can have changed: the cost follows the table.
    auto compare = [this, &old, &fresh](quint64 device) {
        const LinuxMountTable::Mount *before = old.mountOf(device);
        const LinuxMountTable::Mount *after = fresh.mountOf(device);
        // Nothing changed if the device is unmounted in both tables or has the same mount point in
        // both. A move from /mnt/a to /mnt/b goes on, as does a mount or an unmount.
        if ((before == nullptr) == (after == nullptr) && (!before || before->mountPoint == after->mountPoint)) {
            return;
        }
        const Private::Record record = d->records.value(d->blockByDevnum.value(device));
        if (!record) {
            return;
        }
        const bool wasAccessible = record->data.accessible;
        const QString wasPath = record->data.mountPath;
        LinuxDeviceReader::applyMount(&record->data, after);
        if (record->data.accessible != wasAccessible || record->data.mountPath != wasPath) {
            Q_EMIT record->accessibilityChanged(record->data.accessible);
        }
    };
    for (auto it = old.mountedDevices().cbegin(); it != old.mountedDevices().cend(); ++it) {
        compare(it.key());
    }
    for (auto it = fresh.mountedDevices().cbegin(); it != fresh.mountedDevices().cend(); ++it) {
        // Devices in both tables were already compared in the first loop.
        if (!old.mountedDevices().contains(it.key())) {
            compare(it.key());
        }
    }

    // Network shares come and go with their mounts.
    QHash<QString, const LinuxMountTable::Mount *> shares;
    for (const LinuxMountTable::Mount &mount : fresh.mounts()) {
        if (LinuxMountTable::isNetworkShare(mount) && !shares.contains(mount.mountPoint)) {
            shares.insert(mount.mountPoint, &mount);
        }
    }
    // A copy, since remove() deletes entries from the original while this loop runs.
    const QHash<QString, QString> knownShares = d->shareByMountPoint;
    for (auto it = knownShares.cbegin(); it != knownShares.cend(); ++it) {
        if (!shares.contains(it.key())) {
            d->remove(it.value());
            Q_EMIT deviceRemoved(it.value());
        }
    }
    for (auto it = shares.cbegin(); it != shares.cend(); ++it) {
        if (!d->shareByMountPoint.contains(it.key())) {
            const LinuxDeviceData share = d->reader.networkShare(*it.value());
            d->insert(share);
            Q_EMIT deviceAdded(share.udi);
        }
    }
}

// Runs on the timer and reads from the kernel each power supply that UPower does not cover. The
// udi list is copied and each record looked up again, because slots reached by the updates may
// change the tables. A supply that cannot be read keeps its last values.
void LinuxManager::refreshPowerSupplies()
{
    const QStringList udis = d->order;
    for (const QString &udi : udis) {
        const Private::Record record = d->records.value(udi);
        if (!record || record->data.kind != LinuxDeviceData::PowerSupply || d->coveredByUPower(record->data)) {
            continue;
        }
        LinuxDeviceData fresh;
        if (d->readFresh(record->data.sysPath, &fresh)) {
            record->update(fresh);
        }
    }
}
