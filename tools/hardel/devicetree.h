#ifndef HARDEL_TOOLS_DEVICETREE_H
#define HARDEL_TOOLS_DEVICETREE_H

#include "devicefamily.h"
#include "terminal.h"

#include <Hardel/device.h>

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <functional>

class QTextStream;

namespace Hardel
{
namespace Tools
{
class JsonWriter;
class ListingCells;

/**
 * The listed devices of a machine arranged by their parent UDIs, the way a block-device lister
 * shows disks and partitions. A listed device hangs under its nearest listed ancestor; the
 * others are roots. Building it and writing it take time linear in the machine, and the text
 * and JSON are streamed: memory stays linear in the machine whatever its depth.
 */
class DeviceTree
{
public:
    /// The devices of @p family for which @p listed is true; all of them without @p listed.
    /// The tree reads the devices from @p family, which must outlive it.
    DeviceTree(const DeviceFamily &family, const std::function<bool(const Device &)> &listed);

    /// One line per device: UDI (indented under its parent), product, vendor, icon, emblems.
    /// The cells are read here, or taken from @p familyCells, a row per node of the family in
    /// its order.
    void printText(QTextStream &out, bool flat, const Terminal &terminal, const ListingCells *familyCells = nullptr) const;
    /// The device objects in the array "devices"; in tree form each carries its "children".
    void writeJson(JsonWriter &json, bool flat) const;

    /// The names of the interfaces @p device offers, in the order of DeviceInterface::Type.
    static QStringList interfaceNames(const Device &device);
    /// The fields every command's JSON gives for a device, into the open object.
    static void writeIdentity(JsonWriter &json, const Device &device);

private:
    // The listed devices are numbered in the family's order, which is the library's; the
    // children of node n are m_children[m_childStart[n]] up to m_children[m_childStart[n + 1]].
    const DeviceFamily &m_family;
    QVector<int> m_device; ///< node -> family node
    QVector<int> m_depth;  ///< node -> depth in the listed tree
    QVector<int> m_childStart;
    QVector<int> m_children;
    QVector<int> m_roots;

    const Device &device(int node) const { return m_family.device(m_device.at(node)); }
    template<typename Enter, typename Leave>
    void walk(bool flat, Enter enter, Leave leave) const;
};
}
}

#endif
