#ifndef HARDEL_BACKENDS_LINUX_UDISKS2ERROR_H
#define HARDEL_BACKENDS_LINUX_UDISKS2ERROR_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers and may change from
// version to version.
//

#include <Hardel/errortype.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QString>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
/**
 * The ErrorType of a D-Bus error name that UDisks2 (or the bus on its behalf) answers: not
 * authorised in its variants -> UnauthorizedOperation, busy -> DeviceBusy, cancelled or dismissed
 * -> UserCanceled, option not permitted -> InvalidOption, anything else (including an unknown
 * name, a missing service and a call without reply) -> OperationFailed.
 */
HARDEL_EXPORT Hardel::ErrorType udisks2ErrorType(const QString &dbusErrorName);
}
}
}

#endif
