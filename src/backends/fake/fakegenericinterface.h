#ifndef HARDEL_BACKENDS_FAKE_FAKEGENERICINTERFACE_H
#define HARDEL_BACKENDS_FAKE_FAKEGENERICINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for test drivers that control the
// simulated machine, and may change from version to version.
//

#include <Hardel/Ifaces/genericinterface.h>
#include <Hardel/hardel_export.h>
#include <Hardel/private/fakedeviceinterface.h>

namespace Hardel
{
namespace Backends
{
namespace Fake
{
/// Generic property access on a simulated device, relaying its change and condition signals.
class HARDEL_EXPORT FakeGenericInterface : public FakeDeviceInterface, public Hardel::Ifaces::GenericInterface
{
    Q_OBJECT
    Q_INTERFACES(Hardel::Ifaces::GenericInterface)

public:
    explicit FakeGenericInterface(FakeDevice *device);
    ~FakeGenericInterface() override;

    QVariant property(const QString &key) const override;
    QMap<QString, QVariant> allProperties() const override;
    bool propertyExists(const QString &key) const override;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes) override;
    void conditionRaised(const QString &condition, const QString &reason) override;
};
}
}
}

#endif
