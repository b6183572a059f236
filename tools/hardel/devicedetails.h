#ifndef HARDEL_TOOLS_DEVICEDETAILS_H
#define HARDEL_TOOLS_DEVICEDETAILS_H

#include <Hardel/device.h>

#include <QtCore/QJsonObject>

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * Everything the library tells about one device: its identity, then every interface it offers
 * with every property of that interface's meta-object, read at the moment of the call.
 * Enumeration and flag values are shown by their keys.
 */
class DeviceDetails
{
public:
    explicit DeviceDetails(const Device &device);

    void printText(QTextStream &out) const;
    QJsonObject toJson() const;

private:
    Device m_device;
};
}
}

#endif
