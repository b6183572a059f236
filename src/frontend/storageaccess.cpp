/*
 * Passes mount state questions and mount requests to the backend through call(), with a fallback
 * for a missing backend, and relays the backend's signals as its own. The constructor sets up that
 * relay, so listeners need only this object.
 */
#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/private/storageaccess_p.h>
#include <Hardel/storageaccess.h>

using namespace Hardel;

StorageAccess::StorageAccess(QObject *backendObject)
    : DeviceInterface(*new StorageAccessPrivate(), backendObject)
{
    Q_D(StorageAccess);
    // The signatures are text in Qt's normalized form, where const QString & becomes QString. The
    // compiler does not check them, so a changed signal in the header must be changed here too.
    d->forwardSignals(this, {"setupDone(Hardel::ErrorType,QVariant,QString)",
                             "teardownDone(Hardel::ErrorType,QVariant,QString)",
                             "setupRequested(QString)",
                             "teardownRequested(QString)",
                             "accessibilityChanged(bool,QString)"});
}

StorageAccess::~StorageAccess() = default;

bool StorageAccess::isAccessible() const
{
    return d_func()->call(false, &Ifaces::StorageAccess::isAccessible);
}

QString StorageAccess::filePath() const
{
    return d_func()->call(QString(), &Ifaces::StorageAccess::filePath);
}

bool StorageAccess::isIgnored() const
{
    return d_func()->call(true, &Ifaces::StorageAccess::isIgnored);
}

bool StorageAccess::isEncrypted() const
{
    return d_func()->call(false, &Ifaces::StorageAccess::isEncrypted);
}

bool StorageAccess::setup()
{
    return d_func()->call(false, &Ifaces::StorageAccess::setup);
}

bool StorageAccess::teardown()
{
    return d_func()->call(false, &Ifaces::StorageAccess::teardown);
}
