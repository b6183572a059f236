#ifndef HARDEL_IFACES_OPTICALDRIVE_H
#define HARDEL_IFACES_OPTICALDRIVE_H

#include <Hardel/Ifaces/storagedrive.h>
#include <Hardel/errortype.h>
#include <Hardel/hardel_export.h>
#include <Hardel/opticaldrive.h>

#include <QtCore/QList>
#include <QtCore/QVariant>

namespace Hardel
{
namespace Ifaces
{
/**
 * Contract of an optical drive. A drive object is also a storage drive and a block device, and
 * must answer their identifiers too. The protected operations are signals of the implementing
 * class.
 */
class HARDEL_EXPORT OpticalDrive : virtual public StorageDrive
{
public:
    ~OpticalDrive() override;

    virtual Hardel::OpticalDrive::MediumTypes supportedMedia() const = 0;
    virtual int readSpeed() const = 0;
    virtual int writeSpeed() const = 0;
    virtual QList<int> writeSpeeds() const = 0;
    virtual bool eject() = 0;

protected:
    // Signals.
    virtual void ejectPressed(const QString &udi) = 0;
    virtual void ejectDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::OpticalDrive, "org.brunto.Hardel.Ifaces.OpticalDrive/0.1")

#endif
