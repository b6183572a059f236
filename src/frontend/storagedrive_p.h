#ifndef HARDEL_STORAGEDRIVE_P_H
#define HARDEL_STORAGEDRIVE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// typed interfaces, and may change from version to version.
//

#include <Hardel/private/deviceinterface_p.h>

namespace Hardel
{
class StorageDrivePrivate : public DeviceInterfacePrivate
{
};
}

#endif
