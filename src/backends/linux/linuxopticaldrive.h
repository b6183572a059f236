#ifndef HARDEL_BACKENDS_LINUX_LINUXOPTICALDRIVE_H
#define HARDEL_BACKENDS_LINUX_LINUXOPTICALDRIVE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own code
// and may change from version to version.
//

#include <Hardel/Ifaces/opticaldrive.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/linuxstoragedrive.h>

namespace Hardel
{
namespace Backends
{
namespace Linux
{
class UDisks2Actions;

/**
 * An optical drive: the media it supports from udev's CD-ROM properties. Speeds need the
 * device node, which this backend never opens: they read 0 and an empty list.
 */
class HARDEL_EXPORT LinuxOpticalDrive : public LinuxStorageDrive, public virtual Hardel::Ifaces::OpticalDrive
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::OpticalDrive)

public:
    explicit LinuxOpticalDrive(LinuxDevice *device);
    ~LinuxOpticalDrive() override;

    Hardel::OpticalDrive::MediumTypes supportedMedia() const override;
    int readSpeed() const override;
    int writeSpeed() const override;
    QList<int> writeSpeeds() const override;
    /// Asks UDisks2 to eject; false at once, without a signal, when it cannot be asked.
    bool eject() override;

Q_SIGNALS:
    void ejectPressed(const QString &udi) override;
    void ejectDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
    /// Not part of the contract; Hardel::OpticalDrive forwards it by signature.
    void ejectRequested(const QString &udi);

private:
    UDisks2Actions *m_actions;
};
}
}
}

#endif
