/*
 * Checks that parsing, printing and dumping predicates give the same results and messages in many
 * threads at once as in one. A single-threaded pass over a fixed set of texts sets the reference,
 * then eight threads repeat that pass 25 times each. Results are compared per thread and round,
 * messages only as one sorted collection.
 */
#include <Hardel/Predicate>

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

#include "messagecapture.h"
#include "predicatetesthelpers.h"

using Hardel::Predicate;
using Keep = TestCommon::MessageCapture::Keep;
using PassOn = TestCommon::MessageCapture::PassOn;

namespace
{
// Mixes valid texts, silent failures and texts that log, so that the threads go through different
// parser paths at the same time. The 300 nested levels parse, the 20000 open brackets exhaust the
// stack.
QStringList corpus()
{
    QString nested;
    for (int i = 0; i < 300; ++i) {
        nested += QStringLiteral("[IS Battery OR ");
    }
    nested += QStringLiteral("Camera.supportedProtocols == {'ptp', 'mtp',}") + QString(300, QLatin1Char(']'));
    return {
        QStringLiteral("IS Battery"),
        QStringLiteral("[[IS Battery OR IS Camera] AND Processor.instructionSets & 'IntelSse|IntelSse2']"),
        QStringLiteral("Battery.chargePercent == -50"),
        QStringLiteral("Battery.voltage == .5"),
        QStringLiteral("Battery.vendor == 'a\\tb\\qc\\'"),
        QStringLiteral("IS battery"),
        QStringLiteral("IS Battery!"),
        QStringLiteral("[IS Battery]"),
        QStringLiteral("Battery.vendor == 'open"),
        QString(20000, QLatin1Char('[')),
        nested,
    };
}

// What one pass over the corpus gives: printed form and structure of every result.
QStringList runCorpus(const QStringList &texts)
{
    // Two entries per text, so a pass over the 11 texts gives 22.
    QStringList results;
    for (const QString &text : texts) {
        const Predicate p = Predicate::fromString(text);
        results << p.toString() << PredicateTest::dump(p);
    }
    return results;
}
}

class TestPredicateThreads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parallelParsing();
};

void TestPredicateThreads::parallelParsing()
{
    const QStringList texts = corpus();
    const int threadCount = 8;
    const int rounds = 25;

    QStringList expected;
    QStringList expectedMessages;
    {
        // The block ends this recorder before the one for the threads is created, so the reference
        // messages stay separate.
        TestCommon::MessageCapture recorder(Keep::Everything, PassOn::No);
        expected = runCorpus(texts);
        expectedMessages = recorder.texts();
    }
    // One each for "IS Battery!", "[IS Battery]" and the open brackets, and two for the
    // unterminated string.
    QCOMPARE(expectedMessages.size(), 5); // every kind of diagnostic is among them

    // Sized before any thread starts. Each thread writes only its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<QStringList> results(threadCount);
    TestCommon::MessageCapture recorder(Keep::Everything, PassOn::No);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop goes on changing it. The texts and results are
        // shared by reference and outlive the threads, which are waited for below.
        threads.emplace_back(QThread::create([&texts, &results, t, rounds] {
            for (int r = 0; r < rounds; ++r) {
                const QStringList round = runCorpus(texts);
                if (r == 0) {
                    results[size_t(t)] = round;
                } else if (round != results[size_t(t)]) {
                    // Replaces the list with one line, so the comparison with the reference fails
                    // and names the round.
                    results[size_t(t)] = QStringList{QStringLiteral("differs in round %1").arg(r)};
                    return;
                }
            }
        }));
    }
    for (auto &thread : threads) {
        thread->start();
    }
    // All threads must have finished before their results and the recorded messages are read.
    for (auto &thread : threads) {
        QVERIFY(thread->wait());
    }

    for (int t = 0; t < threadCount; ++t) {
        QCOMPARE(results[size_t(t)], expected);
    }
    QStringList all = recorder.texts();
    QStringList wanted;
    // 8 threads times 25 rounds make 200 passes, with 5 messages each: 1000 in total.
    for (int i = 0; i < threadCount * rounds; ++i) {
        wanted += expectedMessages;
    }
    // Threads interleave their messages in no fixed order, so both lists are sorted. Duplicates
    // stay, so a lost, repeated or garbled message still shows.
    all.sort();
    wanted.sort();
    QCOMPARE(all.size(), wanted.size());
    QVERIFY(all == wanted);
}

QTEST_GUILESS_MAIN(TestPredicateThreads)
#include "tst_predicatethreads.moc"
