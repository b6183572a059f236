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
 * \brief Contract of an optical drive.
 * \headerfile opticaldrive.h <Hardel/Ifaces/opticaldrive.h>
 *
 * Identifier "org.brunto.Hardel.Ifaces.OpticalDrive/0.1". A drive object is also a storage drive
 * and a block device, and must answer their identifiers too: the getters that
 * Hardel::OpticalDrive inherits from Hardel::StorageDrive cast by them. The protected operations
 * are signals of the implementing class. The contract has no `ejectRequested` signal; a class
 * that declares `ejectRequested(QString)` itself has it forwarded too.
 */
class HARDEL_EXPORT OpticalDrive : virtual public StorageDrive
{
public:
    /// Virtual, for deletion through the contract.
    ~OpticalDrive() override;

    /// Answers Hardel::OpticalDrive::supportedMedia().
    virtual Hardel::OpticalDrive::MediumTypes supportedMedia() const = 0;
    /// Answers Hardel::OpticalDrive::readSpeed().
    virtual int readSpeed() const = 0;
    /// Answers Hardel::OpticalDrive::writeSpeed().
    virtual int writeSpeed() const = 0;
    /// Answers Hardel::OpticalDrive::writeSpeeds().
    virtual QList<int> writeSpeeds() const = 0;
    /// Answers Hardel::OpticalDrive::eject().
    virtual bool eject() = 0;

protected:
    // Signals.
    /// Signal forwarded as Hardel::OpticalDrive::ejectPressed().
    virtual void ejectPressed(const QString &udi) = 0;
    /// Signal forwarded as Hardel::OpticalDrive::ejectDone().
    virtual void ejectDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) = 0;
};
}
}

Q_DECLARE_INTERFACE(Hardel::Ifaces::OpticalDrive, "org.brunto.Hardel.Ifaces.OpticalDrive/0.1")

#endif
