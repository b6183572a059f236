#ifndef HARDEL_PREDICATE_H
#define HARDEL_PREDICATE_H

#include <Hardel/deviceinterface.h>
#include <Hardel/hardel_export.h>

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Hardel
{
class Device;
class PredicatePrivate;

/**
 * A device query: an interface test, a property comparison, or the AND or OR of two queries.
 *
 * Predicates are values; copies are deep and independent. The text form is
 * `IS Battery`, `Battery.chargePercent == 50`, `[IS Battery AND IS Processor]`.
 */
class HARDEL_EXPORT Predicate
{
public:
    enum ComparisonOperator : int { EqualTo = 0, BitMask = 1 };
    enum Type : int { PropertyMatch = 0, AndMatch = 1, OrMatch = 2, InterfaceMatch = 3 };

    /// An invalid predicate: it matches nothing and prints "False".
    Predicate();
    Predicate(const Predicate &other);
    /// A property check on the typed interface @p ifaceType.
    Predicate(const DeviceInterface::Type &ifaceType, const QString &property, const QVariant &value,
              ComparisonOperator compOperator = EqualTo);
    /// A property check on the interface named @p ifaceName; invalid when no such type exists.
    Predicate(const QString &ifaceName, const QString &property, const QVariant &value,
              ComparisonOperator compOperator = EqualTo);
    /// An interface check: the device offers @p ifaceType.
    explicit Predicate(const DeviceInterface::Type &ifaceType);
    /// An interface check on the interface named @p ifaceName; invalid when no such type exists.
    explicit Predicate(const QString &ifaceName);
    ~Predicate();

    Predicate &operator=(const Predicate &other);
    Predicate operator&(const Predicate &other) const;
    Predicate &operator&=(const Predicate &other);
    Predicate operator|(const Predicate &other) const;
    Predicate &operator|=(const Predicate &other);

    bool isValid() const;
    bool matches(const Device &device) const;
    QSet<DeviceInterface::Type> usedTypes() const;
    QString toString() const;
    /// Parses the text form; an invalid predicate when it does not parse (with a warning).
    static Predicate fromString(const QString &predicate);

    Type type() const;
    DeviceInterface::Type interfaceType() const;
    QString propertyName() const;
    QVariant matchingValue() const;
    ComparisonOperator comparisonOperator() const;
    Predicate firstOperand() const;
    Predicate secondOperand() const;

private:
    friend class PredicatePrivate;
    PredicatePrivate *const d;
};
}

#endif
