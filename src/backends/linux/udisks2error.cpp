/*
 * Translates the D-Bus error name of a failed UDisks2 call into the library's ErrorType by one
 * lookup in a constant hash table, which is built on the first call and only read afterwards.
 */
#include "udisks2error.h"

#include <QtCore/QHash>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
Hardel::ErrorType udisks2ErrorType(const QString &dbusErrorName)
{
    // Names from udisks' udisksenums.h, and the bus's own refusal by policy.
    static const QHash<QString, Hardel::ErrorType> table = {
        {QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"), UnauthorizedOperation},
        {QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"), UnauthorizedOperation},
        {QStringLiteral("org.freedesktop.UDisks2.Error.MountedByOtherUser"), UnauthorizedOperation},
        {QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), UnauthorizedOperation},
        {QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"), DeviceBusy},
        {QStringLiteral("org.freedesktop.UDisks2.Error.Cancelled"), UserCanceled},
        {QStringLiteral("org.freedesktop.UDisks2.Error.AlreadyCancelled"), UserCanceled},
        {QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed"), UserCanceled},
        {QStringLiteral("org.freedesktop.UDisks2.Error.OptionNotPermitted"), InvalidOption},
    };
    // The whole name must match, including case, so NotAuthorizedDismissed gives UserCanceled
    // although it begins like NotAuthorized. A name without an entry, such as
    // org.freedesktop.UDisks2.Error.Failed, takes the second argument, OperationFailed.
    return table.value(dbusErrorName, OperationFailed);
}
}
}
}
