#ifndef HARDEL_BACKENDS_FAKE_FAKECDROM_H
#define HARDEL_BACKENDS_FAKE_FAKECDROM_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/opticaldrive.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakestorage.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/**
 * A simulated optical drive: reads "supportedMedia", "readSpeed", "writeSpeed" and
 * "writeSpeeds". It never ejects and never emits its signals.
 */
class HARDEL_EXPORT FakeCdrom : public FakeStorage, public virtual Hardel::Ifaces::OpticalDrive
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::OpticalDrive)

public:
    explicit FakeCdrom(FakeDevice *device);
    ~FakeCdrom() override;

public Q_SLOTS:
    Hardel::OpticalDrive::MediumTypes supportedMedia() const override;
    int readSpeed() const override;
    int writeSpeed() const override;
    QList<int> writeSpeeds() const override;
    /// Always false: the simulated drive cannot eject.
    bool eject() override;

Q_SIGNALS:
    void ejectPressed(const QString &udi) override;
    void ejectDone(Hardel::ErrorType error, QVariant errorData, const QString &udi) override;
};
}
}
}

#endif
