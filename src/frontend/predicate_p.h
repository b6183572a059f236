#ifndef HARDEL_PREDICATE_P_H
#define HARDEL_PREDICATE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Hardel API. It exists for the convenience of Hardel's own
// code and test drivers, and may change from version to version.
//

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>
#include <Hardel/predicate.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
/**
 * The record of one Predicate. Never shared: a compound owns its two operands, each a
 * predicate of its own. Fields that do not belong to the kind are kept as they are.
 */
class HARDEL_EXPORT PredicatePrivate
{
public:
    bool valid = false;
    Predicate::Type kind = Predicate::PropertyMatch;
    DeviceInterface::Type interfaceType = DeviceInterface::Unknown;
    QString propertyName;
    QVariant value;
    Predicate::ComparisonOperator comparisonOperator = Predicate::EqualTo;
    Predicate *firstOperand = nullptr;  // owned
    Predicate *secondOperand = nullptr; // owned

    static bool isCompound(Predicate::Type type)
    {
        return type == Predicate::AndMatch || type == Predicate::OrMatch;
    }

    static PredicatePrivate *of(const Predicate &predicate)
    {
        return predicate.d;
    }

    /**
     * The comparison of a property check, on the meta-object of @p object (a typed interface,
     * or any object a test driver hands in): reads @p property, resolves enumeration keys
     * given as text, then compares with @p value by @p compOperator.
     */
    static bool propertyMatches(const QObject *object, const QString &property, const QVariant &value,
                                Predicate::ComparisonOperator compOperator);

    /**
     * A new valid compound of @p kind that adopts @p first and @p second as its operands.
     * Used where the operands are fresh and nobody else holds them (the parser), so that
     * combining costs no copy.
     */
    static Predicate *adopt(Predicate::Type kind, Predicate *first, Predicate *second);

    /// A new deep copy of @p source (null for null), made without recursion.
    static Predicate *deepCopy(const Predicate *source);

    /// Moves the whole content of @p other into this record, leaving @p other fresh.
    void take(PredicatePrivate &other);

    /**
     * Predicate::fromString() that also hands the parser's warnings to the caller: each message
     * as logged, in order, appended to @p messages; none when the text parses cleanly.
     */
    static Predicate fromString(const QString &text, QStringList *messages);
};
}

#endif
