#include <Hardel/predicate.h>

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/private/predicate_p.h>

#include "predicateparsestate_p.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>
#include <QtCore/QStringList>

#include <charconv>
#include <climits>
#include <cstring>
#include <limits>

namespace Hardel
{
namespace
{
bool isUnknownName(DeviceInterface::Type type)
{
    return int(type) == -1;
}

// Enumeration and flag properties read as plain ints unless their type is registered; a
// registered flags type does not convert to int, so take its integer directly.
QVariant enumAsInt(const QVariant &value)
{
    bool ok = false;
    value.toInt(&ok);
    if (ok || !value.isValid() || QMetaType::sizeOf(value.userType()) != int(sizeof(int))) {
        return value;
    }
    int bits = 0;
    std::memcpy(&bits, value.constData(), sizeof(int));
    return QVariant(bits);
}

void printValue(const QVariant &value, QString &out)
{
    switch (value.type()) {
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
        out += value.toString();
        break;
    case QVariant::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        break;
    case QVariant::StringList: {
        out += QLatin1Char('{');
        const QStringList items = value.toStringList();
        for (int i = 0; i < items.size(); ++i) {
            if (i > 0) {
                out += QLatin1String(", ");
            }
            out += QLatin1Char('\'') + items.at(i) + QLatin1Char('\'');
        }
        out += QLatin1Char('}');
        break;
    }
    default:
        out += QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
        break;
    }
}

// One buffer for the whole tree: nested brackets would otherwise copy the inner text per level.
void print(const Predicate &predicate, QString &out)
{
    const PredicatePrivate *d = PredicatePrivate::of(predicate);
    if (!d->valid) {
        out += QLatin1String("False");
        return;
    }
    switch (d->kind) {
    case Predicate::AndMatch:
    case Predicate::OrMatch:
        out += QLatin1Char('[');
        if (d->firstOperand) {
            print(*d->firstOperand, out);
        } else {
            out += QLatin1String("False");
        }
        out += d->kind == Predicate::AndMatch ? QLatin1String(" AND ") : QLatin1String(" OR ");
        if (d->secondOperand) {
            print(*d->secondOperand, out);
        } else {
            out += QLatin1String("False");
        }
        out += QLatin1Char(']');
        return;
    case Predicate::InterfaceMatch:
    case Predicate::PropertyMatch:
        break;
    }
    QString name = DeviceInterface::typeToString(d->interfaceType);
    if (name.isEmpty()) {
        name = QStringLiteral("Unknown");
    }
    if (d->kind == Predicate::InterfaceMatch) {
        out += QLatin1String("IS ") + name;
        return;
    }
    out += name + QLatin1Char('.') + d->propertyName;
    out += d->comparisonOperator == Predicate::EqualTo ? QLatin1String(" == ") : QLatin1String("  & ");
    printValue(d->value, out);
}

void collectTypes(const Predicate &predicate, QSet<DeviceInterface::Type> &types)
{
    const PredicatePrivate *d = PredicatePrivate::of(predicate);
    if (!d->valid) {
        return;
    }
    switch (d->kind) {
    case Predicate::PropertyMatch:
    case Predicate::InterfaceMatch:
        types.insert(d->interfaceType);
        break;
    case Predicate::AndMatch:
    case Predicate::OrMatch:
        if (d->firstOperand) {
            collectTypes(*d->firstOperand, types);
        }
        if (d->secondOperand) {
            collectTypes(*d->secondOperand, types);
        }
        break;
    }
}
}

// PredicatePrivate

bool PredicatePrivate::propertyMatches(const QObject *object, const QString &property, const QVariant &value,
                                       Predicate::ComparisonOperator compOperator)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(property.toLatin1().constData());
    const QMetaProperty metaProperty = meta->property(index);
    // A property the interface does not have (or cannot read) matches nothing, whatever the
    // value: even an invalid one, which an invalid reading would otherwise equal.
    if (index < 0 || !metaProperty.isReadable()) {
        return false;
    }
    QVariant actual = metaProperty.read(object);

    QVariant expected = value;
    if (metaProperty.isEnumType() || metaProperty.isFlagType()) {
        actual = enumAsInt(actual);
        if (expected.type() == QVariant::String) {
            const int resolved = metaProperty.enumerator().keysToValue(expected.toString().toLatin1().constData());
            // Keys with negative values count as unknown, like keys that do not exist.
            expected = resolved >= 0 ? QVariant(resolved) : QVariant();
        }
    }

    if (compOperator == Predicate::BitMask) {
        bool actualOk = false;
        bool expectedOk = false;
        const int actualBits = actual.toInt(&actualOk);
        const int expectedBits = expected.toInt(&expectedOk);
        return actualOk && expectedOk && (actualBits & expectedBits) != 0;
    }
    // The property value on the left: Qt converts the right side to its type.
    return actual == expected;
}

Predicate *PredicatePrivate::adopt(Predicate::Type kind, Predicate *first, Predicate *second)
{
    Predicate *compound = new Predicate;
    compound->d->valid = true;
    compound->d->kind = kind;
    compound->d->firstOperand = first;
    compound->d->secondOperand = second;
    return compound;
}

void PredicatePrivate::take(PredicatePrivate &other)
{
    valid = other.valid;
    kind = other.kind;
    interfaceType = other.interfaceType;
    propertyName = std::move(other.propertyName);
    value = std::move(other.value);
    comparisonOperator = other.comparisonOperator;
    delete firstOperand;
    delete secondOperand;
    firstOperand = other.firstOperand;
    secondOperand = other.secondOperand;
    other = PredicatePrivate();
}

// Predicate

Predicate::Predicate()
    : d(new PredicatePrivate)
{
}

Predicate::Predicate(const Predicate &other)
    : d(new PredicatePrivate)
{
    *this = other;
}

Predicate::Predicate(const DeviceInterface::Type &ifaceType, const QString &property, const QVariant &value,
                     ComparisonOperator compOperator)
    : d(new PredicatePrivate)
{
    d->valid = true;
    d->kind = PropertyMatch;
    d->interfaceType = ifaceType;
    d->propertyName = property;
    d->value = value;
    d->comparisonOperator = compOperator;
}

Predicate::Predicate(const QString &ifaceName, const QString &property, const QVariant &value,
                     ComparisonOperator compOperator)
    : d(new PredicatePrivate)
{
    const DeviceInterface::Type ifaceType = DeviceInterface::stringToType(ifaceName);
    if (isUnknownName(ifaceType)) {
        return;
    }
    d->valid = true;
    d->kind = PropertyMatch;
    d->interfaceType = ifaceType;
    d->propertyName = property;
    d->value = value;
    d->comparisonOperator = compOperator;
}

Predicate::Predicate(const DeviceInterface::Type &ifaceType)
    : d(new PredicatePrivate)
{
    d->valid = true;
    d->kind = InterfaceMatch;
    d->interfaceType = ifaceType;
}

Predicate::Predicate(const QString &ifaceName)
    : d(new PredicatePrivate)
{
    const DeviceInterface::Type ifaceType = DeviceInterface::stringToType(ifaceName);
    if (isUnknownName(ifaceType)) {
        return;
    }
    d->valid = true;
    d->kind = InterfaceMatch;
    d->interfaceType = ifaceType;
}

Predicate::~Predicate()
{
    // Operands are released whatever the kind: assigning a simple predicate over a compound
    // keeps the old operands, and they must not leak.
    delete d->firstOperand;
    delete d->secondOperand;
    delete d;
}

Predicate &Predicate::operator=(const Predicate &other)
{
    d->valid = other.d->valid;
    d->kind = other.d->kind;
    if (!PredicatePrivate::isCompound(other.d->kind)) {
        d->interfaceType = other.d->interfaceType;
        d->propertyName = other.d->propertyName;
        d->value = other.d->value;
        d->comparisonOperator = other.d->comparisonOperator;
        return *this;
    }
    // Copy before releasing: the source may be this predicate or lie inside it.
    Predicate *first = other.d->firstOperand ? new Predicate(*other.d->firstOperand) : nullptr;
    Predicate *second = other.d->secondOperand ? new Predicate(*other.d->secondOperand) : nullptr;
    delete d->firstOperand;
    d->firstOperand = first;
    delete d->secondOperand;
    d->secondOperand = second;
    return *this;
}

Predicate Predicate::operator&(const Predicate &other) const
{
    Predicate result;
    result.d->valid = true;
    result.d->kind = AndMatch;
    result.d->firstOperand = new Predicate(*this);
    result.d->secondOperand = new Predicate(other);
    return result;
}

Predicate Predicate::operator|(const Predicate &other) const
{
    Predicate result;
    result.d->valid = true;
    result.d->kind = OrMatch;
    result.d->firstOperand = new Predicate(*this);
    result.d->secondOperand = new Predicate(other);
    return result;
}

namespace
{
// `p &= q` is `p = p & q`, without copying p's own operands a second time: they move into the
// new first operand. The simple fields of p stay, as assignment of a compound leaves them.
void combineInPlace(PredicatePrivate *d, Predicate::Type kind, const Predicate &other)
{
    Predicate *second = new Predicate(other); // first: other may be this predicate
    Predicate *first = new Predicate;
    PredicatePrivate *f = PredicatePrivate::of(*first);
    f->valid = d->valid;
    f->kind = d->kind;
    if (PredicatePrivate::isCompound(d->kind)) {
        f->firstOperand = d->firstOperand;
        f->secondOperand = d->secondOperand;
    } else {
        f->interfaceType = d->interfaceType;
        f->propertyName = d->propertyName;
        f->value = d->value;
        f->comparisonOperator = d->comparisonOperator;
        delete d->firstOperand;
        delete d->secondOperand;
    }
    d->firstOperand = first;
    d->secondOperand = second;
    d->valid = true;
    d->kind = kind;
}
}

Predicate &Predicate::operator&=(const Predicate &other)
{
    combineInPlace(d, AndMatch, other);
    return *this;
}

Predicate &Predicate::operator|=(const Predicate &other)
{
    combineInPlace(d, OrMatch, other);
    return *this;
}

bool Predicate::isValid() const
{
    return d->valid;
}

bool Predicate::matches(const Device &device) const
{
    if (!d->valid) {
        return false;
    }
    switch (d->kind) {
    case AndMatch:
        // The second operand is not evaluated, so no interface object is made for it.
        return d->firstOperand && d->firstOperand->matches(device) && d->secondOperand
            && d->secondOperand->matches(device);
    case OrMatch:
        return (d->firstOperand && d->firstOperand->matches(device))
            || (d->secondOperand && d->secondOperand->matches(device));
    case InterfaceMatch:
        return device.isDeviceInterface(d->interfaceType);
    case PropertyMatch: {
        // Makes and caches the typed interface on the device if it has none yet.
        const DeviceInterface *iface = device.asDeviceInterface(d->interfaceType);
        return iface && PredicatePrivate::propertyMatches(iface, d->propertyName, d->value, d->comparisonOperator);
    }
    }
    return false;
}

QSet<DeviceInterface::Type> Predicate::usedTypes() const
{
    QSet<DeviceInterface::Type> types;
    collectTypes(*this, types);
    return types;
}

QString Predicate::toString() const
{
    QString out;
    print(*this, out);
    return out;
}

Predicate Predicate::fromString(const QString &predicate)
{
    PredicateParseState state(predicate);
    PredicateParseState::run();
    Predicate result;
    if (Predicate *parsed = state.takeResult()) {
        // The parsed tree is nobody else's: hand its record over instead of copying it.
        result.d->take(*parsed->d);
        delete parsed;
    }
    return result;
}

Predicate::Type Predicate::type() const
{
    return d->kind;
}

DeviceInterface::Type Predicate::interfaceType() const
{
    return d->interfaceType;
}

QString Predicate::propertyName() const
{
    return d->propertyName;
}

QVariant Predicate::matchingValue() const
{
    return d->value;
}

Predicate::ComparisonOperator Predicate::comparisonOperator() const
{
    return d->comparisonOperator;
}

Predicate Predicate::firstOperand() const
{
    return d->firstOperand ? Predicate(*d->firstOperand) : Predicate();
}

Predicate Predicate::secondOperand() const
{
    return d->secondOperand ? Predicate(*d->secondOperand) : Predicate();
}

// PredicateParseState

namespace
{
// The record of the fromString() call running on this thread.
thread_local PredicateParseState *installedState = nullptr;
}

PredicateParseState::PredicateParseState(const QString &input)
    : text(input.toLatin1())
    , previous(installedState)
{
    installedState = this;
}

PredicateParseState::~PredicateParseState()
{
    installedState = previous;
    delete result;
}

PredicateParseState *PredicateParseState::current()
{
    return installedState;
}

void PredicateParseState::setResult(Predicate *predicate)
{
    delete result;
    result = predicate;
}

void PredicateParseState::clearResult()
{
    setResult(nullptr);
}

Predicate *PredicateParseState::takeResult()
{
    Predicate *taken = result;
    result = nullptr;
    return taken;
}

QString PredicateParseState::identifier(Span span) const
{
    return QString::fromLatin1(text.constData() + span.offset, span.length);
}

QString PredicateParseState::string(Span span) const
{
    const char *bytes = text.constData() + span.offset;
    if (!std::memchr(bytes, '\\', size_t(span.length))) {
        return QString::fromLatin1(bytes, span.length);
    }
    QString out;
    out.reserve(span.length);
    for (int i = 0; i < span.length; ++i) {
        const char c = bytes[i];
        if (c != '\\') {
            out += QLatin1Char(c);
            continue;
        }
        if (++i == span.length) {
            break; // a trailing backslash is dropped
        }
        switch (bytes[i]) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        default:
            break; // any other escaped byte goes, with its backslash
        }
    }
    return out;
}

Predicate *PredicateParseState::propertyCheck(Span iface, Span property, Predicate::ComparisonOperator op)
{
    return new Predicate(identifier(iface), identifier(property), value, op);
}

Predicate *PredicateParseState::interfaceCheck(Span iface) const
{
    return new Predicate(identifier(iface));
}

int PredicateParseState::toInt(const char *text, int length)
{
    int value = 0;
    const std::from_chars_result r = std::from_chars(text, text + length, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Numbers beyond 32 bits saturate rather than wrap into an unrelated value.
        return text[0] == '-' ? INT_MIN : INT_MAX;
    }
    return value;
}

double PredicateParseState::toDouble(const char *text, int length)
{
    // from_chars ignores the locale: "." is the separator whatever the application set.
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + length, value);
    if (r.ec == std::errc::result_out_of_range) {
        for (const char *c = text; c < text + length && *c != '.'; ++c) {
            if (*c != '0') {
                return std::numeric_limits<double>::infinity();
            }
        }
        return 0.0;
    }
    return value;
}
}
