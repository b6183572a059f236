/*
 * Feeds lists of UDIs to ListingCandidates and compares what it visits with a hand-written order.
 * Each data row is one complete case: its answers go in through add() one after the other, and a
 * single forEachFirst() afterwards reports what is left to try. The rows mix ascending, descending
 * and repeating answers, so both ways of spotting repeats have to give the same sequence.
 */
#include <Hardel/private/listingcandidates_p.h>

#include <QtTest/QtTest>

using Hardel::ListingCandidates;

using Answers = QList<QStringList>;

namespace
{
QStringList udis(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names) {
        list.append(QLatin1String(name));
    }
    return list;
}
}

// Listings try each UDI a manager gave once, where it first came, whatever order the manager
// answers in: the walk for ascending answers and the set for others must agree.
class TestListingCandidates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstOccurrences_data();
    void firstOccurrences();
};

void TestListingCandidates::firstOccurrences_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("no answer") << Answers{} << udis({});
    QTest::addRow("empty answers") << Answers{udis({}), udis({"a"}), udis({})} << udis({"a"});
    QTest::addRow("one ascending answer") << Answers{udis({"a", "b", "c"})} << udis({"a", "b", "c"});
    // The first answer has already placed b and d, so the second adds only a and c behind them; a
    // sorted merge would wrongly give a, b, c, d.
    QTest::addRow("repeat keeps its first place") << Answers{udis({"b", "d"}), udis({"a", "b", "c", "d"})}
                                                  << udis({"b", "d", "a", "c"});
    QTest::addRow("three ascending answers")
        << Answers{udis({"a", "c", "e"}), udis({"b", "c", "d"}), udis({"a", "b", "f"})}
        << udis({"a", "c", "e", "b", "d", "f"});
    QTest::addRow("later answer past the earlier ones")
        << Answers{udis({"a", "b"}), udis({"c", "d"}), udis({"b", "e"})}
        << udis({"a", "b", "c", "d", "e"});
    QTest::addRow("repeat inside one answer") << Answers{udis({"a", "b", "a"})} << udis({"a", "b"});
    QTest::addRow("equal neighbours") << Answers{udis({"a", "a", "b"}), udis({"b"})} << udis({"a", "b"});
    QTest::addRow("descending answer") << Answers{udis({"c", "b", "a"}), udis({"a", "d"})}
                                       << udis({"c", "b", "a", "d"});
    QTest::addRow("only a later answer unordered") << Answers{udis({"a", "c"}), udis({"d", "b", "c"})}
                                                   << udis({"a", "c", "d", "b"});
    // By character code B (66) comes before a (97), so the second answer counts as descending
    // although it looks alphabetical.
    QTest::addRow("letter case counts") << Answers{udis({"A", "a"}), udis({"a", "B"})} << udis({"A", "a", "B"});
    // An empty UDI is an entry like the others: visited once, not skipped.
    QTest::addRow("empty UDI") << Answers{udis({"", "a"}), udis({""})} << udis({"", "a"});
}

void TestListingCandidates::firstOccurrences()
{
    QFETCH(Answers, answers);
    QFETCH(QStringList, expected);

    ListingCandidates candidates;
    // qAsConst keeps the loop from detaching the implicitly shared list.
    for (const QStringList &answer : qAsConst(answers)) {
        candidates.add(answer);
    }
    QStringList visited;
    candidates.forEachFirst([&visited](const QString &udi) { visited.append(udi); });
    QCOMPARE(visited, expected);
}

QTEST_GUILESS_MAIN(TestListingCandidates)
#include "tst_listingcandidates.moc"
