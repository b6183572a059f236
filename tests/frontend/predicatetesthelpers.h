#ifndef HARDEL_TESTS_PREDICATETESTHELPERS_H
#define HARDEL_TESTS_PREDICATETESTHELPERS_H

// Shared by the predicate tests: a structural dump of a predicate (so that a test sees value
// types the printer hides) and a recorder of the messages logged while it is alive.

#include <Hardel/predicate.h>

#include <QtCore/QStringList>
#include <QtCore/QVariant>


namespace PredicateTest
{
inline QString dumpValue(const QVariant &value)
{
    QString text = QLatin1String(value.typeName() ? value.typeName() : "invalid") + QLatin1Char(':');
    if (value.type() == QVariant::StringList) {
        return text + QLatin1Char('[') + value.toStringList().join(QLatin1Char('|')) + QLatin1Char(']');
    }
    return text + value.toString();
}

/// "invalid", "is 12", "12.chargePercent == int:50", "and(is 12,is 2)", ...
inline QString dump(const Hardel::Predicate &p)
{
    using Hardel::Predicate;
    if (!p.isValid()) {
        return QStringLiteral("invalid");
    }
    switch (p.type()) {
    case Predicate::AndMatch:
    case Predicate::OrMatch:
        return QLatin1String(p.type() == Predicate::AndMatch ? "and(" : "or(") + dump(p.firstOperand())
            + QLatin1Char(',') + dump(p.secondOperand()) + QLatin1Char(')');
    case Predicate::InterfaceMatch:
        return QStringLiteral("is ") + QString::number(int(p.interfaceType()));
    case Predicate::PropertyMatch:
        return QString::number(int(p.interfaceType())) + QLatin1Char('.') + p.propertyName()
            + QLatin1String(p.comparisonOperator() == Predicate::EqualTo ? " == " : " & ")
            + dumpValue(p.matchingValue());
    }
    return QStringLiteral("kind %1").arg(int(p.type()));
}
}

#endif
