#ifndef HARDEL_ERRORTYPE_H
#define HARDEL_ERRORTYPE_H

#include <Hardel/hardel_export.h>

#include <QtCore/QMetaType>
#include <QtCore/QObject>

namespace Hardel
{
Q_NAMESPACE_EXPORT(HARDEL_EXPORT)

/**
 * Result code of the asynchronous storage and optical operations, carried as the first
 * argument of setupDone, teardownDone and ejectDone. The library passes backend values
 * through unchanged.
 */
enum ErrorType : int {
    NoError = 0,           ///< the operation succeeded
    UnauthorizedOperation, ///< the caller lacks the right to do it
    DeviceBusy,            ///< the device is in use
    OperationFailed,       ///< the backend tried and failed
    UserCanceled,          ///< the user cancelled the operation
    InvalidOption,         ///< the backend was given an option it does not know
    MissingDriver          ///< the system lacks what the device needs
};
Q_ENUM_NS(ErrorType)
}

#endif
