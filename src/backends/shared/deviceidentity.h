#ifndef HARDEL_BACKENDS_SHARED_DEVICEIDENTITY_H
#define HARDEL_BACKENDS_SHARED_DEVICEIDENTITY_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's backends
// and may change from version to version.
//

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QStringList>

#include <functional>

namespace Hardel
{
namespace Backends
{
namespace Shared
{
/**
 * The identity rules every backend gives its devices, so that applications see one vocabulary
 * whichever backend serves them: the icon follows from the interfaces a device offers, the
 * emblem from its mount state.
 */
class HARDEL_EXPORT DeviceIdentity
{
public:
    using Offers = std::function<bool(Hardel::DeviceInterface::Type)>;

    /// "system" for a device without parent, else the icon of its most telling interface.
    static QString icon(bool hasParent, const Offers &offers);
    /// "emblem-mounted" or "emblem-unmounted" for a storage access, no emblem otherwise.
    static QStringList emblems(bool offersStorageAccess, bool accessible);
};
}
}
}

#endif
