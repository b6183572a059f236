#include "orderedudiset_p.h"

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
    m_slotOf.erase(it);
    m_slots[slot] = QString();
    addToTree(slot, -1);
    --m_count;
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

void OrderedUdiSet::squeeze()
{
    const QStringList udis = toList();
    m_slots.clear();
    m_slotOf.clear();
    m_tree.clear();
    m_count = 0;
    m_slots.reserve(udis.count());
    m_tree.reserve(udis.count());
    m_slotOf.reserve(udis.count());
    for (const QString &udi : udis)
        append(udi);
}
}
