#ifndef HARDEL_METATYPES_P_H
#define HARDEL_METATYPES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the library's start-up, and may
// change from version to version.
//

namespace Hardel
{
/// Registers every meta-type of the library; run once, by the load-time initialiser.
void registerMetaTypes();
}

#endif
