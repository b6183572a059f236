#include "devicefamily.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
// a < b as QString orders them, code unit by code unit; eight units at a time while they
// agree, since the UDIs of a listing share long beginnings.
bool before(const QString &a, const QString &b)
{
    const int common = qMin(a.size(), b.size());
    const ushort *x = reinterpret_cast<const ushort *>(a.constData());
    const ushort *y = reinterpret_cast<const ushort *>(b.constData());
    int i = 0;
#ifdef __SSE2__
    for (; i + 8 <= common; i += 8) {
        const __m128i same = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(x + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i *>(y + i)));
        const int mask = _mm_movemask_epi8(same);
        if (mask != 0xffff) {
            i += __builtin_ctz(~mask) / 2;
            return x[i] < y[i];
        }
    }
#endif
    for (; i < common; ++i) {
        if (x[i] != y[i]) {
            return x[i] < y[i];
        }
    }
    return a.size() < b.size();
}
}

DeviceFamily::DeviceFamily(const QList<Device> &devices, const std::function<void(int index)> &alsoRead)
    : m_devices(devices)
{
    // Each device read once, its UDI and parent together (and whatever the caller reads then,
    // while the device is at hand). In ascending order, as the library lists them, no UDI is
    // listed twice and the table of UDIs waits until a parent is not found near its child;
    // otherwise a UDI listed twice keeps its first place, and the lists are copied only then.
    std::vector<QString> udis;
    std::vector<QString> parentUdis;
    udis.reserve(size_t(devices.size()));
    parentUdis.reserve(size_t(devices.size()));
    bool ascending = true;
    for (int n = 0; n < devices.size(); ++n) {
        const Device &device = devices.at(n);
        udis.push_back(device.udi());
        parentUdis.push_back(device.parentUdi());
        ascending = ascending && (n == 0 || before(udis[size_t(n) - 1], udis[size_t(n)]));
        if (alsoRead) {
            alsoRead(n);
        }
    }
    if (!ascending) {
        indexUdis(udis);
        if (m_index.size() < devices.size()) {
            m_keptEvery = false;
            m_devices.clear();
            std::vector<QString> kept;
            std::vector<QString> keptParents;
            for (int n = 0; n < devices.size(); ++n) {
                if (m_index.value(udis[size_t(n)]) == m_devices.size()) {
                    m_devices.append(devices.at(n));
                    kept.push_back(udis[size_t(n)]);
                    keptParents.push_back(parentUdis[size_t(n)]);
                }
            }
            udis.swap(kept);
            parentUdis.swap(keptParents);
        }
    }
    const int count = m_devices.size();
    QVector<int> parentOf(count, -1);
    for (int n = 0; n < count; ++n) {
        const QString &parentUdi = parentUdis[size_t(n)];
        if (parentUdi.isEmpty()) {
            continue;
        }
        // A parent mostly stands just before its child, or above the device before it.
        int parent = -1;
        int near = n - 1;
        for (int step = 0; step < 4 && near >= 0 && parent < 0; ++step, near = parentOf.at(near)) {
            if (udis[size_t(near)] == parentUdi) {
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
        }
    }
    m_udis.swap(udis);
    linkChildren(parentOf);

    // Reach everything from the true roots first; what stays unreached hangs on a loop. Its
    // first device becomes a root, and the edge that closed the loop is dropped on the way:
    // a device met again was reached as a root, so that edge is the one to its parent.
    QVector<bool> reached(count, false);
    QVector<int> stack;
    m_parentsFirst.reserve(count);
    auto reach = [&](int root) {
        m_roots.append(root);
        reached[root] = true;
        stack.append(root);
        while (!stack.isEmpty()) {
            const int n = stack.takeLast();
            m_parentsFirst.append(n);
            for (int k = m_childStart.at(n); k < m_childStart.at(n + 1); ++k) {
                const int child = m_children.at(k);
                if (!reached.at(child)) {
                    reached[child] = true;
                    stack.append(child);
                }
            }
        }
    };
    for (int n = 0; n < count; ++n) {
        if (parentOf.at(n) < 0) {
            reach(n);
        }
    }
    bool cut = false;
    for (int n = 0; n < count; ++n) {
        if (!reached.at(n)) {
            reach(n);
            parentOf[n] = -1;
            cut = true;
        }
    }
    if (cut) {
        linkChildren(parentOf);
    }
    m_parent.swap(parentOf);
}

void DeviceFamily::linkChildren(const QVector<int> &parentOf)
{
    // Counted into one array, so that each device's children keep the set's order.
    const int count = parentOf.size();
    m_childStart.fill(0, count + 1);
    for (int n = 0; n < count; ++n) {
        if (parentOf.at(n) >= 0) {
            ++m_childStart[parentOf.at(n) + 1];
        }
    }
    for (int n = 0; n < count; ++n) {
        m_childStart[n + 1] += m_childStart.at(n);
    }
    m_children.resize(m_childStart.at(count));
    QVector<int> next = m_childStart;
    for (int n = 0; n < count; ++n) {
        if (parentOf.at(n) >= 0) {
            m_children[next[parentOf.at(n)]++] = n;
        }
    }
}

void DeviceFamily::walk(const std::function<void(int node, int parent, int depth)> &visit) const
{
    struct Frame {
        int node;
        int next; // the next child to visit, in m_children
    };
    QVector<Frame> stack;
    for (int root : m_roots) {
        visit(root, -1, 0);
        stack.append({root, m_childStart.at(root)});
        while (!stack.isEmpty()) {
            Frame &top = stack.last();
            if (top.next == m_childStart.at(top.node + 1)) {
                stack.removeLast();
                continue;
            }
            const int child = m_children.at(top.next++);
            visit(child, top.node, stack.size());
            stack.append({child, m_childStart.at(child)});
        }
    }
}

void DeviceFamily::indexUdis(const std::vector<QString> &udis) const
{
    // One look-up per UDI: a slot made by operator[] is a UDI seen first.
    m_index.reserve(int(udis.size()));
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
    if (m_index.isEmpty() && !m_udis.empty()) {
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
            for (int child : children(n)) {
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
