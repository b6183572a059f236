// The library's own types, made known to Qt's type system when the library is loaded: the
// first registration of a type writes Qt's type table, which threads creating their first
// interfaces at the same time must not race on, and a flag property must read the same
// whoever asked first. Every type the library registers is in this one list.

#include <Hardel/private/metatypes_p.h>

#include <Hardel/battery.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/errortype.h>
#include <Hardel/genericinterface.h>
#include <Hardel/networkshare.h>
#include <Hardel/opticaldisc.h>
#include <Hardel/opticaldrive.h>
#include <Hardel/processor.h>
#include <Hardel/private/flagvariant_p.h>
#include <Hardel/storagedrive.h>
#include <Hardel/storagevolume.h>

#include <QtCore/QMap>
#include <QtCore/QMetaType>

void Hardel::registerMetaTypes()
{
    // Signals carrying the enumeration are connected and queued by their signature text, so
    // the name must be known before any such connection is made. Qt caches the id atomically
    // and registers only while it is still unset; later argument registrations reuse it.
    qRegisterMetaType<ErrorType>("Hardel::ErrorType");

    // Known by name, so that reading an enumeration property gives a value of its own type,
    // and so that slots taking one (the simulated battery's setChargeState()) can be invoked
    // by name, queued as well.
    qRegisterMetaType<DeviceInterface::Type>();
    qRegisterMetaType<StorageDrive::Bus>();
    qRegisterMetaType<StorageDrive::DriveType>();
    qRegisterMetaType<StorageVolume::UsageType>();
    qRegisterMetaType<OpticalDrive::MediumType>();
    qRegisterMetaType<OpticalDisc::ContentType>();
    qRegisterMetaType<OpticalDisc::DiscType>();
    qRegisterMetaType<Battery::BatteryType>();
    qRegisterMetaType<Battery::ChargeState>();
    qRegisterMetaType<Battery::Technology>();
    qRegisterMetaType<Processor::InstructionSet>();
    qRegisterMetaType<NetworkShare::ShareType>();

    // Flag sets known by name and convertible to numbers, so that reading supportedMedia,
    // availableContent or instructionSets gives a flag value whose toInt() is the bit set.
    registerFlagConversions<OpticalDrive::MediumTypes>();
    registerFlagConversions<OpticalDisc::ContentTypes>();
    registerFlagConversions<Processor::InstructionSets>();

    // String-based connections and signal spies on propertyChanged need the map type by name.
    qRegisterMetaType<QMap<QString, int>>("QMap<QString,int>");
    qRegisterMetaType<GenericInterface::PropertyChange>();
}
