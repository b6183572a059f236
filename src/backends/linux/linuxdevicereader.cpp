/*
 * Turns udev devices, sysfs attributes, /proc files and mount entries into LinuxDeviceData values.
 * read() identifies a device, picks a reader by subsystem and copies the udev properties of
 * devices worth showing; disc() derives a disc from a drive's stored data, and applyMount() adds
 * the mount state to data already read. computer() and networkShare() build entries that have no
 * udev device behind them. Processors take their details from a table that readCpuInfo() must have
 * filled before read() is called for them.
 */
#include <Hardel/private/linuxdevicereader.h>

#include <Hardel/private/linuxudi.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <libudev.h>
#include <sys/sysmacros.h>

#include <cmath>

using namespace Hardel;
using namespace Hardel::Backends::Linux;

namespace
{
// Linux's fixed major numbers of the block devices readBlock() leaves out: RAM disks always, loop
// devices while nothing backs them.
const unsigned ramMajor = 1;
const unsigned loopMajor = 7;

// libudev answers null for a missing value; here that becomes an empty string, so callers need
// only test isEmpty(). Trimming also removes the blanks that pad some hardware names.
QString text(const char *value)
{
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

QString property(udev_device *device, const char *key)
{
    return text(udev_device_get_property_value(device, key));
}

// A key counts as set when it exists, is not empty and is not exactly "0"; any other text, even
// "no", counts as set.
bool flag(udev_device *device, const char *key)
{
    const char *value = udev_device_get_property_value(device, key);
    return value && qstrcmp(value, "0") != 0 && *value;
}

QString attribute(udev_device *device, const char *name)
{
    return text(udev_device_get_sysattr_value(device, name));
}

// udev writes unsafe bytes of its *_ENC values as "\xHH" (a blank is "\x20").
QString decoded(const QString &encoded)
{
    if (!encoded.contains(QLatin1String("\\x"))) {
        return encoded;
    }
    // Works on bytes, because one UTF-8 character can be spread over several escapes: "\xc3\xa9"
    // is a single letter that only fromUtf8() on the joined bytes can restore.
    const QByteArray in = encoded.toUtf8();
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        // The bound keeps both hex digits inside the array: in "a\x20", 5 bytes long, the
        // backslash is at 1 and 1 + 3 = 4 is the last index.
        if (in.at(i) == '\\' && i + 3 < in.size() && in.at(i + 1) == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                // Moves to the second digit, and the loop's own step goes past it. An escape with
                // bad digits does not get here and is copied as it stands.
                i += 3;
                continue;
            }
        }
        out.append(in.at(i));
    }
    return QString::fromUtf8(out).trimmed();
}

// The readable form of a udev value: its *_ENC twin decoded when there is one.
QString readable(udev_device *device, const char *key)
{
    // udev replaces blanks in the plain key, so "Flash Disk" may read "Flash_Disk" there, while
    // the twin keeps the characters in escaped form.
    const QString encoded = property(device, QByteArray(QByteArray(key) + "_ENC").constData());
    return encoded.isEmpty() ? property(device, key) : decoded(encoded);
}

QMap<QString, QVariant> properties(udev_device *device)
{
    // Copies the text into Qt strings, because libudev's own strings live only as long as the
    // device object.
    QMap<QString, QVariant> map;
    for (udev_list_entry *entry = udev_device_get_properties_list_entry(device); entry; entry = udev_list_entry_get_next(entry)) {
        map.insert(QString::fromUtf8(udev_list_entry_get_name(entry)), QString::fromUtf8(udev_list_entry_get_value(entry)));
    }
    return map;
}

QStringList entries(const QString &dir)
{
    // Sorting keeps the order of slaves stable between reads, and a missing directory gives an
    // empty list. QDir::System keeps entries that are neither files nor directories, which Qt
    // would otherwise leave out.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // Device tree strings end in a NUL byte that would otherwise stay in the name. An unreadable
    // file and an empty one both give an empty string.
    return QString::fromUtf8(file.read(4096)).remove(QChar(0)).trimmed();
}

Hardel::StorageDrive::Bus busOf(udev_device *device, const QString &sysPath)
{
    const QString bus = property(device, "ID_BUS");
    // A disk behind a USB bridge can report "ata" as its bus while its sysfs path still runs
    // through a USB port, so this test must come before the ATA one.
    if (bus == QLatin1String("usb") || sysPath.contains(QLatin1String("/usb"))) {
        return Hardel::StorageDrive::Usb;
    }
    if (bus == QLatin1String("ieee1394") || sysPath.contains(QLatin1String("/firewire"))) {
        return Hardel::StorageDrive::Ieee1394;
    }
    if (bus == QLatin1String("ata")) {
        // Ide needs ID_ATA set and ID_ATA_SATA not set; a device with neither key counts as Sata.
        return flag(device, "ID_ATA_SATA") || !flag(device, "ID_ATA") ? Hardel::StorageDrive::Sata : Hardel::StorageDrive::Ide;
    }
    if (bus == QLatin1String("scsi")) {
        return Hardel::StorageDrive::Scsi;
    }
    return Hardel::StorageDrive::Platform; // NVMe, MMC, virtio, virtual devices
}

// The first match wins, so the order decides when several keys are set. HardDisk is what remains,
// which also covers NVMe and virtual disks.
Hardel::StorageDrive::DriveType driveTypeOf(udev_device *device, const QString &name)
{
    if (flag(device, "ID_CDROM")) {
        return Hardel::StorageDrive::CdromDrive;
    }
    if (flag(device, "ID_DRIVE_FLOPPY")) {
        return Hardel::StorageDrive::Floppy;
    }
    if (flag(device, "ID_DRIVE_FLASH_CF")) {
        return Hardel::StorageDrive::CompactFlash;
    }
    if (flag(device, "ID_DRIVE_FLASH_MS")) {
        return Hardel::StorageDrive::MemoryStick;
    }
    if (flag(device, "ID_DRIVE_FLASH_SM")) {
        return Hardel::StorageDrive::SmartMedia;
    }
    // The kernel names MMC and SD block devices mmcblk, so the name is enough when udev has set no
    // flash key.
    if (flag(device, "ID_DRIVE_FLASH_SD") || flag(device, "ID_DRIVE_FLASH_MMC") || name.startsWith(QLatin1String("mmcblk"))) {
        return Hardel::StorageDrive::SdMmc;
    }
    return Hardel::StorageDrive::HardDisk;
}

Hardel::OpticalDrive::MediumTypes mediaOf(udev_device *device)
{
    static const struct {
        const char *key;
        Hardel::OpticalDrive::MediumType type;
    } media[] = {
        {"ID_CDROM_CD_R", Hardel::OpticalDrive::Cdr},
        {"ID_CDROM_CD_RW", Hardel::OpticalDrive::Cdrw},
        {"ID_CDROM_DVD", Hardel::OpticalDrive::Dvd},
        {"ID_CDROM_DVD_R", Hardel::OpticalDrive::Dvdr},
        {"ID_CDROM_DVD_RW", Hardel::OpticalDrive::Dvdrw},
        {"ID_CDROM_DVD_RAM", Hardel::OpticalDrive::Dvdram},
        {"ID_CDROM_DVD_PLUS_R", Hardel::OpticalDrive::Dvdplusr},
        {"ID_CDROM_DVD_PLUS_RW", Hardel::OpticalDrive::Dvdplusrw},
        {"ID_CDROM_DVD_PLUS_R_DL", Hardel::OpticalDrive::Dvdplusdl},
        {"ID_CDROM_DVD_PLUS_RW_DL", Hardel::OpticalDrive::Dvdplusdlrw},
        {"ID_CDROM_BD", Hardel::OpticalDrive::Bd},
        {"ID_CDROM_BD_R", Hardel::OpticalDrive::Bdr},
        {"ID_CDROM_BD_RE", Hardel::OpticalDrive::Bdre},
        {"ID_CDROM_HDDVD", Hardel::OpticalDrive::HdDvd},
        {"ID_CDROM_HDDVD_R", Hardel::OpticalDrive::HdDvdr},
        {"ID_CDROM_HDDVD_RW", Hardel::OpticalDrive::HdDvdrw},
    };
    // These keys tell what the drive can handle, not which disc is in it, so several can be set at
    // once and their types are combined.
    Hardel::OpticalDrive::MediumTypes types;
    for (const auto &medium : media) {
        if (flag(device, medium.key)) {
            types |= medium.type;
        }
    }
    return types;
}

Hardel::OpticalDisc::DiscType discTypeOf(const QMap<QString, QVariant> &properties, bool *rewritable)
{
    // Most specific first: a DVD+RW also sets the plain DVD key on some drives.
    static const struct {
        const char *key;
        Hardel::OpticalDisc::DiscType type;
        bool rewritable;
    } discs[] = {
        {"ID_CDROM_MEDIA_CD_RW", Hardel::OpticalDisc::CdRewritable, true},
        {"ID_CDROM_MEDIA_CD_R", Hardel::OpticalDisc::CdRecordable, false},
        {"ID_CDROM_MEDIA_CD", Hardel::OpticalDisc::CdRom, false},
        {"ID_CDROM_MEDIA_DVD_PLUS_RW_DL", Hardel::OpticalDisc::DvdPlusRewritableDuallayer, true},
        {"ID_CDROM_MEDIA_DVD_PLUS_R_DL", Hardel::OpticalDisc::DvdPlusRecordableDuallayer, false},
        {"ID_CDROM_MEDIA_DVD_PLUS_RW", Hardel::OpticalDisc::DvdPlusRewritable, true},
        {"ID_CDROM_MEDIA_DVD_PLUS_R", Hardel::OpticalDisc::DvdPlusRecordable, false},
        {"ID_CDROM_MEDIA_DVD_RAM", Hardel::OpticalDisc::DvdRam, true},
        {"ID_CDROM_MEDIA_DVD_RW", Hardel::OpticalDisc::DvdRewritable, true},
        {"ID_CDROM_MEDIA_DVD_R", Hardel::OpticalDisc::DvdRecordable, false},
        {"ID_CDROM_MEDIA_DVD", Hardel::OpticalDisc::DvdRom, false},
        {"ID_CDROM_MEDIA_BD_RE", Hardel::OpticalDisc::BluRayRewritable, true},
        {"ID_CDROM_MEDIA_BD_R", Hardel::OpticalDisc::BluRayRecordable, false},
        {"ID_CDROM_MEDIA_BD", Hardel::OpticalDisc::BluRayRom, false},
        {"ID_CDROM_MEDIA_HDDVD_RW", Hardel::OpticalDisc::HdDvdRewritable, true},
        {"ID_CDROM_MEDIA_HDDVD_R", Hardel::OpticalDisc::HdDvdRecordable, false},
        {"ID_CDROM_MEDIA_HDDVD", Hardel::OpticalDisc::HdDvdRom, false},
    };
    for (const auto &disc : discs) {
        // Applies the same rule as flag(), which cannot be used because disc() passes a stored
        // property map and no udev device.
        const QString value = properties.value(QLatin1String(disc.key)).toString();
        if (!value.isEmpty() && value != QLatin1String("0")) {
            *rewritable = disc.rewritable;
            // The first row that matches settles type and rewritability together: with both the
            // DVD_PLUS_RW and the DVD key set, the result is DvdPlusRewritable.
            return disc.type;
        }
    }
    *rewritable = false;
    return Hardel::OpticalDisc::UnknownDiscType;
}

Hardel::Battery::Technology technologyOf(const QString &text)
{
    static const QHash<QString, Hardel::Battery::Technology> technologies{
        {QStringLiteral("Li-ion"), Hardel::Battery::LithiumIon},
        {QStringLiteral("Li-poly"), Hardel::Battery::LithiumPolymer},
        {QStringLiteral("LiFe"), Hardel::Battery::LithiumIronPhosphate},
        {QStringLiteral("NiCd"), Hardel::Battery::NickelCadmium},
        {QStringLiteral("NiMH"), Hardel::Battery::NickelMetalHydride},
    };
    // The match is exact and case-sensitive. A text without a row, such as "Unknown", gives
    // UnknownTechnology, which readPowerSupply() also takes as not rechargeable.
    return technologies.value(text, Hardel::Battery::UnknownTechnology);
}

Hardel::Battery::ChargeState chargeStateOf(const QString &status)
{
    static const QHash<QString, Hardel::Battery::ChargeState> states{
        {QStringLiteral("Charging"), Hardel::Battery::Charging},
        {QStringLiteral("Discharging"), Hardel::Battery::Discharging},
        {QStringLiteral("Full"), Hardel::Battery::FullyCharged},
    };
    // The kernel's "Not charging" and "Unknown" have no row and become NoCharge, as does an empty
    // status.
    return states.value(status, Hardel::Battery::NoCharge);
}

// The kernel's CPU flag names of the instruction sets ("pni" is SSE3, "sse4_1" the first SSE4 set).
Hardel::Processor::InstructionSets instructionSetsOf(const QStringList &flags)
{
    static const QHash<QString, Hardel::Processor::InstructionSet> kernelNames{
        {QStringLiteral("mmx"), Hardel::Processor::IntelMmx},
        {QStringLiteral("sse"), Hardel::Processor::IntelSse},
        {QStringLiteral("sse2"), Hardel::Processor::IntelSse2},
        {QStringLiteral("pni"), Hardel::Processor::IntelSse3},
        {QStringLiteral("ssse3"), Hardel::Processor::IntelSsse3},
        {QStringLiteral("sse4_1"), Hardel::Processor::IntelSse41},
        {QStringLiteral("sse4_2"), Hardel::Processor::IntelSse42},
        {QStringLiteral("3dnow"), Hardel::Processor::Amd3DNow},
        {QStringLiteral("altivec"), Hardel::Processor::AltiVec},
    };
    Hardel::Processor::InstructionSets sets;
    for (const QString &name : flags) {
        sets |= kernelNames.value(name, Hardel::Processor::NoExtensions);
    }
    return sets;
}
}

// The computer's UDI is worked out once, because read() and networkShare() give it as parent to
// the devices they build.
LinuxDeviceReader::LinuxDeviceReader(const QString &prefix)
    : m_prefix(prefix)
    , m_computerUdi(LinuxUdi::computer(prefix))
{
}

QString LinuxDeviceReader::computerUdi() const
{
    return m_computerUdi;
}

// Builds the table anew, so processors that went away do not linger. If the file cannot be opened
// the table stays empty, and readProcessor() makes do with a generated name and sysfs speeds.
void LinuxDeviceReader::readCpuInfo()
{
    m_cpuInfo.clear();
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    // Blocks of "key : value" lines; a block with "processor" is one processor.
    QHash<QString, QString> block;
    // Stores the collected block only when its "processor" value is a number, which drops trailing
    // blocks about the board, as ARM kernels print them. The block is cleared either way, so no
    // key leaks into the next processor.
    auto flush = [this, &block]() {
        bool ok = false;
        const int number = block.value(QStringLiteral("processor")).toInt(&ok);
        if (ok) {
            m_cpuInfo.insert(number, block);
        }
        block.clear();
    };
    // Reads to the end in one go, because /proc files report a size of 0 and a loop that relies on
    // the size would stop at once.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString entry = QString::fromUtf8(line);
        const int colon = entry.indexOf(QLatin1Char(':'));
        if (entry.trimmed().isEmpty()) {
            flush();
        } else if (colon > 0) {
            // Only the first colon separates key and value, so a value may contain colons itself.
            const QString key = entry.left(colon).trimmed();
            // A second "processor" line with no blank line before it also starts a new block;
            // without this it would overwrite the previous processor's number.
            if (key == QLatin1String("processor") && block.contains(key)) {
                flush();
            }
            block.insert(key, entry.mid(colon + 1).trimmed());
        }
    }
    // The last block may end without a blank line. When one did come, the block is empty, its
    // number fails to parse and nothing is stored.
    flush();
}

// Fills data from scratch. False means the device is not to be shown; data may then be partly
// filled, so go by the return value.
bool LinuxDeviceReader::read(udev_device *device, LinuxDeviceData *data) const
{
    // A null subsystem becomes an empty array, which matches none of the names below.
    const QByteArray subsystem(udev_device_get_subsystem(device));
    *data = LinuxDeviceData();
    data->udi = LinuxUdi::udi(m_prefix, device);
    if (data->udi.isEmpty()) {
        return false;
    }
    data->sysPath = QString::fromUtf8(udev_device_get_syspath(device));
    // Only a default: readBlock() replaces it for a partition or a device stacked on a single
    // other one.
    data->parentUdi = m_computerUdi;
    bool shown = false;
    if (subsystem == "block") {
        shown = readBlock(device, data);
    } else if (subsystem == "power_supply") {
        shown = readPowerSupply(device, data);
    } else if (subsystem == "cpu") {
        shown = readProcessor(device, data);
    } else if (subsystem == "usb") {
        shown = readUsb(device, data);
    }
    // Copying comes last, so devices that a reader turns down cost no walk through their
    // properties. disc() later depends on this map.
    if (shown) {
        data->properties = properties(device);
    }
    return shown;
}

// Works out how the device is stacked, then what it holds, and from both which interfaces it
// offers. A drive here is a device that is neither a partition nor built on others; bus, drive
// type and optical details are set for drives alone.
bool LinuxDeviceReader::readBlock(udev_device *device, LinuxDeviceData *data) const
{
    const QString name = QString::fromUtf8(udev_device_get_sysname(device));
    data->kind = LinuxDeviceData::Block;
    data->devnum = udev_device_get_devnum(device);
    data->major = int(major(data->devnum));
    data->minor = int(minor(data->devnum));
    // RAM disks and loop devices without a backing file are not storage anyone uses.
    if (unsigned(data->major) == ramMajor
        || (unsigned(data->major) == loopMajor && !udev_device_get_sysattr_value(device, "loop/backing_file"))) {
        return false;
    }
    data->devNode = text(udev_device_get_devnode(device));
    data->size = attribute(device, "size").toULongLong() * 512; // sysfs counts 512-byte sectors

    const bool partition = qstrcmp(udev_device_get_devtype(device), "partition") == 0;
    // Slaves are the devices this one is built on, holders those built on it: a mapped volume
    // lists its disk as slave, and the disk lists the volume as holder.
    for (const QString &slave : entries(data->sysPath + QStringLiteral("/slaves"))) {
        data->slaveUdis << LinuxUdi::block(m_prefix, slave);
    }
    data->hasHolders = !entries(data->sysPath + QStringLiteral("/holders")).isEmpty();
    // The udev properties exist only where the device-mapper rules have run; sysfs has the same
    // values without them.
    const QString dmName = !property(device, "DM_NAME").isEmpty() ? property(device, "DM_NAME") : attribute(device, "dm/name");
    const QString dmUuid = !property(device, "DM_UUID").isEmpty() ? property(device, "DM_UUID") : attribute(device, "dm/uuid");
    const bool raid = !property(device, "MD_LEVEL").isEmpty() || udev_device_get_sysattr_value(device, "md/level");
    // A name or RAID level is enough, so a mapping or array that lists no slaves is still not
    // taken for a drive.
    const bool stacked = !data->slaveUdis.isEmpty() || !dmName.isEmpty() || raid;
    const bool drive = !partition && !stacked;

    if (partition) {
        // libudev's parent belongs to the child device, so it must not be unreferenced here.
        // Without a disk the computer stays the parent.
        udev_device *disk = udev_device_get_parent_with_subsystem_devtype(device, "block", "disk");
        if (disk) {
            data->parentUdi = LinuxUdi::udi(m_prefix, disk);
        }
    } else if (data->slaveUdis.size() == 1) {
        // One slave makes a clear parent, as for an unlocked container. An array over several
        // disks has no single one and stays under the computer.
        data->parentUdi = data->slaveUdis.constFirst();
    }

    const QString fsUsage = property(device, "ID_FS_USAGE");
    data->fsType = property(device, "ID_FS_TYPE");
    data->label = readable(device, "ID_FS_LABEL");
    data->uuid = property(device, "ID_FS_UUID");
    data->ignored = flag(device, "UDISKS_IGNORE");
    // Partitions can inherit the disk's ID_PART_TABLE_TYPE, so the key counts only for whole
    // devices; otherwise an empty partition would be reported as a partition table.
    const bool hasTable = !partition && !property(device, "ID_PART_TABLE_TYPE").isEmpty();
    // Recognised content wins over a partition table: a USB stick written with a hybrid ISO image
    // can have both and is reported as FileSystem.
    if (fsUsage == QLatin1String("filesystem")) {
        data->usage = Hardel::StorageVolume::FileSystem;
    } else if (fsUsage == QLatin1String("crypto")) {
        data->usage = Hardel::StorageVolume::Encrypted;
        data->encrypted = true;
        // Opening a container creates a mapped device that holds it, so a holder tells open from
        // closed. applyMount() leaves this value alone.
        data->accessible = data->hasHolders; // an open container
    } else if (fsUsage == QLatin1String("raid")) {
        data->usage = Hardel::StorageVolume::Raid;
    } else if (!fsUsage.isEmpty()) {
        data->usage = Hardel::StorageVolume::Other;
    } else if (hasTable) {
        data->usage = Hardel::StorageVolume::PartitionTable;
    } else {
        data->usage = Hardel::StorageVolume::Unused;
    }
    // cryptsetup starts the UUIDs of its mappings with "CRYPT-"; an LVM volume starts differently
    // and gets no container even with a single slave.
    if (dmUuid.startsWith(QLatin1String("CRYPT-")) && data->slaveUdis.size() == 1) {
        data->encryptedContainerUdi = data->slaveUdis.constFirst();
    }

    data->interfaces.insert(DeviceInterface::Block);
    if (drive) {
        data->interfaces.insert(DeviceInterface::StorageDrive);
        data->bus = busOf(device, data->sysPath);
        data->driveType = driveTypeOf(device, name);
        data->removable = attribute(device, "removable") == QLatin1String("1");
        // Needs bus and driveType set first. The removable attribute above speaks of the medium,
        // so a USB hard disk can have 0 there and still be hotpluggable.
        data->hotpluggable = data->bus == Hardel::StorageDrive::Usb || data->bus == Hardel::StorageDrive::Ieee1394
            || data->driveType == Hardel::StorageDrive::SdMmc;
        if (data->driveType == Hardel::StorageDrive::CdromDrive) {
            data->interfaces.insert(DeviceInterface::OpticalDrive);
            data->supportedMedia = mediaOf(device);
            data->hasMedia = flag(device, "ID_CDROM_MEDIA");
        }
    }
    // An optical drive is not a volume, because disc() builds a separate device for its disc.
    // Partitions and stacked devices count even when empty, a bare drive only with a partition
    // table, known content, a label or a UUID; a blank disk is thus a drive alone.
    const bool volume = data->driveType != Hardel::StorageDrive::CdromDrive
        && (!drive || hasTable || !fsUsage.isEmpty() || !data->label.isEmpty() || !data->uuid.isEmpty());
    if (volume) {
        data->interfaces.insert(DeviceInterface::StorageVolume);
        // Only content that can be mounted or unlocked gets StorageAccess; RAID members and swap
        // space stay plain volumes.
        if (data->usage == Hardel::StorageVolume::FileSystem || data->encrypted) {
            data->interfaces.insert(DeviceInterface::StorageAccess);
        }
    }

    // Names are tried from the most to the least readable, and the kernel name, such as "sda1",
    // comes last so that product is not left empty.
    QString product = drive ? readable(device, "ID_MODEL") : data->label;
    if (product.isEmpty() && drive) {
        product = attribute(device, "device/model");
        if (product.isEmpty()) {
            product = attribute(device, "device/name"); // MMC cards
        }
    }
    if (product.isEmpty()) {
        product = !dmName.isEmpty() ? dmName : readable(device, "ID_PART_ENTRY_NAME");
    }
    if (product.isEmpty()) {
        // The kernel itself puts PARTNAME in the uevent, so it can be there when udev has not
        // probed the partition table.
        product = property(device, "PARTNAME");
    }
    data->product = product.isEmpty() ? name : product;
    if (drive) {
        data->vendor = readable(device, "ID_VENDOR");
        if (data->vendor.isEmpty()) {
            data->vendor = attribute(device, "device/vendor");
        }
        if (data->vendor.startsWith(QLatin1String("0x"))) {
            data->vendor.clear(); // virtio and NVMe give a PCI vendor number, not a name
        }
    }
    return true;
}

// Sets the mount state of data already read; a null mount means not mounted. Interfaces are added
// but never taken away, so only a fresh read() drops what an earlier mount added.
void LinuxDeviceReader::applyMount(LinuxDeviceData *data, const LinuxMountTable::Mount *mount)
{
    if (data->encrypted) {
        return; // open or closed, never mounted itself
    }
    data->accessible = mount != nullptr;
    data->mountPath = mount ? mount->mountPoint : QString();
    // Optical drives are left out because the disc's own data carries the volume, and network
    // shares because they have no Block interface.
    if (mount && data->interfaces.contains(DeviceInterface::Block) && !data->interfaces.contains(DeviceInterface::OpticalDrive)) {
        // A mounted device is a file system whatever udev's database says (it may have none).
        data->interfaces.insert(DeviceInterface::StorageVolume);
        data->interfaces.insert(DeviceInterface::StorageAccess);
        if (data->usage != Hardel::StorageVolume::FileSystem) {
            data->usage = Hardel::StorageVolume::FileSystem;
            // A type found by udev is kept, because the mount table can name the driver instead,
            // such as fuseblk for an NTFS volume.
            if (data->fsType.isEmpty()) {
                data->fsType = mount->fsType;
            }
        }
    }
}

// Works from the drive's stored data alone, since the disc's properties sit on the drive's udev
// device. The drive must have come through read(), which fills the property map; with an empty map
// the disc has an unknown type and no content.
LinuxDeviceData LinuxDeviceReader::disc(const LinuxDeviceData &drive) const
{
    LinuxDeviceData data;
    data.kind = LinuxDeviceData::OpticalDisc;
    data.udi = LinuxUdi::disc(drive.udi);
    data.parentUdi = drive.udi;
    data.sysPath = drive.sysPath;
    data.properties = drive.properties;
    data.devnum = drive.devnum;
    data.major = drive.major;
    data.minor = drive.minor;
    data.devNode = drive.devNode;
    data.size = drive.size;
    data.interfaces = {DeviceInterface::Block, DeviceInterface::StorageVolume, DeviceInterface::OpticalDisc};
    auto value = [&drive](const char *key) { return drive.properties.value(QLatin1String(key)).toString(); };
    const QString fsUsage = value("ID_FS_USAGE");
    data.fsType = value("ID_FS_TYPE");
    data.uuid = value("ID_FS_UUID");
    const QString encodedLabel = value("ID_FS_LABEL_ENC");
    data.label = encodedLabel.isEmpty() ? value("ID_FS_LABEL") : decoded(encodedLabel);
    const QString state = value("ID_CDROM_MEDIA_STATE");
    data.blank = state == QLatin1String("blank");
    // A blank disc can be written too, so it counts as appendable, while an appendable disc that
    // already holds a session is not blank.
    data.appendable = state == QLatin1String("appendable") || data.blank;
    data.discType = discTypeOf(drive.properties, &data.rewritable);
    // Audio and data are tested apart, so a mixed disc gets both flags. A missing count reads as
    // 0, and a recognised file system proves data even then.
    if (value("ID_CDROM_MEDIA_TRACK_COUNT_AUDIO").toInt() > 0) {
        data.content |= Hardel::OpticalDisc::Audio;
    }
    if (value("ID_CDROM_MEDIA_TRACK_COUNT_DATA").toInt() > 0 || fsUsage == QLatin1String("filesystem")) {
        data.content |= Hardel::OpticalDisc::Data;
    }
    if (fsUsage == QLatin1String("filesystem")) {
        data.usage = Hardel::StorageVolume::FileSystem;
        data.interfaces.insert(DeviceInterface::StorageAccess);
    } else {
        // Without a file system a blank disc is Unused and anything else, such as an audio CD, is
        // Other; neither gets StorageAccess.
        data.usage = data.blank ? Hardel::StorageVolume::Unused : Hardel::StorageVolume::Other;
    }
    data.product = !data.label.isEmpty() ? data.label : drive.product;
    data.vendor = drive.vendor;
    return data;
}

// Takes the kernel's integers in micro-units and stores Wh, W and V. Energies and rate are read
// before the times, which are computed from them when the kernel gives none. Supplies that are not
// batteries return early with names only.
bool LinuxDeviceReader::readPowerSupply(udev_device *device, LinuxDeviceData *data) const
{
    data->kind = LinuxDeviceData::PowerSupply;
    // The kernel's uevent carries every value as POWER_SUPPLY_<NAME>; sysfs has the same as <name>.
    auto value = [device](const char *name) {
        const QString fromEvent = property(device, QByteArray(QByteArray("POWER_SUPPLY_") + QByteArray(name).toUpper()).constData());
        return fromEvent.isEmpty() ? attribute(device, name) : fromEvent;
    };
    // Returns whether the text was a number; when it was not, *out is set to 0, not left alone.
    auto number = [&value](const char *name, qint64 *out) {
        bool ok = false;
        *out = value(name).toLongLong(&ok);
        return ok;
    };
    const QString name = QString::fromUtf8(udev_device_get_sysname(device));
    const QString type = value("type");
    const QString model = value("model_name");
    data->product = model.isEmpty() ? name : model;
    data->vendor = value("manufacturer");
    if (type != QLatin1String("Battery") && type != QLatin1String("UPS")) {
        return true; // an AC adapter or USB supply: generic properties only
    }
    data->interfaces.insert(DeviceInterface::Battery);

    qint64 present = 1;
    number("present", &present);
    data->present = present != 0;
    // A battery whose scope is "Device" powers a peripheral (a mouse, a headset), not the machine.
    const bool peripheral = value("scope") == QLatin1String("Device");
    // UPS is tested before the scope, so a UPS keeps its type even when its scope is "Device".
    data->batteryType = type == QLatin1String("UPS") ? Hardel::Battery::UpsBattery
        : peripheral                                 ? Hardel::Battery::UnknownBattery
                                                     : Hardel::Battery::PrimaryBattery;
    data->powerSupply = !peripheral;
    const QString status = value("status");
    data->chargeState = chargeStateOf(status);

    // Energies in µWh, from charges (µAh) at the design voltage where only those exist.
    qint64 voltage = -1;
    const bool hasVoltage = number("voltage_now", &voltage);
    qint64 designVoltage = -1;
    // The design voltage is preferred because the present one sinks as the battery drains, which
    // would distort energies computed from charge.
    if (!number("voltage_min_design", &designVoltage)) {
        designVoltage = voltage;
    }
    auto energy = [&](const char *energyName, const char *chargeName, qint64 *out) {
        if (number(energyName, out)) {
            return true;
        }
        qint64 charge = 0;
        // 4000000 µAh at 11100000 µV gives 4000000 * 11100000 / 1000000 = 44400000 µWh, or 44.4
        // Wh. Multiplying first keeps the precision, and without a positive voltage there is no
        // energy to report.
        if (designVoltage > 0 && number(chargeName, &charge)) {
            *out = charge * designVoltage / 1000000;
            return true;
        }
        return false;
    };
    qint64 now = 0;
    qint64 full = 0;
    qint64 design = 0;
    const bool hasNow = energy("energy_now", "charge_now", &now);
    const bool hasFull = energy("energy_full", "charge_full", &full);
    const bool hasDesign = energy("energy_full_design", "charge_full_design", &design);
    qint64 percent = 0;
    // The kernel's percentage is preferred. Otherwise 22200000 of 44400000 µWh gives 50, rounded
    // down to whole percents; full > 0 keeps a driver that reports 0 from causing a division by
    // zero.
    if (number("capacity", &percent)) {
        data->chargePercent = int(percent);
    } else if (hasNow && hasFull && full > 0) {
        data->chargePercent = int(now * 100 / full);
    }
    // 39960000 µWh left of a design of 44400000 gives 90. The result is not capped, so a battery
    // that holds more than its design exceeds 100.
    if (hasFull && hasDesign && design > 0) {
        data->capacity = int(full * 100 / design); // what the battery has kept of its design
    }
    data->technology = technologyOf(value("technology"));
    data->rechargeable = data->technology != Hardel::Battery::UnknownTechnology;
    data->energy = hasNow ? now / 1e6 : 0;
    data->energyFull = hasFull ? full / 1e6 : 0;
    data->energyFullDesign = hasDesign ? design / 1e6 : 0;
    // Drivers disagree on the sign of the rate; its direction is the charge state's.
    qint64 rate = -1;
    qint64 current = 0;
    if (number("power_now", &rate)) {
        rate = qAbs(rate);
    } else if (hasVoltage && number("current_now", &current)) {
        // -1500000 µA at 12000000 µV gives 18000000 µW, or 18 W. The present voltage is right
        // here, because the rate is that of the moment.
        rate = qAbs(current) * voltage / 1000000;
    }
    data->energyRate = rate > 0 ? rate / 1e6 : 0;
    data->voltage = hasVoltage ? voltage / 1e6 : 0;
    qint64 temperature = 0;
    if (number("temp", &temperature)) {
        data->temperature = temperature / 10.0; // tenths of a degree
    }
    qint64 toEmpty = 0;
    qint64 toFull = 0;
    // number() must run first, since it fills toEmpty when the kernel knows the time. Otherwise
    // 22200000 µWh at 11100000 µW gives 22200000 * 3600 / 11100000 = 7200 seconds; without a
    // positive rate the time stays 0.
    if (!number("time_to_empty_now", &toEmpty) && data->chargeState == Hardel::Battery::Discharging && hasNow && rate > 0) {
        toEmpty = now * 3600 / rate;
    }
    // Needs full >= now, or a reading above full would give a negative time. With 44400000 µWh
    // full, 22200000 now and a rate of 22200000 µW the result is 3600 seconds.
    if (!number("time_to_full_now", &toFull) && data->chargeState == Hardel::Battery::Charging && hasNow && hasFull && rate > 0
        && full >= now) {
        toFull = (full - now) * 3600 / rate;
    }
    data->timeToEmpty = toEmpty;
    data->timeToFull = toFull;
    // Holds the time to empty while discharging and -1 otherwise, also when a discharging
    // battery's time is not known.
    data->remainingTime = data->chargeState == Hardel::Battery::Discharging && toEmpty > 0 ? toEmpty : -1;
    data->serial = value("serial_number");
    return true;
}

// Name, vendor and flags come from the table of readCpuInfo(), speeds mostly from sysfs. A
// processor that the table lacks, such as an offline one, is still shown, with a generated name
// and no instruction sets.
bool LinuxDeviceReader::readProcessor(udev_device *device, LinuxDeviceData *data) const
{
    const char *sysnum = udev_device_get_sysnum(device);
    // Only cpuN nodes pass: sysnum is null for a name that does not end in digits.
    if (!sysnum || !QByteArray(udev_device_get_sysname(device)).startsWith("cpu")) {
        return false;
    }
    data->kind = LinuxDeviceData::Processor;
    data->interfaces.insert(DeviceInterface::Processor);
    data->number = QByteArray(sysnum).toInt();
    const QHash<QString, QString> info = m_cpuInfo.value(data->number);
    QString name = info.value(QStringLiteral("model name"));
    if (name.isEmpty()) {
        name = info.value(QStringLiteral("cpu")); // PowerPC
    }
    data->product = name.isEmpty() ? QStringLiteral("Processor %1").arg(data->number) : name;
    data->vendor = info.value(QStringLiteral("vendor_id"));

    bool hasMax = false;
    bool hasMin = false;
    const qint64 maxKHz = attribute(device, "cpufreq/cpuinfo_max_freq").toLongLong(&hasMax);
    const qint64 minKHz = attribute(device, "cpufreq/cpuinfo_min_freq").toLongLong(&hasMin);
    if (hasMax) {
        // sysfs counts in kHz and maxSpeed in MHz. Adding 500 rounds to the nearest: 3599800 gives
        // 3600, where plain division would give 3599.
        data->maxSpeed = int((maxKHz + 500) / 1000);
    } else {
        // Without cpufreq the speed cpuinfo shows is the only one there is.
        data->maxSpeed = int(std::lround(info.value(QStringLiteral("cpu MHz")).toDouble()));
    }
    // Both limits must be readable and differ; equal ones mean a fixed clock.
    data->canChangeFrequency = hasMax && hasMin && minKHz < maxKHz;
    QString flags = info.value(QStringLiteral("flags")); // x86
    if (flags.isEmpty()) {
        flags = info.value(QStringLiteral("Features")); // ARM
    }
    QStringList flagList = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (name.contains(QLatin1String("altivec"))) { // PowerPC: "7447A, altivec supported"
        // PowerPC kernels mention AltiVec in the name line and not in a flag list, so it is added
        // here for instructionSetsOf() to find.
        flagList << QStringLiteral("altivec");
    }
    data->instructionSets = instructionSetsOf(flagList);
    return true;
}

// Accepts whole USB devices marked as camera or player. The separate interfaces of a device and
// unmarked devices, such as hubs and mice, are turned down.
bool LinuxDeviceReader::readUsb(udev_device *device, LinuxDeviceData *data) const
{
    if (qstrcmp(udev_device_get_devtype(device), "usb_device") != 0) {
        return false;
    }
    data->kind = LinuxDeviceData::Usb;
    // udev's rules (libgphoto2's, the media-player database, libmtp's) mark what the device is.
    if (flag(device, "ID_GPHOTO2")) {
        data->interfaces.insert(DeviceInterface::Camera);
    }
    const bool mtp = flag(device, "ID_MTP_DEVICE");
    // MTP alone makes a device a player, even without the media-player key.
    if (mtp || flag(device, "ID_MEDIA_PLAYER")) {
        data->interfaces.insert(DeviceInterface::PortableMediaPlayer);
    }
    if (data->interfaces.isEmpty()) {
        return false;
    }
    if (data->interfaces.contains(DeviceInterface::Camera)) {
        data->protocols << QStringLiteral("ptp");
        data->drivers << QStringLiteral("gphoto");
    }
    // A device marked as both camera and MTP player, as a phone can be, ends up with both
    // protocols and both drivers.
    if (mtp) {
        data->protocols << QStringLiteral("mtp");
        data->drivers << QStringLiteral("libmtp");
    } else if (data->interfaces.contains(DeviceInterface::PortableMediaPlayer)) {
        data->protocols << QStringLiteral("storage"); // a player that shows up as a USB disk
    }
    data->protocols.removeDuplicates();
    // The hardware database is asked first, then the device's own strings through udev, then raw
    // sysfs. If all fail, product stays empty, and the vendor follows the same order.
    data->product = property(device, "ID_MODEL_FROM_DATABASE");
    if (data->product.isEmpty()) {
        data->product = readable(device, "ID_MODEL");
    }
    if (data->product.isEmpty()) {
        data->product = attribute(device, "product");
    }
    data->vendor = property(device, "ID_VENDOR_FROM_DATABASE");
    if (data->vendor.isEmpty()) {
        data->vendor = readable(device, "ID_VENDOR");
    }
    if (data->vendor.isEmpty()) {
        data->vendor = attribute(device, "manufacturer");
    }
    return true;
}

// Builds the root that the other devices name as parent. Its own parentUdi is left unset, which is
// how LinuxDevice::icon() tells it from the rest.
LinuxDeviceData LinuxDeviceReader::computer() const
{
    LinuxDeviceData data;
    data.kind = LinuxDeviceData::Computer;
    data.udi = m_computerUdi;
    // DMI on PCs, the device tree on ARM boards and phones.
    QString name = fileText(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (name.isEmpty()) {
        name = fileText(QStringLiteral("/sys/firmware/devicetree/base/model"));
    }
    data.product = name.isEmpty() ? QStringLiteral("Computer") : name;
    data.vendor = fileText(QStringLiteral("/sys/class/dmi/id/sys_vendor"));
    return data;
}

// The mount entry is the only source, so the share is accessible by definition. Its UDI depends on
// the mount point, not on the server path.
LinuxDeviceData LinuxDeviceReader::networkShare(const LinuxMountTable::Mount &mount) const
{
    LinuxDeviceData data;
    data.kind = LinuxDeviceData::NetworkShare;
    data.udi = LinuxUdi::networkShare(m_prefix, mount.mountPoint);
    data.parentUdi = m_computerUdi;
    data.interfaces = {DeviceInterface::NetworkShare, DeviceInterface::StorageAccess};
    data.product = mount.source;
    data.fsType = mount.fsType;
    data.usage = Hardel::StorageVolume::FileSystem;
    data.accessible = true;
    data.mountPath = mount.mountPoint;
    // Filled by hand, because there are no udev properties to copy for a mount.
    data.properties.insert(QStringLiteral("source"), mount.source);
    data.properties.insert(QStringLiteral("fsType"), mount.fsType);
    data.properties.insert(QStringLiteral("mountPoint"), mount.mountPoint);

    const QString &source = mount.source;
    QUrl url;
    if (mount.fsType.startsWith(QLatin1String("nfs"))) {
        data.shareType = Hardel::NetworkShare::Nfs;
        // "server:/export" splits at the first colon into host "server" and path "/export". The
        // prefix test above also lets nfs4 through.
        const int colon = source.indexOf(QLatin1Char(':'));
        url.setScheme(QStringLiteral("nfs"));
        url.setHost(source.left(colon));
        url.setPath(source.mid(colon + 1));
    } else if (mount.fsType == QLatin1String("cifs") || mount.fsType == QLatin1String("smbfs") || mount.fsType == QLatin1String("smb3")) {
        data.shareType = mount.fsType == QLatin1String("smb3") ? Hardel::NetworkShare::Smb3 : Hardel::NetworkShare::Cifs;
        url = QUrl(QStringLiteral("smb:") + source, QUrl::TolerantMode); // "//server/share"
    } else if (mount.fsType.endsWith(QLatin1String("sshfs"))) {
        // "user@host:/path"
        const int colon = source.indexOf(QLatin1Char(':'));
        // The part before the colon holds user and host, which the URL parser splits at the "@".
        url = QUrl(QStringLiteral("sftp://") + source.left(colon), QUrl::TolerantMode);
        // With a host set, QUrl needs a path that starts with a slash, so a source that ends at
        // the colon gives "/".
        url.setPath(source.mid(colon + 1).startsWith(QLatin1Char('/')) ? source.mid(colon + 1) : QLatin1Char('/') + source.mid(colon + 1));
    } else {
        // For other file systems the source is parsed as it stands, and shareType keeps its
        // default.
        url = QUrl(source, QUrl::TolerantMode);
    }
    data.url = url;
    return data;
}
