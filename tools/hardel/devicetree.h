#ifndef HARDEL_TOOLS_DEVICETREE_H
#define HARDEL_TOOLS_DEVICETREE_H

#include <Hardel/device.h>

#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QString>

class QTextStream;

namespace Hardel
{
namespace Tools
{
/**
 * A set of devices arranged by their parent UDIs, the way a block-device lister shows disks and
 * partitions. A device hangs under its nearest ancestor that is in the set; the others are roots.
 * Parent chains that loop are cut where the loop closes, so every device is shown exactly once.
 */
class DeviceTree
{
public:
    /// @p devices in the order children should appear (the library lists them by UDI).
    explicit DeviceTree(const QList<Device> &devices);

    /// One line per device: UDI (indented under its parent), product, vendor, icon, emblems.
    void printText(QTextStream &out, bool flat) const;
    /// Device objects; in tree form each carries its "children".
    QJsonArray toJson(bool flat) const;

    /// The names of the interfaces @p device offers, in the order of DeviceInterface::Type.
    static QStringList interfaceNames(const Device &device);

private:
    struct Node {
        Device device;
        QList<int> children;
    };
    QList<Node> m_nodes;
    QList<int> m_roots;

    QJsonArray jsonChildren(const QList<int> &indexes, bool recurse) const;
};
}
}

#endif
