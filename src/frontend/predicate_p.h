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

#include <QtCore/QAtomicInt>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace Hardel
{
/**
 * The record of one Predicate. A compound holds its two operands, each a record of its own on
 * the heap (no Predicate around it: one allocation per operand). Operands never change once they
 * are built, so copies and combinations share them instead of copying the trees below: each
 * operand counts its holders and is deleted by the last. Fields that do not belong to the kind
 * are kept as they are.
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
    PredicatePrivate *firstOperand = nullptr;  // held
    PredicatePrivate *secondOperand = nullptr; // held
    QAtomicInt holders = 1;                    // of this record, when it is an operand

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
     * A new valid compound record of @p kind that adopts @p first and @p second as its operands.
     * Used where the operands are fresh and nobody else holds them (the parser), so that
     * combining costs no copy.
     */
    static PredicatePrivate *adopt(Predicate::Type kind, PredicatePrivate *first, PredicatePrivate *second);
    /// Makes this record a valid property check.
    void setPropertyMatch(DeviceInterface::Type type, const QString &property, const QVariant &value,
                          Predicate::ComparisonOperator compOperator);
    /// Makes this record a valid interface check.
    void setInterfaceMatch(DeviceInterface::Type type);
    /// The type named @p name, or false when no type has that name.
    static bool typeNamed(const QString &name, DeviceInterface::Type *type);

    /// A new operand with the content of @p source, sharing its operands.
    static PredicatePrivate *operandOf(const Predicate &source);
    /// @p operand (may be null), with one more holder.
    static PredicatePrivate *hold(PredicatePrivate *operand);
    /// Drops one holder of @p operand (may be null), deleting what nobody holds any more.
    static void release(PredicatePrivate *operand);

    /// Assignment: the kind's own fields of @p other (a compound's operands shared), the rest
    /// left as they are.
    void copyFrom(const PredicatePrivate &other);
    /// Assignment as copyFrom(), taking from @p other what it can instead of copying.
    void moveFrom(PredicatePrivate &other) noexcept;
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
