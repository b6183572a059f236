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
 * \brief A device query: an interface test, a property comparison, or the AND or OR of two queries.
 * \headerfile predicate.h <Hardel/Predicate>
 *
 * Predicates are values; copies are independent, and cheap (the operands below never change,
 * so copies share them). Build them in code and combine them with `&` and `|`, or parse their
 * text form with fromString():
 *
 * \code
 * using Hardel::Predicate;
 * const Predicate mountable = Predicate(Hardel::DeviceInterface::StorageAccess)
 *     & Predicate(Hardel::DeviceInterface::StorageVolume, QStringLiteral("usage"), QStringLiteral("FileSystem"));
 * // the same as
 * Predicate::fromString(QStringLiteral("[IS StorageAccess AND StorageVolume.usage == 'FileSystem']"));
 * \endcode
 *
 * A property check reads a property of the device's typed interface by name (the Q_PROPERTY
 * names of the classes, such as `chargePercent` of Battery) and compares it with the stored
 * value. For a property of an enumeration or flag type, a text value is a key of that
 * enumeration ('FileSystem', or several flag keys joined by "|"), turned into its number before
 * comparing. A predicate that cannot be built (an unknown interface name, a text that does not
 * parse) is invalid and matches nothing; combining never checks validity, so an invalid operand
 * makes an AND match nothing and leaves an OR to its other side.
 *
 * The text form is described on the page \ref predicates.
 */
class HARDEL_EXPORT Predicate
{
public:
    /// How a property check compares the property's value with the stored value.
    enum ComparisonOperator : int {
        EqualTo = 0, ///< QVariant equality; numbers compare numerically (text form `==`)
        BitMask = 1  ///< both convert to int and share at least one set bit (text form `&`)
    };
    /// The kind of a predicate.
    enum Type : int {
        PropertyMatch = 0, ///< compares one property of one typed interface with a value
        AndMatch = 1,      ///< both operands match
        OrMatch = 2,       ///< at least one operand matches
        InterfaceMatch = 3 ///< the device offers an interface type
    };

    /// An invalid predicate: it matches nothing, uses no type and prints "False".
    Predicate();
    /// A copy of \p other.
    Predicate(const Predicate &other);
    /// A copy of \p other that takes its content instead of copying it; \p other is left valid
    /// but unspecified.
    Predicate(Predicate &&other);
    /**
     * A property check: the device's interface \p ifaceType has the property \p property, and
     * its value compares with \p value by \p compOperator. The type is not checked.
     */
    Predicate(const DeviceInterface::Type &ifaceType, const QString &property, const QVariant &value,
              ComparisonOperator compOperator = EqualTo);
    /**
     * A property check on the interface named \p ifaceName (an exact key of
     * DeviceInterface::Type, such as "Battery"); invalid when no type has that name.
     */
    Predicate(const QString &ifaceName, const QString &property, const QVariant &value,
              ComparisonOperator compOperator = EqualTo);
    /// An interface check: the device offers \p ifaceType.
    explicit Predicate(const DeviceInterface::Type &ifaceType);
    /// An interface check on the interface named \p ifaceName; invalid when no type has that name.
    explicit Predicate(const QString &ifaceName);
    /// Releases the predicate and its operands.
    ~Predicate();

    /// Makes this predicate a copy of \p other.
    Predicate &operator=(const Predicate &other);
    /// Assignment that takes the content of \p other instead of copying it; \p other is left
    /// valid but unspecified.
    Predicate &operator=(Predicate &&other) noexcept;
    /// A new conjunction of copies of this predicate and \p other (`[a AND b]`), at a cost
    /// that does not grow with the operands: `p = p | q` in a loop builds in linear time.
    Predicate operator&(const Predicate &other) const;
    /// Makes this predicate the conjunction of itself and \p other.
    Predicate &operator&=(const Predicate &other);
    /// A new disjunction of copies of this predicate and \p other (`[a OR b]`).
    Predicate operator|(const Predicate &other) const;
    /// Makes this predicate the disjunction of itself and \p other.
    Predicate &operator|=(const Predicate &other);

    /// Whether the predicate could be built. An invalid predicate matches no device.
    bool isValid() const;
    /**
     * Whether \p device matches. An AND stops at its first failing operand and an OR at its
     * first matching one. A property check makes the device's typed interface if it does not
     * exist yet; it does not match a device without that interface or property.
     */
    bool matches(const Device &device) const;
    /// The interface types the predicate tests or reads; empty for an invalid predicate.
    QSet<DeviceInterface::Type> usedTypes() const;
    /**
     * The text form: "IS Battery", "Battery.chargePercent == 50", "[IS Battery AND IS Camera]";
     * "False" for an invalid predicate or operand.
     */
    QString toString() const;
    /**
     * Parses the text form \p predicate (see \ref predicates). An invalid predicate when the
     * text does not parse, with a warning beginning "ERROR from hardel predicate parser: ".
     * Safe to call from several threads at once.
     */
    static Predicate fromString(const QString &predicate);

    /// The kind of the predicate.
    Type type() const;
    /// The interface type a simple predicate tests or reads.
    DeviceInterface::Type interfaceType() const;
    /// The property name of a property check.
    QString propertyName() const;
    /// The value of a property check, as stored (an enumeration key given as text stays text).
    QVariant matchingValue() const;
    /// The comparison of a property check.
    ComparisonOperator comparisonOperator() const;
    /// A copy of the first operand of an AND or OR; an invalid predicate for the simple kinds.
    Predicate firstOperand() const;
    /// A copy of the second operand of an AND or OR; an invalid predicate for the simple kinds.
    Predicate secondOperand() const;

private:
    friend class PredicatePrivate;
    PredicatePrivate *d;
};
}

#endif
