/*
 * Builds the block-device part of a machine recording from sysfs and the links below /dev/disk.
 * RecordBlock::record() works in passes: it collects sysfs directories, reads each into a Block,
 * adds labels and UUIDs, lets stacked devices mark what their slaves hold, links parents, then
 * walks the tree and writes one RecordedDevice per Block. The order matters, since the later
 * passes find blocks by index and by kernel name, which needs the final, sorted list. A directory
 * without usable device numbers is skipped with a note to RecordFiles.
 */
#include "recordblock.h"

#include "recordfiles.h"
#include "recordmounts.h"

#include <Hardel/deviceinterface.h>
#include <Hardel/private/fakewords.h>
#include <Hardel/storagedrive.h>
#include <Hardel/storagevolume.h>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Fake::FakeWords;

namespace
{
// Well-known block majors.
const int ramMajor = 1;
const int floppyMajor = 2;
const int loopMajor = 7;
const int cdromMajor = 11;

// What a block device holds, as far as the devices built on it tell.
enum class Content { Unknown, LuksContainer, PlainCrypt, LvmMember, RaidMember };

// One block device as read from sysfs. The later passes of record() complete it: label, uuid,
// hasPartitions and content stay unset until the whole list is known.
struct Block {
    QString name;    ///< kernel name
    QString sysPath; ///< its sysfs directory, links resolved
    QString devName; ///< the device file below /dev
    QString partName;
    QString disk; ///< for a partition: the kernel name of its disk
    QString dmName;
    // Its prefix tells the kind of device-mapper device, as in "CRYPT-LUKS", "CRYPT-" or "LVM-".
    QString dmUuid;
    QString model;
    QString vendor;
    QString label;
    QString uuid;
    QStringList slaves;
    int major = 0;
    int minor = 0;
    // In 512-byte units; while negative, no size property is written.
    qint64 sectors = -1;
    int removable = -1; ///< -1 unknown
    bool partition = false;
    bool stacked = false; ///< device-mapper, RAID: made of other block devices
    bool raid = false;
    // Set from the partitions' side, so a disk whose partitions were all skipped keeps false.
    bool hasPartitions = false;
    // Told by the holder built on this device, never by the device itself.
    Content content = Content::Unknown;
};

// Splits the KEY=value lines at the first equals sign, so "PARTNAME=a=b" gives the value "a=b".
// Lines without a sign or with an empty key are dropped, and a repeated key keeps its last value.
QHash<QString, QString> uevent(const RecordFiles &files, const QString &dir)
{
    QHash<QString, QString> values;
    const QByteArray text = files.readBytes(dir + QStringLiteral("/uevent"), RecordFiles::attributeLimit);
    for (const QByteArray &line : text.split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0) {
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
    }
    return values;
}

// udev writes unsafe bytes of a link name as "\xHH" (a blank in a label is "\x20").
QString decodeLinkName(const QString &name)
{
    // Works on bytes, as an escape stands for one byte and a non-ASCII character takes several;
    // UTF-8 is decoded only once all of them are back.
    const QByteArray encoded = name.toUtf8();
    QByteArray bytes;
    for (int i = 0; i < encoded.size(); ++i) {
        // In "a\x20b" the backslash is at 1 and the digits at 3 and 4; after the blank is added, i
        // moves to 4 and the loop goes on at "b". A cut-off or non-hex escape is copied as it
        // stands.
        if (encoded.at(i) == '\\' && i + 3 < encoded.size() && encoded.at(i + 1) == 'x') {
            bool ok = false;
            const int value = encoded.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(value));
                i += 3;
                continue;
            }
        }
        bytes.append(encoded.at(i));
    }
    return QString::fromUtf8(bytes);
}

// Device file name (below /dev) to the name of its link in @p dir, the first in natural order.
QHash<QString, QString> diskLinks(const RecordFiles &files, const QString &dir)
{
    QHash<QString, QString> links;
    for (const QString &entry : files.entries(dir)) {
        const QString target = files.linkTarget(dir + QLatin1Char('/') + entry);
        if (!target.startsWith(QLatin1String("/dev/"))) {
            continue;
        }
        // Drops the five characters of "/dev/", so "/dev/sda1" becomes "sda1", the form that
        // Block::devName has.
        const QString devName = target.mid(5);
        if (!links.contains(devName)) {
            links.insert(devName, decodeLinkName(entry));
        }
    }
    return links;
}

// The bus a drive hangs on, as its path below /sys/devices shows it.
int busOf(const QString &sysPath)
{
    // A prefix counts only with digits and nothing else behind it: "usb1" matches "usb", while
    // "usb" and "usbmisc" do not.
    auto numbered = [](const QString &segment, const char *prefix) {
        const QLatin1String start(prefix);
        if (!segment.startsWith(start) || segment.size() == start.size()) {
            return false;
        }
        for (int i = start.size(); i < segment.size(); ++i) {
            if (!segment.at(i).isDigit()) {
                return false;
            }
        }
        return true;
    };
    const QStringList segments = sysPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    auto any = [&segments, &numbered](const char *prefix) {
        return std::any_of(segments.cbegin(), segments.cend(), [&](const QString &s) { return numbered(s, prefix); });
    };
    // The outermost bus counts: a USB stick is reached through SCSI emulation, a SATA disk
    // through libata's SCSI hosts.
    if (any("usb")) {
        return StorageDrive::Usb;
    }
    if (any("fw") || sysPath.contains(QLatin1String("/firewire"))) {
        return StorageDrive::Ieee1394;
    }
    // Asked before the SCSI test: a path through "ata1/host0" has both segments and must read as
    // Sata.
    if (any("ata")) {
        return StorageDrive::Sata;
    }
    if (any("ide")) {
        return StorageDrive::Ide;
    }
    if (any("host")) {
        return StorageDrive::Scsi;
    }
    return StorageDrive::Platform; // NVMe, MMC, virtio, virtual devices
}

QString driveTypeWord(const Block &block)
{
    // Hard disk is the fallback, which also covers NVMe and loop devices.
    int type = StorageDrive::HardDisk;
    if (block.name.startsWith(QLatin1String("mmcblk"))) {
        type = StorageDrive::SdMmc;
    } else if (block.major == cdromMajor) {
        type = StorageDrive::CdromDrive;
    } else if (block.major == floppyMajor) {
        type = StorageDrive::Floppy;
    }
    return FakeWords::word(DeviceInterface::StorageDrive, QStringLiteral("driveType"), type);
}

QString usageWord(StorageVolume::UsageType usage)
{
    return FakeWords::word(DeviceInterface::StorageVolume, QStringLiteral("usage"), usage);
}
}

// Keeps references only, so both objects must outlive this one.
RecordBlock::RecordBlock(const RecordFiles &files, const RecordMounts &mounts)
    : m_files(files)
    , m_mounts(mounts)
{
}

// Used for a device's own UDI and for the parent property of its children, so both sides agree:
// "sda1" gives a UDI ending in "/block/sda1". The kernel name goes in unchanged.
QString RecordBlock::udiFor(const QString &name)
{
    return QStringLiteral("/org/brunto/hardel/fakehw/block/") + name;
}

QList<RecordedDevice> RecordBlock::record(const QString &computerUdi) const
{
    // Every block device is below /sys/class/block; /sys/block holds the whole devices with
    // their partitions in their directories. Either is enough, both are read.
    QStringList candidates;
    // Tells missing lists from empty ones: only the first case is worth a note.
    bool listed = false;
    const QStringList lists{QStringLiteral("/sys/block"), QStringLiteral("/sys/class/block")};
    for (const QString &list : lists) {
        if (!m_files.exists(list)) {
            continue;
        }
        listed = true;
        for (const QString &name : m_files.entries(list)) {
            candidates << list + QLatin1Char('/') + name;
        }
    }
    if (!listed) {
        m_files.note(QStringLiteral("cannot read %1 or %2: no block devices recorded")
                         .arg(m_files.path(lists.at(0)), m_files.path(lists.at(1))));
        return {};
    }

    QList<Block> blocks;
    QSet<QString> seenPaths;
    QSet<QString> seenNames;
    // Runs by index because the body appends partitions to candidates; they are handled in later
    // rounds of this same loop.
    for (int c = 0; c < candidates.size(); ++c) {
        const QString sysPath = m_files.resolved(candidates.at(c));
        if (sysPath.isEmpty()) {
            m_files.note(QStringLiteral("skipping %1: the link leads nowhere").arg(m_files.path(candidates.at(c))));
            continue;
        }
        // /sys/block/sda and /sys/class/block/sda lead to the same directory, and a partition may
        // come from its disk's directory and from the class list; the resolved path makes each
        // count once.
        if (seenPaths.contains(sysPath)) {
            continue;
        }
        seenPaths.insert(sysPath);
        const QString kernelName = sysPath.mid(sysPath.lastIndexOf(QLatin1Char('/')) + 1);
        if (candidates.at(c).startsWith(QLatin1String("/sys/block/"))) {
            // Partitions are named after their disk (sda1, nvme0n1p1); the other entries are
            // attributes, not worth a look each on a machine with thousands of devices.
            for (const QString &entry : m_files.entries(sysPath)) {
                // For sda, "queue" fails the cheap name test, and "sda1" passes on to the look-up
                // of its partition attribute.
                if (entry.startsWith(kernelName) && m_files.exists(sysPath + QLatin1Char('/') + entry + QStringLiteral("/partition"))) {
                    candidates << sysPath + QLatin1Char('/') + entry;
                }
            }
        }

        Block block;
        block.sysPath = sysPath;
        block.name = kernelName;
        // Names are the keys of byName and make up the UDIs, so a second directory with a known
        // name is dropped. A name is entered only once its device is accepted, further down.
        if (seenNames.contains(block.name)) {
            continue;
        }
        const QString devFile = sysPath + QStringLiteral("/dev");
        const QString numbers = m_files.attribute(devFile);
        // "8:1" splits into 8 and 1. Without a colon the index is -1, and left() and mid() both
        // return the whole text, so a plain "8" would parse twice; the test for a negative colon
        // catches that.
        const int colon = numbers.indexOf(QLatin1Char(':'));
        bool majorOk = false;
        bool minorOk = false;
        block.major = numbers.left(colon).toInt(&majorOk);
        block.minor = numbers.mid(colon + 1).toInt(&minorOk);
        if (colon < 0 || !majorOk || !minorOk) {
            m_files.note(QStringLiteral("skipping %1: no device numbers in %2").arg(block.name, m_files.path(devFile)));
            continue;
        }
        // RAM disks and loop devices without a backing file are not storage anyone uses; lsblk
        // leaves them out too.
        if (block.major == ramMajor || (block.major == loopMajor && !m_files.exists(sysPath + QStringLiteral("/loop")))) {
            continue;
        }
        seenNames.insert(block.name);
        if (!m_files.number(sysPath + QStringLiteral("/size"), &block.sectors)) {
            m_files.note(QStringLiteral("%1: no size in %2").arg(block.name, m_files.path(sysPath + QStringLiteral("/size"))));
        }
        block.partition = m_files.exists(sysPath + QStringLiteral("/partition"));
        if (block.partition) {
            // A partition's directory lies in that of its disk: ".../sda/sda1" gives the disk
            // "sda".
            const QString diskPath = sysPath.left(sysPath.lastIndexOf(QLatin1Char('/')));
            block.disk = diskPath.mid(diskPath.lastIndexOf(QLatin1Char('/')) + 1);
        } else {
            qint64 removable = 0;
            if (m_files.number(sysPath + QStringLiteral("/removable"), &removable)) {
                block.removable = removable != 0;
            }
        }
        const QHash<QString, QString> event = uevent(m_files, sysPath);
        block.devName = event.value(QStringLiteral("DEVNAME"));
        if (block.devName.isEmpty()) {
            // Names of devices in subdirectories of /dev stand in sysfs with "!" for "/".
            block.devName = QString(block.name).replace(QLatin1Char('!'), QLatin1Char('/'));
        }
        block.partName = event.value(QStringLiteral("PARTNAME"));
        block.slaves = m_files.entries(sysPath + QStringLiteral("/slaves"));
        block.dmName = m_files.attribute(sysPath + QStringLiteral("/dm/name"));
        block.dmUuid = m_files.attribute(sysPath + QStringLiteral("/dm/uuid"));
        block.raid = m_files.exists(sysPath + QStringLiteral("/md"));
        // One sign is enough, so an array that lists no slaves is still kept from being recorded
        // as a drive.
        block.stacked = !block.slaves.isEmpty() || !block.dmName.isNull() || block.raid;
        block.model = m_files.attribute(sysPath + QStringLiteral("/device/model"));
        if (block.model.isEmpty()) {
            block.model = m_files.attribute(sysPath + QStringLiteral("/device/name")); // MMC cards
        }
        block.vendor = m_files.attribute(sysPath + QStringLiteral("/device/vendor"));
        if (block.vendor.startsWith(QLatin1String("0x"))) {
            block.vendor.clear(); // virtio and NVMe give a PCI vendor number, not a name
        }
        blocks.append(block);
    }

    if (!m_files.exists(QStringLiteral("/dev/disk"))) {
        m_files.note(QStringLiteral("cannot read %1: no labels or UUIDs recorded").arg(m_files.path(QStringLiteral("/dev/disk"))));
    }
    // Both maps are keyed by the name below /dev and so are looked up with devName; the kernel
    // name differs for devices in subdirectories, as "cciss!c0d0" does from "cciss/c0d0".
    const QHash<QString, QString> labels = diskLinks(m_files, QStringLiteral("/dev/disk/by-label"));
    const QHash<QString, QString> uuids = diskLinks(m_files, QStringLiteral("/dev/disk/by-uuid"));

    // Sorted before byName is filled, as that map stores positions in this list; from here on the
    // list must neither be reordered nor change in length.
    std::sort(blocks.begin(), blocks.end(), [](const Block &a, const Block &b) { return RecordFiles::naturalLess(a.name, b.name); });
    QHash<QString, int> byName;
    for (int i = 0; i < blocks.size(); ++i) {
        byName.insert(blocks.at(i).name, i);
    }
    for (Block &block : blocks) {
        block.label = labels.value(block.devName);
        block.uuid = uuids.value(block.devName);
        // For a disk that was skipped, byName.value() would give 0 and mark the first block
        // instead, hence the contains() test.
        if (block.partition && byName.contains(block.disk)) {
            blocks[byName.value(block.disk)].hasPartitions = true;
        }
    }
    // A device built on others tells what they hold.
    for (const Block &holder : qAsConst(blocks)) {
        Content content = Content::Unknown;
        // "CRYPT-LUKS" has to be tested before "CRYPT-", which matches it as well.
        if (holder.dmUuid.startsWith(QLatin1String("CRYPT-LUKS"))) {
            content = Content::LuksContainer;
        } else if (holder.dmUuid.startsWith(QLatin1String("CRYPT-"))) {
            content = Content::PlainCrypt;
        } else if (holder.dmUuid.startsWith(QLatin1String("LVM-"))) {
            content = Content::LvmMember;
        } else if (holder.raid) {
            content = Content::RaidMember;
        }
        for (const QString &slave : holder.slaves) {
            // An unknown kind writes nothing, so one holder does not wipe out what another has
            // told about a shared slave.
            if (byName.contains(slave) && content != Content::Unknown) {
                blocks[byName.value(slave)].content = content;
            }
        }
    }

    // Parents: a partition's disk; the one device a stacked device is built on; else the computer.
    QVector<int> parent(blocks.size(), -1);
    QVector<QVector<int>> children(blocks.size());
    QVector<int> roots;
    for (int i = 0; i < blocks.size(); ++i) {
        const Block &block = blocks.at(i);
        if (block.partition) {
            // The index is -1 if the disk was not recorded; the partition is then a root and hangs
            // on the computer.
            parent[i] = byName.value(block.disk, -1);
        } else if (block.slaves.size() == 1) {
            // A RAID over sda1 and sdb1 has two slaves and no single parent, so it becomes a root.
            parent[i] = byName.value(block.slaves.constFirst(), -1);
        }
        if (parent.at(i) < 0) {
            roots.append(i);
        } else {
            children[parent.at(i)].append(i);
        }
    }

    QList<RecordedDevice> devices;
    // Depth first, so that each device follows its parent.
    QVector<int> stack;
    // Pushed in reverse, since takeLast() takes from the end: with roots sda and sdb, sda comes
    // off first, and its children, pushed at that point, all come before sdb.
    for (auto it = roots.crbegin(); it != roots.crend(); ++it) {
        stack.append(*it);
    }
    while (!stack.isEmpty()) {
        const int index = stack.takeLast();
        for (auto it = children.at(index).crbegin(); it != children.at(index).crend(); ++it) {
            stack.append(*it);
        }
        const Block &block = blocks.at(index);
        // Null when no mount was found for the device, which the tests below rely on.
        const RecordMounts::Mount *mount = m_mounts.mountOf(block.major, block.minor, block.devName, block.dmName);
        const bool encrypted = block.content == Content::LuksContainer || block.content == Content::PlainCrypt;
        const bool drive = !block.partition && !block.stacked;
        // A blank disk is a drive only; a disk with partitions or a label of its own is both drive
        // and volume; partitions and stacked devices are volumes in any case.
        const bool volume = !drive || block.hasPartitions || mount || block.content != Content::Unknown
            || !block.label.isEmpty() || !block.uuid.isEmpty();
        const bool access = mount || encrypted;

        RecordedDevice device(udiFor(block.name));
        device.setText(QStringLiteral("parent"), parent.at(index) < 0 ? computerUdi : udiFor(blocks.at(parent.at(index)).name));
        // A drive is named by its model, anything else by its label. The fallbacks are the
        // device-mapper name, the partition name and last the kernel name, so there is a name in
        // every case.
        QString name = drive ? block.model : block.label;
        if (name.isEmpty()) {
            name = !block.dmName.isEmpty() ? block.dmName : block.partName;
        }
        device.setText(QStringLiteral("name"), name.isEmpty() ? block.name : name);
        if (!block.vendor.isEmpty()) {
            device.setText(QStringLiteral("vendor"), block.vendor);
        }
        QStringList interfaces{QStringLiteral("Block")};
        if (drive) {
            interfaces << QStringLiteral("StorageDrive");
        }
        if (volume) {
            interfaces << QStringLiteral("StorageVolume");
        }
        if (access) {
            interfaces << QStringLiteral("StorageAccess");
        }
        device.setText(QStringLiteral("interfaces"), interfaces.join(QLatin1Char(',')));

        if (drive) {
            const int bus = busOf(block.sysPath);
            if (bus != StorageDrive::Platform) { // the word for anything else is no word at all
                device.setText(QStringLiteral("bus"), FakeWords::word(DeviceInterface::StorageDrive, QStringLiteral("bus"), bus));
            }
            device.setText(QStringLiteral("driveType"), driveTypeWord(block));
            if (block.removable >= 0) {
                device.setFlag(QStringLiteral("isRemovable"), block.removable != 0);
            }
            // Judged by the bus alone: a USB disk whose removable attribute is 0 is hot-pluggable
            // but not removable.
            device.setFlag(QStringLiteral("isHotpluggable"), bus == StorageDrive::Usb || bus == StorageDrive::Ieee1394);
        }
        if (volume) {
            // The first match wins: a mounted device reads as a file system even if it has
            // partitions or a known content. An unmounted plain-crypt device without partitions
            // matches no branch and gets neither usage nor fsType.
            if (mount) {
                device.setText(QStringLiteral("usage"), usageWord(StorageVolume::FileSystem));
                device.setText(QStringLiteral("fsType"), mount->fsType);
            } else if (block.hasPartitions) {
                device.setText(QStringLiteral("usage"), usageWord(StorageVolume::PartitionTable));
            } else if (block.content == Content::RaidMember) {
                device.setText(QStringLiteral("usage"), usageWord(StorageVolume::Raid));
                device.setText(QStringLiteral("fsType"), QStringLiteral("linux_raid_member"));
            } else if (block.content == Content::LuksContainer) {
                // No usage word stands for an encrypted container: it reads as Other, which is
                // not a file system, so a path look-up passes over it.
                device.setText(QStringLiteral("fsType"), QStringLiteral("crypto_LUKS"));
            } else if (block.content == Content::LvmMember) {
                device.setText(QStringLiteral("fsType"), QStringLiteral("LVM2_member"));
            }
            if (!block.label.isEmpty()) {
                device.setText(QStringLiteral("label"), block.label);
            }
            if (!block.uuid.isEmpty()) {
                device.setText(QStringLiteral("uuid"), block.uuid);
            }
        }
        // A negative count leaves the size out; 2048 sectors give 1048576 bytes.
        if (block.sectors >= 0) {
            device.setNumber(QStringLiteral("size"), block.sectors * 512); // sysfs counts 512-byte sectors
        }
        device.setNumber(QStringLiteral("major"), block.major);
        device.setNumber(QStringLiteral("minor"), block.minor);
        device.setText(QStringLiteral("device"), QStringLiteral("/dev/") + block.devName);
        if (access) {
            // An encrypted container is accessible while it is open, and it is only known open.
            device.setFlag(QStringLiteral("isMounted"), true);
            // An open container that is not mounted itself has isMounted without a mountPoint; the
            // file system is reached through the device opened from it.
            if (mount) {
                device.setText(QStringLiteral("mountPoint"), mount->mountPoint);
            }
            if (encrypted) {
                device.setFlag(QStringLiteral("isEncrypted"), true);
            }
        }
        devices.append(device);
    }
    return devices;
}
