#ifndef HARDEL_ERRORTYPE_H
#define HARDEL_ERRORTYPE_H

#include <Hardel/hardel_export.h>

#include <QtCore/QMetaType>
#include <QtCore/QObject>

namespace Hardel
{
Q_NAMESPACE_EXPORT(HARDEL_EXPORT)

/**
 * \brief Result code of the asynchronous storage and optical operations.
 * \headerfile errortype.h <Hardel/ErrorType>
 *
 * The first argument of StorageAccess::setupDone(), StorageAccess::teardownDone() and
 * OpticalDrive::ejectDone(), followed by a backend-specific error datum. The library passes the
 * backend's values through unchanged and produces none of its own. It is registered with the
 * meta-type system as "Hardel::ErrorType" when the library is loaded, so the signals that carry
 * it also work through queued connections.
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
