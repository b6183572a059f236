#ifndef HARDEL_OPTICALDRIVE_P_H
#define HARDEL_OPTICALDRIVE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// typed interfaces, and may change from version to version.
//

#include <Hardel/private/storagedrive_p.h>

namespace Hardel
{
class OpticalDrivePrivate : public StorageDrivePrivate
{
};
}

#endif
