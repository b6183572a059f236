#include "devicefamily.h"

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;

DeviceFamily::DeviceFamily(const QList<Device> &devices)
    : m_devices(devices)
{
    // A UDI listed twice keeps its first place; the list is copied only then.
    m_index.reserve(devices.size());
    for (const Device &device : devices) {
        if (!m_index.contains(device.udi())) {
            m_index.insert(device.udi(), m_index.size());
        }
    }
    if (m_index.size() < devices.size()) {
        m_devices.clear();
        for (const Device &device : devices) {
            if (m_index.value(device.udi()) == m_devices.size()) {
                m_devices.append(device);
            }
        }
    }
    const int count = m_devices.size();
    m_children.resize(count);
    QVector<int> parentOf(count, -1);
    for (int n = 0; n < count; ++n) {
        const int parent = indexOf(m_devices.at(n).parentUdi());
        if (parent >= 0 && parent != n) {
            parentOf[n] = parent;
            m_children[parent].append(n);
        }
    }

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
