#ifndef HARDEL_QML_ORDEREDUDISET_P_H
#define HARDEL_QML_ORDEREDUDISET_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of the QML plug-in
// and its tests, and may change from version to version.
//

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

namespace Hardel
{
/**
 * UDIs in the order they were appended, each at most once.
 *
 * Hot-plug must cost the same whether a result set holds ten UDIs or a hundred thousand:
 * appending, removing and asking for a UDI take constant expected time, and the position of a
 * UDI or the UDI at a position take logarithmic time. A removed UDI leaves a hole in the slot
 * array that a count tree (a Fenwick tree over the slots, one for each live slot) skips; holes
 * at the end are dropped at once, the others squeezed out once they outnumber the UDIs, so that
 * costs constant time per removal on average.
 */
class OrderedUdiSet
{
public:
    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool contains(const QString &udi) const { return m_slotOf.contains(udi); }

    /// Appends @p udi; false, leaving the set as it is, when it is already there.
    bool append(const QString &udi);
    /// Removes @p udi; false when it is not there.
    bool remove(const QString &udi);
    /// The position of @p udi among the UDIs, or -1.
    int indexOf(const QString &udi) const;
    /// The UDI at @p index (0 to count() - 1); the empty text outside that range.
    QString at(int index) const;
    /// Every UDI, in order.
    QStringList toList() const;

private:
    void addToTree(int slot, int delta);
    int liveSlotsBefore(int slot) const;
    void squeeze();

    QVector<QString> m_slots; // a null string is a hole
    QHash<QString, int> m_slotOf;
    QVector<int> m_tree; // m_tree[i - 1] counts the live slots in (i - lowbit(i), i]
    int m_count = 0;
};
}

#endif
