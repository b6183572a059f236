#include <Hardel/Ifaces/opticaldrive.h>
#include <Hardel/opticaldrive.h>
#include <Hardel/private/opticaldrive_p.h>

using namespace Hardel;

OpticalDrive::OpticalDrive(QObject *backendObject)
    : StorageDrive(*new OpticalDrivePrivate(), backendObject)
{
    Q_D(OpticalDrive);
    // The contract has no ejectRequested; a backend that declares none leaves it silent.
    d->forwardSignals(this, {"ejectPressed(QString)",
                             "ejectDone(Hardel::ErrorType,QVariant,QString)",
                             "ejectRequested(QString)"});
}

OpticalDrive::~OpticalDrive() = default;

OpticalDrive::MediumTypes OpticalDrive::supportedMedia() const
{
    Q_D(const OpticalDrive);
    return d->call<Ifaces::OpticalDrive>(MediumTypes(), &Ifaces::OpticalDrive::supportedMedia);
}

int OpticalDrive::readSpeed() const
{
    Q_D(const OpticalDrive);
    return d->call<Ifaces::OpticalDrive>(0, &Ifaces::OpticalDrive::readSpeed);
}

int OpticalDrive::writeSpeed() const
{
    Q_D(const OpticalDrive);
    return d->call<Ifaces::OpticalDrive>(0, &Ifaces::OpticalDrive::writeSpeed);
}

QList<int> OpticalDrive::writeSpeeds() const
{
    Q_D(const OpticalDrive);
    return d->call<Ifaces::OpticalDrive>(QList<int>(), &Ifaces::OpticalDrive::writeSpeeds);
}

bool OpticalDrive::eject()
{
    Q_D(OpticalDrive);
    return d->call<Ifaces::OpticalDrive>(false, &Ifaces::OpticalDrive::eject);
}
