#ifndef HARDEL_TOOLS_DEVICEDETAILS_H
#define HARDEL_TOOLS_DEVICEDETAILS_H

#include <Hardel/device.h>

#include "terminal.h"

class QTextStream;

namespace Hardel
{
namespace Tools
{
class JsonWriter;

/**
 * Everything the library tells about one device: its identity, then every interface it offers
 * with every property of that interface's meta-object, read at the moment of the call.
 * Enumeration and flag values are shown by their keys; in text, the battery's figures carry
 * their units (Wh, W, V, degrees Celsius, and hours and minutes beside the raw seconds).
 */
class DeviceDetails
{
public:
    explicit DeviceDetails(const Device &device);

    void printText(QTextStream &out, const Terminal &terminal) const;
    /// "properties": an object with one object of property values for each interface (null
    /// where the backend offers no object), into the open device object.
    void writeProperties(JsonWriter &json) const;

    /// @p value of the Battery property @p name with its unit: "13642 s (3 h 47 min)",
    /// "36.5 Wh"; the text alone for other properties. @p ascii writes "degrees C" for "°C".
    static QString withUnit(const QString &name, const QVariant &value, const QString &text, bool ascii);

private:
    Device m_device;
};
}
}

#endif
