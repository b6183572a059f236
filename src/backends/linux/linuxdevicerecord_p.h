#ifndef HARDEL_BACKENDS_LINUX_LINUXDEVICERECORD_P_H
#define HARDEL_BACKENDS_LINUX_LINUXDEVICERECORD_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/battery.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>
#include <Hardel/networkshare.h>
#include <Hardel/opticaldisc.h>
#include <Hardel/opticaldrive.h>
#include <Hardel/processor.h>
#include <Hardel/storagedrive.h>
#include <Hardel/storagevolume.h>

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

struct udev_device;

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class LinuxManager;

/// What the live backend knows of one device, as read at enumeration or at its last event.
struct LinuxDeviceData {
    enum Kind { Computer, Block, OpticalDisc, PowerSupply, Processor, NetworkShare, Usb };

    QString udi;
    QString parentUdi;
    Kind kind = Computer;
    QString vendor;
    QString product;
    QSet<DeviceInterface::Type> interfaces; ///< besides GenericInterface, which every device offers
    QMap<QString, QVariant> properties;     ///< udev's properties; sysfs attributes are read on demand
    QString sysPath;

    // Block devices and discs.
    quint64 devnum = 0;
    int major = 0;
    int minor = 0;
    QString devNode;
    qulonglong size = 0;
    Hardel::StorageDrive::Bus bus = Hardel::StorageDrive::Platform;
    Hardel::StorageDrive::DriveType driveType = Hardel::StorageDrive::HardDisk;
    bool removable = false;
    bool hotpluggable = false;
    Hardel::StorageVolume::UsageType usage = Hardel::StorageVolume::Other;
    QString fsType;
    QString label;
    QString uuid;
    bool ignored = false;
    QString encryptedContainerUdi;
    bool encrypted = false;      ///< an encrypted container: accessible while it is open
    bool hasHolders = false;     ///< another block device is built on it (an open container)
    QStringList slaveUdis;       ///< the block devices it is built on
    bool accessible = false;
    QString mountPath;

    // Optical drives and discs.
    bool hasMedia = false;
    Hardel::OpticalDrive::MediumTypes supportedMedia;
    Hardel::OpticalDisc::ContentTypes content;
    Hardel::OpticalDisc::DiscType discType = Hardel::OpticalDisc::UnknownDiscType;
    bool appendable = false;
    bool blank = false;
    bool rewritable = false;

    // Batteries.
    bool present = false;
    Hardel::Battery::BatteryType batteryType = Hardel::Battery::UnknownBattery;
    int chargePercent = 0;
    int capacity = 100;
    bool rechargeable = false;
    bool powerSupply = true;
    Hardel::Battery::ChargeState chargeState = Hardel::Battery::NoCharge;
    qlonglong timeToEmpty = 0;
    qlonglong timeToFull = 0;
    qlonglong remainingTime = -1;
    Hardel::Battery::Technology technology = Hardel::Battery::UnknownTechnology;
    double energy = 0;
    double energyFull = 0;
    double energyFullDesign = 0;
    double energyRate = 0;
    double voltage = 0;
    double temperature = 0;
    QString serial;

    // Processors.
    int number = 0;
    int maxSpeed = 0;
    bool canChangeFrequency = false;
    Hardel::Processor::InstructionSets instructionSets;

    // Network shares.
    Hardel::NetworkShare::ShareType shareType = Hardel::NetworkShare::Unknown;
    QUrl url;

    // Cameras and media players.
    QStringList protocols;
    QStringList drivers;
};

/**
 * One device's record, shared by the manager, every device object made for it and their
 * interface objects. The manager updates it before it announces anything, so whoever the
 * signals reach reads the new state.
 */
class HARDEL_EXPORT LinuxDeviceRecord : public QObject
{
    Q_OBJECT

public:
    LinuxDeviceRecord(const LinuxDeviceData &data, LinuxManager *manager);
    ~LinuxDeviceRecord() override;

    LinuxDeviceData data;
    QPointer<LinuxManager> manager;

    /// Replaces the data with @p fresh and announces what changed.
    void update(const LinuxDeviceData &fresh);
    /// Sets the mount state and announces it when it changed.
    void setMount(bool accessible, const QString &mountPath);
    /// A sysfs attribute of the device, read now; invalid when it has none.
    QVariant attribute(const QString &name) const;
    /// The names of the device's sysfs attributes.
    QStringList attributeNames() const;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void accessibilityChanged(bool accessible);
    /// After update(): the battery interfaces compare and announce.
    void updated();
};
}
}
}

#endif
