/*
 * Maps each interface type to the Qt meta-object of its class and derives the rest from that
 * mapping by reflection. The switch in metaObject() decides which types count as interfaces. The
 * table behind names() and types() is filtered through it on first use and then kept, while
 * propertyNames() reads the meta-object anew at each call.
 */
#include "interfaceclasses.h"

#include <Hardel/battery.h>
#include <Hardel/block.h>
#include <Hardel/camera.h>
#include <Hardel/genericinterface.h>
#include <Hardel/networkshare.h>
#include <Hardel/opticaldisc.h>
#include <Hardel/opticaldrive.h>
#include <Hardel/portablemediaplayer.h>
#include <Hardel/processor.h>
#include <Hardel/storageaccess.h>
#include <Hardel/storagedrive.h>
#include <Hardel/storagevolume.h>

#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>

using namespace Hardel;
using namespace Hardel::Tools;

// A type without a case here gets null, which also drops it from names() and types() and leaves
// its propertyNames() empty.
const QMetaObject *InterfaceClasses::metaObject(DeviceInterface::Type type)
{
    switch (type) {
    case DeviceInterface::GenericInterface:
        return &GenericInterface::staticMetaObject;
    case DeviceInterface::Processor:
        return &Processor::staticMetaObject;
    case DeviceInterface::Block:
        return &Block::staticMetaObject;
    case DeviceInterface::StorageAccess:
        return &StorageAccess::staticMetaObject;
    case DeviceInterface::StorageDrive:
        return &StorageDrive::staticMetaObject;
    case DeviceInterface::OpticalDrive:
        return &OpticalDrive::staticMetaObject;
    case DeviceInterface::StorageVolume:
        return &StorageVolume::staticMetaObject;
    case DeviceInterface::OpticalDisc:
        return &OpticalDisc::staticMetaObject;
    case DeviceInterface::Camera:
        return &Camera::staticMetaObject;
    case DeviceInterface::PortableMediaPlayer:
        return &PortableMediaPlayer::staticMetaObject;
    case DeviceInterface::Battery:
        return &Battery::staticMetaObject;
    case DeviceInterface::NetworkShare:
        return &NetworkShare::staticMetaObject;
    default:
        return nullptr;
    }
}

namespace
{
// Read from the enumeration once: every device's listing asks for them.
struct InterfaceTable {
    // Both lists grow together, so one index fits both: DeviceTree::interfaceNames() sets bit i
    // for types.at(i) and later takes the name at i.
    QStringList names;
    QVector<DeviceInterface::Type> types;
};

const InterfaceTable &interfaceTable()
{
    // Initialised by the first caller, even with several threads, and never changed afterwards, so
    // the references handed out stay good until the program's statics are destroyed.
    static const InterfaceTable table = [] {
        InterfaceTable read;
        const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto type = DeviceInterface::Type(types.value(i));
            if (InterfaceClasses::metaObject(type)) {
                read.names << QString::fromLatin1(types.key(i));
                read.types << type;
            }
        }
        return read;
    }();
    return table;
}
}

const QStringList &InterfaceClasses::names()
{
    return interfaceTable().names;
}

const QVector<DeviceInterface::Type> &InterfaceClasses::types()
{
    return interfaceTable().types;
}

QStringList InterfaceClasses::propertyNames(DeviceInterface::Type type)
{
    QStringList names;
    const QMetaObject *mo = metaObject(type);
    if (!mo) {
        return names;
    }
    // Qt numbers inherited properties first, so starting at the base's count skips them: with 1 in
    // DeviceInterface and 4 in the class, indices 1 to 3 are read.
    for (int i = DeviceInterface::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        names << QString::fromLatin1(mo->property(i).name());
    }
    return names;
}
