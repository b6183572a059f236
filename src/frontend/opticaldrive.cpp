/*
 * Adds the optical getters and eject() to StorageDrive by asking the backend object through
 * call(), and relays the backend's eject signals to users of this object.
 */
#include <Hardel/Ifaces/opticaldrive.h>
#include <Hardel/opticaldrive.h>
#include <Hardel/private/opticaldrive_p.h>

using namespace Hardel;

OpticalDrive::OpticalDrive(QObject *backendObject)
    : StorageDrive(*new OpticalDrivePrivate(), backendObject)
{
    // Signals are named by text, so Hardel::ErrorType is spelled in full, just as the header
    // declares it.
    Q_D(OpticalDrive);
    // The contract has no ejectRequested; a backend that declares none leaves it silent.
    d->forwardSignals(this, {"ejectPressed(QString)",
                             "ejectDone(Hardel::ErrorType,QVariant,QString)",
                             "ejectRequested(QString)"});
}

OpticalDrive::~OpticalDrive() = default;

OpticalDrive::MediumTypes OpticalDrive::supportedMedia() const
{
    return d_func()->call(MediumTypes(), &Ifaces::OpticalDrive::supportedMedia);
}

int OpticalDrive::readSpeed() const
{
    return d_func()->call(0, &Ifaces::OpticalDrive::readSpeed);
}

int OpticalDrive::writeSpeed() const
{
    return d_func()->call(0, &Ifaces::OpticalDrive::writeSpeed);
}

QList<int> OpticalDrive::writeSpeeds() const
{
    return d_func()->call(QList<int>(), &Ifaces::OpticalDrive::writeSpeeds);
}

bool OpticalDrive::eject()
{
    // False covers both a refusal and a missing backend; the caller cannot tell them apart from
    // the result.
    return d_func()->call(false, &Ifaces::OpticalDrive::eject);
}
