#include <Hardel/Ifaces/storageaccess.h>
#include <Hardel/private/storageaccess_p.h>
#include <Hardel/storageaccess.h>

using namespace Hardel;

StorageAccess::StorageAccess(QObject *backendObject)
    : DeviceInterface(*new StorageAccessPrivate(), backendObject)
{
    Q_D(StorageAccess);
    d->forwardSignals(this, {"setupDone(Hardel::ErrorType,QVariant,QString)",
                             "teardownDone(Hardel::ErrorType,QVariant,QString)",
                             "setupRequested(QString)",
                             "teardownRequested(QString)",
                             "accessibilityChanged(bool,QString)"});
}

StorageAccess::~StorageAccess() = default;

bool StorageAccess::isAccessible() const
{
    Q_D(const StorageAccess);
    return d->call<Ifaces::StorageAccess>(false, &Ifaces::StorageAccess::isAccessible);
}

QString StorageAccess::filePath() const
{
    Q_D(const StorageAccess);
    return d->call<Ifaces::StorageAccess>(QString(), &Ifaces::StorageAccess::filePath);
}

bool StorageAccess::isIgnored() const
{
    Q_D(const StorageAccess);
    return d->call<Ifaces::StorageAccess>(true, &Ifaces::StorageAccess::isIgnored);
}

bool StorageAccess::isEncrypted() const
{
    Q_D(const StorageAccess);
    return d->call<Ifaces::StorageAccess>(false, &Ifaces::StorageAccess::isEncrypted);
}

bool StorageAccess::setup()
{
    Q_D(StorageAccess);
    return d->call<Ifaces::StorageAccess>(false, &Ifaces::StorageAccess::setup);
}

bool StorageAccess::teardown()
{
    Q_D(StorageAccess);
    return d->call<Ifaces::StorageAccess>(false, &Ifaces::StorageAccess::teardown);
}
