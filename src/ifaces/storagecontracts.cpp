#include <Hardel/Ifaces/block.h>
#include <Hardel/Ifaces/mountedstorage.h>
#include <Hardel/Ifaces/shareddevices.h>
#include <Hardel/Ifaces/opticaldisc.h>
#include <Hardel/Ifaces/opticaldrive.h>
#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/Ifaces/storagedrive.h>
#include <Hardel/Ifaces/storagevolume.h>

// The contracts' destructors live here so that their virtual tables are emitted once, in the library.
Hardel::Ifaces::Block::~Block() = default;
Hardel::Ifaces::StorageDrive::~StorageDrive() = default;
Hardel::Ifaces::StorageVolume::~StorageVolume() = default;
Hardel::Ifaces::StorageAccess::~StorageAccess() = default;
Hardel::Ifaces::OpticalDrive::~OpticalDrive() = default;
Hardel::Ifaces::OpticalDisc::~OpticalDisc() = default;
Hardel::Ifaces::MountedStorage::~MountedStorage() = default;

Hardel::Ifaces::SharedDevices::~SharedDevices() = default;
