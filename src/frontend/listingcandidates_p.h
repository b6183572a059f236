#ifndef HARDEL_LISTINGCANDIDATES_P_H
#define HARDEL_LISTINGCANDIDATES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// code and test drivers, and may change from version to version.
//

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>

#include <algorithm>

namespace Hardel
{
/**
 * The candidate UDIs that one manager gave a listing, answer after answer, each to be tried
 * once, where it first occurs.
 *
 * Managers normally answer in ascending order without repeats. A repeat can then only be a UDI
 * of an earlier answer, found by walking those answers alongside: no UDI is hashed and nothing
 * is allocated per UDI, which matters when every listing walks a large machine. Answers in any
 * other order fall back to a set of the UDIs seen.
 */
class ListingCandidates
{
public:
    void add(const QStringList &udis)
    {
        for (int i = 1; m_ascending && i < udis.size(); ++i) {
            m_ascending = udis.at(i - 1) < udis.at(i);
        }
        m_answers.append(udis);
        m_count += udis.size();
    }

    /// The UDIs of every answer, those given twice counted twice.
    int count() const { return m_count; }

    /// The one answer, when there is one and it repeats no UDI; null otherwise.
    const QStringList *onlyAnswer() const { return m_answers.size() == 1 && m_ascending ? &m_answers.front() : nullptr; }

    /// Calls @p visit with each UDI at its first occurrence, in answer order.
    template<class Visit>
    void forEachFirst(Visit visit) const
    {
        if (!m_ascending) {
            QSet<QString> seen;
            for (const QStringList &answer : m_answers) {
                for (const QString &udi : answer) {
                    if (!seen.contains(udi)) {
                        seen.insert(udi);
                        visit(udi);
                    }
                }
            }
            return;
        }
        for (int a = 0; a < m_answers.size(); ++a) {
            QVarLengthArray<int, 8> cursors(a);
            std::fill(cursors.begin(), cursors.end(), 0);
            for (const QString &udi : m_answers.at(a)) {
                if (!inEarlierAnswer(udi, a, cursors)) {
                    visit(udi);
                }
            }
        }
    }

private:
    // Each cursor only moves forward, as the UDIs of the current answer ascend.
    bool inEarlierAnswer(const QString &udi, int answer, QVarLengthArray<int, 8> &cursors) const
    {
        bool found = false;
        for (int a = 0; a < answer; ++a) {
            const QStringList &earlier = m_answers.at(a);
            int &at = cursors[a];
            while (at < earlier.size() && earlier.at(at) < udi) {
                ++at;
            }
            found = found || (at < earlier.size() && earlier.at(at) == udi);
        }
        return found;
    }

    QVarLengthArray<QStringList, 4> m_answers;
    int m_count = 0;
    bool m_ascending = true;
};
}

#endif
