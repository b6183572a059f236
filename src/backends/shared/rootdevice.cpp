/*
 * Implements a device whose texts are plain stored values and which offers no interfaces. The two
 * UDIs are fixed at construction, while the setters replace the other texts at any time. A setter
 * only stores its value and emits no signal, so a reader sees the change at its next call.
 */
#include <Hardel/private/rootdevice.h>

using namespace Hardel;
using namespace Hardel::Backends::Shared;

// Only the vendor has a preset text; product, icon, emblems and description stay empty until set.
RootDevice::RootDevice(const QString &udi, const QString &parentUdi)
    : Ifaces::Device(nullptr)
    , m_udi(udi)
    , m_parentUdi(parentUdi)
    , m_vendor(QStringLiteral("Brunto"))
{
}

RootDevice::~RootDevice() = default;

QString RootDevice::udi() const
{
    return m_udi;
}

QString RootDevice::parentUdi() const
{
    return m_parentUdi;
}

QString RootDevice::vendor() const
{
    return m_vendor;
}

QString RootDevice::product() const
{
    return m_product;
}

QString RootDevice::icon() const
{
    return m_icon;
}

QStringList RootDevice::emblems() const
{
    return m_emblems;
}

QString RootDevice::description() const
{
    return m_description;
}

bool RootDevice::offersInterface(const DeviceInterface::Type &type) const
{
    Q_UNUSED(type)
    return false;
}

QObject *RootDevice::makeInterfaceObject(const DeviceInterface::Type &type)
{
    // Null agrees with offersInterface(), which answers false for every type; a subclass that
    // offers one has to override both.
    Q_UNUSED(type)
    return nullptr;
}

void RootDevice::setVendor(const QString &vendor)
{
    m_vendor = vendor;
}

void RootDevice::setProduct(const QString &product)
{
    m_product = product;
}

void RootDevice::setIcon(const QString &icon)
{
    m_icon = icon;
}

void RootDevice::setEmblems(const QStringList &emblems)
{
    m_emblems = emblems;
}

void RootDevice::setDescription(const QString &description)
{
    m_description = description;
}
