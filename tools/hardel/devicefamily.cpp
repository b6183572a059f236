#include "devicefamily.h"

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;

DeviceFamily::DeviceFamily(const QList<Device> &devices)
    : m_devices(devices)
{
    // Each UDI read once. In ascending order, as the library lists them, no UDI is listed twice
    // and the table of UDIs waits until a parent is not found near its child; otherwise a UDI
    // listed twice keeps its first place, and the list is copied only then.
    QVector<QString> udis;
    udis.reserve(devices.size());
    bool ascending = true;
    for (const Device &device : devices) {
        udis.append(device.udi());
        ascending = ascending && (udis.size() == 1 || udis.at(udis.size() - 2) < udis.last());
    }
    if (!ascending) {
        indexUdis(udis);
        if (m_index.size() < devices.size()) {
            m_devices.clear();
            QVector<QString> kept;
            for (int n = 0; n < devices.size(); ++n) {
                if (m_index.value(udis.at(n)) == m_devices.size()) {
                    m_devices.append(devices.at(n));
                    kept.append(udis.at(n));
                }
            }
            udis.swap(kept);
        }
    }
    const int count = m_devices.size();
    m_children.resize(count);
    QVector<int> parentOf(count, -1);
    for (int n = 0; n < count; ++n) {
        const QString parentUdi = m_devices.at(n).parentUdi();
        if (parentUdi.isEmpty()) {
            continue;
        }
        // A parent mostly stands just before its child, or above the device before it.
        int parent = -1;
        int near = n - 1;
        for (int step = 0; step < 4 && near >= 0 && parent < 0; ++step, near = parentOf.at(near)) {
            if (udis.at(near) == parentUdi) {
                parent = near;
            }
        }
        if (parent < 0) {
            if (m_index.isEmpty()) {
                indexUdis(udis);
            }
            parent = m_index.value(parentUdi, -1);
        }
        if (parent >= 0 && parent != n) {
            parentOf[n] = parent;
            m_children[parent].append(n);
        }
    }
    m_udis = udis;

    // Reach everything from the true roots first; what stays unreached hangs on a loop. Its
    // first device becomes a root, and the edge that closed the loop is dropped on the way.
    QVector<bool> reached(count, false);
    QVector<int> stack;
    auto reach = [&](int root) {
        m_roots.append(root);
        reached[root] = true;
        stack.append(root);
        while (!stack.isEmpty()) {
            const int n = stack.takeLast();
            QVector<int> &kids = m_children[n];
            kids.erase(std::remove_if(kids.begin(), kids.end(), [&](int child) { return reached.at(child); }), kids.end());
            for (int child : qAsConst(kids)) {
                reached[child] = true;
                stack.append(child);
            }
        }
    };
    for (int n = 0; n < count; ++n) {
        if (parentOf.at(n) < 0) {
            reach(n);
        }
    }
    for (int n = 0; n < count; ++n) {
        if (!reached.at(n)) {
            reach(n);
        }
    }
}

void DeviceFamily::walk(const std::function<void(int node, int parent, int depth)> &visit) const
{
    struct Frame {
        int node;
        int next; // the next child to visit
    };
    QVector<Frame> stack;
    for (int root : m_roots) {
        visit(root, -1, 0);
        stack.append({root, 0});
        while (!stack.isEmpty()) {
            Frame &top = stack.last();
            const QVector<int> &kids = m_children.at(top.node);
            if (top.next == kids.size()) {
                stack.removeLast();
                continue;
            }
            const int child = kids.at(top.next++);
            visit(child, top.node, stack.size());
            stack.append({child, 0});
        }
    }
}

void DeviceFamily::indexUdis(const QVector<QString> &udis) const
{
    // One look-up per UDI: a slot made by operator[] is a UDI seen first.
    m_index.reserve(udis.size());
    for (const QString &udi : udis) {
        const int known = m_index.size();
        int &slot = m_index[udi];
        if (m_index.size() > known) {
            slot = known;
        }
    }
}

int DeviceFamily::indexOf(const QString &udi) const
{
    if (m_index.isEmpty() && !m_udis.isEmpty()) {
        indexUdis(m_udis);
    }
    return m_index.value(udi, -1);
}

QList<DeviceFamily::Descendant> DeviceFamily::descendants(const QString &udi) const
{
    const int top = indexOf(udi);
    if (top < 0) {
        return {};
    }
    // Breadth first gives the depths; the order within a depth is then the set's order.
    QVector<QPair<int, int>> below; // depth, node
    QVector<int> level{top};
    for (int depth = 1; !level.isEmpty(); ++depth) {
        QVector<int> next;
        for (int n : qAsConst(level)) {
            for (int child : m_children.at(n)) {
                below.append({depth, child});
                next.append(child);
            }
        }
        level.swap(next);
    }
    std::sort(below.begin(), below.end(), [](const QPair<int, int> &a, const QPair<int, int> &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<Descendant> result;
    result.reserve(below.size());
    for (const auto &entry : qAsConst(below)) {
        result.append({m_devices.at(entry.second).udi(), entry.first});
    }
    return result;
}
