/*
 * Keeps one device's state and turns each new reading into signals. Fresh data is compared with
 * the old, then stored, and only then announced, so a slot reading the record sees the new state.
 * Mount state has its own route through setMount(), and sysfs attributes are not stored at all but
 * read from disk on each request.
 */
#include <Hardel/private/linuxdevicerecord_p.h>
#include <Hardel/private/linuxmanager.h>

#include <Hardel/genericinterface.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

LinuxDeviceRecord::LinuxDeviceRecord(const LinuxDeviceData &data, LinuxManager *manager)
    : data(data)
    , manager(manager)
{
}

LinuxDeviceRecord::~LinuxDeviceRecord() = default;

void LinuxDeviceRecord::update(const LinuxDeviceData &fresh)
{
    // With old {A=1, B=2, D=5} and fresh {A=1, B=3, C=4} this yields B modified, C added and D
    // removed; A is left out.
    QMap<QString, int> changes;
    for (auto it = fresh.properties.cbegin(); it != fresh.properties.cend(); ++it) {
        const auto old = data.properties.constFind(it.key());
        if (old == data.properties.cend()) {
            changes.insert(it.key(), GenericInterface::PropertyAdded);
        } else if (old.value() != it.value()) {
            changes.insert(it.key(), GenericInterface::PropertyModified);
        }
    }
    for (auto it = data.properties.cbegin(); it != data.properties.cend(); ++it) {
        if (!fresh.properties.contains(it.key())) {
            changes.insert(it.key(), GenericInterface::PropertyRemoved);
        }
    }
    const bool wasAccessible = data.accessible;
    // The mount state comes from the mount table, not from udev: keep it across the update.
    const bool accessible = data.accessible;
    const QString mountPath = data.mountPath;
    data = fresh;
    if (data.kind == LinuxDeviceData::Block || data.kind == LinuxDeviceData::OpticalDisc) {
        // An open or closed encrypted container is the exception: its accessibility comes from the
        // fresh reading.
        if (!data.encrypted) {
            data.accessible = accessible;
            data.mountPath = mountPath;
        }
    }
    if (!changes.isEmpty()) {
        Q_EMIT propertyChanged(changes);
    }
    // Sent even when no property changed, because battery values such as the charge live in fields
    // outside the property map.
    Q_EMIT updated();
    if (wasAccessible != data.accessible) {
        Q_EMIT accessibilityChanged(data.accessible);
    }
}

void LinuxDeviceRecord::setMount(bool accessible, const QString &mountPath)
{
    // Compared before the assignment; a new path alone also counts as a change.
    const bool changed = accessible != data.accessible || mountPath != data.mountPath;
    data.accessible = accessible;
    data.mountPath = mountPath;
    if (changed) {
        Q_EMIT accessibilityChanged(accessible);
    }
}

QVariant LinuxDeviceRecord::attribute(const QString &name) const
{
    // Only plain names directly in the device's directory are accepted: "power/control" and ".."
    // both give an invalid value.
    if (data.sysPath.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        return QVariant();
    }
    QFile file(data.sysPath + QLatin1Char('/') + name);
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly)) {
        return QVariant();
    }
    // Attributes are short texts; a binary one (a descriptor table) is cut at its first bytes.
    QByteArray value = file.read(4096);
    while (value.endsWith('\n')) {
        value.chop(1);
    }
    return QString::fromUtf8(value);
}

QStringList LinuxDeviceRecord::attributeNames() const
{
    if (data.sysPath.isEmpty()) {
        return QStringList();
    }
    QStringList names;
    const QFileInfoList entries = QDir(data.sysPath).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // The uevent file only restates device properties as one text; attribute() can still read
        // it by name.
        if (entry.fileName() != QLatin1String("uevent")) {
            names << entry.fileName();
        }
    }
    return names;
}
