#ifndef HARDEL_BACKENDS_SHARED_ROOTDEVICE_H
#define HARDEL_BACKENDS_SHARED_ROOTDEVICE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It is installed for backends that publish a
// synthetic top-level device, and may change from version to version.
//

#include <Hardel/Ifaces/device.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QStringList>

namespace Hardel
{
namespace Backends
{
namespace Shared
{
/// A ready-made backend device with settable identity texts and no capabilities.
class HARDEL_EXPORT RootDevice : public Ifaces::Device
{
    Q_OBJECT

public:
    RootDevice(const QString &udi, const QString &parentUdi);
    ~RootDevice() override;

    QString udi() const override;
    QString parentUdi() const override;
    QString vendor() const override;
    QString product() const override;
    QString icon() const override;
    QStringList emblems() const override;
    QString description() const override;
    bool offersInterface(const Hardel::DeviceInterface::Type &type) const override;
    QObject *makeInterfaceObject(const Hardel::DeviceInterface::Type &type) override;

    void setVendor(const QString &vendor);
    void setProduct(const QString &product);
    void setIcon(const QString &icon);
    void setEmblems(const QStringList &emblems);
    void setDescription(const QString &description);

private:
    QString m_udi;
    QString m_parentUdi;
    QString m_vendor;
    QString m_product;
    QString m_icon;
    QStringList m_emblems;
    QString m_description;
};
}
}
}

#endif
