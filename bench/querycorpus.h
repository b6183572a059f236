#ifndef HARDEL_BENCH_QUERYCORPUS_H
#define HARDEL_BENCH_QUERYCORPUS_H

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace Hardel
{
class Predicate;

namespace Bench
{
/// Query texts as applications write them, plus deeply nested ones as scripts build them.
QStringList queryCorpus();

/// The tree of @p predicate written as compact JSON: {"and": [a, b]}, {"is": "Battery"}, ...
QByteArray predicateJson(const Predicate &predicate);
}
}

#endif
