#ifndef HARDEL_TOOLS_DEVICEFAMILY_H
#define HARDEL_TOOLS_DEVICEFAMILY_H

#include <Hardel/device.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <functional>
#include <vector>

namespace Hardel
{
namespace Tools
{
/**
 * The parent relations of a set of devices, read once: one map from each device to its
 * children, walked without recursion, so that every command costs time linear in the number of
 * devices whatever the depth of the tree.
 *
 * A device whose parent is not in the set is a root. Parent chains that loop are cut where the
 * loop closes: the first device of the loop (in the set's order) becomes a root, so every device
 * is reached exactly once.
 */
class DeviceFamily
{
public:
    /// @p devices in the order children should appear (the library lists them by UDI).
    /// @p alsoRead, when given, is called with the index of each device in @p devices right
    /// after its UDI and parent were read, in their order.
    explicit DeviceFamily(const QList<Device> &devices, const std::function<void(int index)> &alsoRead = {});

    /// Whether every device given is a node, the node of the same index (no UDI was given
    /// twice).
    bool keptEvery() const { return m_keptEvery; }

    int size() const { return m_devices.size(); }
    const Device &device(int node) const { return m_devices.at(node); }
    /// The node of @p udi, or -1.
    int indexOf(const QString &udi) const;
    /// The nodes below @p node, in the set's order.
    struct Children {
        const int *first;
        const int *last;
        const int *begin() const { return first; }
        const int *end() const { return last; }
        int size() const { return int(last - first); }
    };
    Children children(int node) const
    {
        return {m_children.constData() + m_childStart.at(node), m_children.constData() + m_childStart.at(node + 1)};
    }
    const QVector<int> &roots() const { return m_roots; }
    /// The node above @p node in the tree the family forms, or -1 for a root.
    int parent(int node) const { return m_parent.at(node); }
    /// Every node once, each after its parent.
    const QVector<int> &parentsFirst() const { return m_parentsFirst; }

    /**
     * Calls @p visit for every device once, depth first, parents before their children and
     * siblings in the set's order; @p parent is -1 for a root, @p depth 0.
     */
    void walk(const std::function<void(int node, int parent, int depth)> &visit) const;

    struct Descendant {
        QString udi;
        int depth; ///< 1 for a child
    };
    /// Every device below @p udi, deepest first, devices of one depth in the set's order.
    QList<Descendant> descendants(const QString &udi) const;

private:
    QList<Device> m_devices;
    bool m_keptEvery = true;
    std::vector<QString> m_udis;         // of m_devices
    mutable QHash<QString, int> m_index; // made when first needed
    void indexUdis(const std::vector<QString> &udis) const;
    // The children of node n are m_children[m_childStart[n]] up to m_children[m_childStart[n + 1]].
    void linkChildren(const QVector<int> &parentOf);
    QVector<int> m_childStart;
    QVector<int> m_children;
    QVector<int> m_parent;
    QVector<int> m_roots;
    QVector<int> m_parentsFirst;
};
}
}

#endif
