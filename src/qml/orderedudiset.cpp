#include "orderedudiset_p.h"

#include <utility>

namespace Hardel
{
namespace
{
int lowestBit(int i)
{
    return i & -i;
}
}

bool OrderedUdiSet::append(const QString &udi)
{
    if (udi.isNull() || m_slotOf.contains(udi))
        return false;
    const int slot = m_slots.count();
    m_slots.append(udi);
    m_slotOf.insert(udi, slot);
    // The new node covers the slots (i - lowbit(i), i], all but itself already in the tree.
    const int i = slot + 1;
    m_tree.append(1 + liveSlotsBefore(slot) - liveSlotsBefore(i - lowestBit(i)));
    ++m_count;
    return true;
}

bool OrderedUdiSet::remove(const QString &udi)
{
    const auto it = m_slotOf.constFind(udi);
    if (it == m_slotOf.constEnd())
        return false;
    const int slot = *it;
    // Not erase(it): that finds the next node for its return value, a walk over the empty
    // buckets after this one, which for some UDIs is thousands long.
    m_slotOf.remove(udi);
    m_slots[slot] = QString();
    addToTree(slot, -1);
    --m_count;
    // Holes at the end go at once: no node before them counts them. A device unplugged and
    // plugged again and again comes back at the end each time, and then leaves no hole at all.
    while (!m_slots.isEmpty() && m_slots.constLast().isNull()) {
        m_slots.removeLast();
        m_tree.removeLast();
    }
    if (m_slots.count() - m_count > qMax(m_count, 32))
        squeeze();
    return true;
}

int OrderedUdiSet::indexOf(const QString &udi) const
{
    const auto it = m_slotOf.constFind(udi);
    return it == m_slotOf.constEnd() ? -1 : liveSlotsBefore(*it);
}

QString OrderedUdiSet::at(int index) const
{
    if (index < 0 || index >= m_count)
        return QString();
    // Descend the tree for the slot with exactly index live slots before it.
    int node = 0;
    int remaining = index;
    int step = 1;
    while (step * 2 <= m_tree.count())
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = node + step;
        if (next <= m_tree.count() && m_tree.at(next - 1) <= remaining) {
            node = next;
            remaining -= m_tree.at(next - 1);
        }
    }
    return m_slots.at(node);
}

QStringList OrderedUdiSet::toList() const
{
    QStringList list;
    list.reserve(m_count);
    for (const QString &udi : m_slots) {
        if (!udi.isNull())
            list.append(udi);
    }
    return list;
}

void OrderedUdiSet::addToTree(int slot, int delta)
{
    for (int i = slot + 1; i <= m_tree.count(); i += lowestBit(i))
        m_tree[i - 1] += delta;
}

int OrderedUdiSet::liveSlotsBefore(int slot) const
{
    int sum = 0;
    for (int i = slot; i > 0; i -= lowestBit(i))
        sum += m_tree.at(i - 1);
    return sum;
}

// In place: the UDIs move down over the holes, keeping their hash nodes (only the slot numbers
// change), and a tree over slots that are all live is known without adding anything up.
void OrderedUdiSet::squeeze()
{
    int live = 0;
    for (int slot = 0; slot < m_slots.count(); ++slot) {
        if (m_slots.at(slot).isNull())
            continue;
        if (slot != live) {
            m_slots[live] = std::move(m_slots[slot]);
            m_slotOf[m_slots.at(live)] = live;
        }
        ++live;
    }
    m_slots.resize(live);
    m_tree.resize(live);
    for (int i = 1; i <= live; ++i)
        m_tree[i - 1] = lowestBit(i);
}
}
