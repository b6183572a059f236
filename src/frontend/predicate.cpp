#include <Hardel/predicate.h>

#include <Hardel/device.h>
#include <Hardel/deviceinterface.h>
#include <Hardel/private/flagvariant_p.h>
#include <Hardel/private/predicate_p.h>

#include "predicateparsestate_p.h"

#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>

#include <utility>

namespace Hardel
{
namespace
{
// Enumeration and flag properties read as plain ints unless their type is registered; a
// registered flags type does not convert to int, so take its integer directly.
QVariant enumAsInt(const QVariant &value)
{
    bool ok = false;
    value.toInt(&ok);
    qint64 number = 0;
    if (ok || value.userType() < QMetaType::User || !integerOf(value, &number)) {
        return value;
    }
    return QMetaType::sizeOf(value.userType()) == int(sizeof(int)) ? QVariant(int(number)) : QVariant(qlonglong(number));
}

// The property named @p name on @p meta (invalid when it has none), and its index in @p index.
// Hot-plug checks every held predicate against each new device, and converting a name and
// searching the classes for it cost more than the rest of a check: the properties found are kept
// per thread, in slots by meta-object and name text (a predicate's name, shared by its
// copies). A slot is trusted only while the property it points to still carries the name: the
// text or the meta-object may have been freed since and their addresses taken by others.
QMetaProperty propertyOf(const QMetaObject *meta, const QString &name, int *index)
{
    struct Kept {
        const QMetaObject *meta = nullptr;
        const QChar *name = nullptr;
        int index = -1;
    };
    // Addresses are aligned: their low bits say nothing. The top bits of a multiplied mix pick
    // one of the 1,024 slots.
    thread_local Kept kept[1024];
    const quint64 mix = quint64(quintptr(meta) ^ (quintptr(name.constData()) << 1)) * Q_UINT64_C(0x9E3779B97F4A7C15);
    Kept &slot = kept[mix >> 54];
    if (slot.meta == meta && slot.name == name.constData()) {
        const QMetaProperty property = meta->property(slot.index);
        if (name == QLatin1String(property.name())) {
            *index = slot.index;
            return property;
        }
    }
    *index = meta->indexOfProperty(name.toLatin1().constData());
    if (*index >= 0) {
        slot = {meta, name.constData(), *index};
    }
    return meta->property(*index);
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

void printSimple(const PredicatePrivate *d, QString &out)
{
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

// Tree walks keep their own stacks: a tree parsed from text may nest thousands of levels deep,
// more than a thread's call stack holds in recursion.
template<class T>
using WalkStack = QVarLengthArray<T, 32>;

template<class T>
T pop(WalkStack<T> &stack)
{
    const T top = stack.last();
    stack.removeLast();
    return top;
}

// A compound being walked, and how far: 0 before its first operand, 1 between, 2 after.
struct Step {
    const PredicatePrivate *record;
    int stage;
};
}

QString Predicate::toString() const
{
    // One buffer for the whole tree: nested brackets would otherwise copy the inner text per level.
    QString out;
    WalkStack<Step> stack;
    stack.append({d, 0});
    while (!stack.isEmpty()) {
        Step &step = stack.last();
        const PredicatePrivate *d = step.record;
        if (!d || !d->valid) {
            out += QLatin1String("False");
            stack.removeLast();
            continue;
        }
        if (!PredicatePrivate::isCompound(d->kind)) {
            printSimple(d, out);
            stack.removeLast();
            continue;
        }
        switch (step.stage++) {
        case 0:
            out += QLatin1Char('[');
            stack.append({d->firstOperand, 0});
            break;
        case 1:
            out += d->kind == AndMatch ? QLatin1String(" AND ") : QLatin1String(" OR ");
            stack.append({d->secondOperand, 0});
            break;
        default:
            out += QLatin1Char(']');
            stack.removeLast();
            break;
        }
    }
    return out;
}

QSet<DeviceInterface::Type> Predicate::usedTypes() const
{
    QSet<DeviceInterface::Type> types;
    WalkStack<const PredicatePrivate *> stack;
    stack.append(d);
    while (!stack.isEmpty()) {
        const PredicatePrivate *d = pop(stack);
        if (!d->valid) {
            continue;
        }
        switch (d->kind) {
        case PropertyMatch:
        case InterfaceMatch:
            types.insert(d->interfaceType);
            break;
        case AndMatch:
        case OrMatch:
            if (d->secondOperand) {
                stack.append(d->secondOperand);
            }
            if (d->firstOperand) {
                stack.append(d->firstOperand);
            }
            break;
        }
    }
    return types;
}

bool Predicate::matches(const Device &device) const
{
    // The result of the predicate finished last; a compound reads its operands' results from it.
    bool result = false;
    WalkStack<Step> stack;
    stack.append({d, 0});
    while (!stack.isEmpty()) {
        Step &step = stack.last();
        const PredicatePrivate *d = step.record;
        if (step.stage == 0 && !d->valid) {
            result = false;
            stack.removeLast();
            continue;
        }
        switch (d->kind) {
        case InterfaceMatch:
            // No interface object is made for this test.
            result = device.isDeviceInterface(d->interfaceType);
            stack.removeLast();
            continue;
        case PropertyMatch: {
            // Makes and caches the typed interface on the device if it has none yet.
            const DeviceInterface *iface = device.asDeviceInterface(d->interfaceType);
            result = iface
                && PredicatePrivate::propertyMatches(iface, d->propertyName, d->value, d->comparisonOperator);
            stack.removeLast();
            continue;
        }
        case AndMatch:
        case OrMatch:
            break;
        default:
            result = false;
            stack.removeLast();
            continue;
        }
        // A missing operand counts as an invalid predicate: it does not match.
        const PredicatePrivate *next = nullptr;
        switch (step.stage++) {
        case 0:
            next = d->firstOperand;
            result = false;
            break;
        case 1:
            // Short circuit: the second operand is not evaluated, so it makes no interface object.
            if (result == (d->kind == OrMatch)) {
                stack.removeLast();
                continue;
            }
            next = d->secondOperand;
            result = false;
            break;
        default:
            stack.removeLast();
            continue;
        }
        if (next) {
            stack.append({next, 0});
        }
    }
    return result;
}

// PredicatePrivate

bool PredicatePrivate::propertyMatches(const QObject *object, const QString &property, const QVariant &value,
                                       Predicate::ComparisonOperator compOperator)
{
    // Qt looks names and keys up as C strings: a NUL would end one early and name a shorter one.
    const QChar nul(0);
    if (property.contains(nul)) {
        return false;
    }
    const QMetaObject *meta = object->metaObject();
    int index = -1;
    const QMetaProperty metaProperty = propertyOf(meta, property, &index);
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
            const QString key = expected.toString();
            const int resolved = key.contains(nul) ? -1 : metaProperty.enumerator().keysToValue(key.toLatin1().constData());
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

PredicatePrivate *PredicatePrivate::adopt(Predicate::Type kind, PredicatePrivate *first, PredicatePrivate *second)
{
    auto *compound = new PredicatePrivate;
    compound->valid = true;
    compound->kind = kind;
    compound->firstOperand = first;
    compound->secondOperand = second;
    return compound;
}

void PredicatePrivate::setPropertyMatch(DeviceInterface::Type type, const QString &property, const QVariant &matching,
                                        Predicate::ComparisonOperator compOperator)
{
    valid = true;
    kind = Predicate::PropertyMatch;
    interfaceType = type;
    propertyName = property;
    value = matching;
    comparisonOperator = compOperator;
}

void PredicatePrivate::setInterfaceMatch(DeviceInterface::Type type)
{
    valid = true;
    kind = Predicate::InterfaceMatch;
    interfaceType = type;
}

bool PredicatePrivate::typeNamed(const QString &name, DeviceInterface::Type *type)
{
    *type = DeviceInterface::stringToType(name);
    return int(*type) != -1;
}

void PredicatePrivate::copyFrom(const PredicatePrivate &other)
{
    valid = other.valid;
    kind = other.kind;
    if (!isCompound(other.kind)) {
        interfaceType = other.interfaceType;
        propertyName = other.propertyName;
        value = other.value;
        comparisonOperator = other.comparisonOperator;
        return;
    }
    // Held before released: the source may be this record or lie inside it.
    PredicatePrivate *first = hold(other.firstOperand);
    PredicatePrivate *second = hold(other.secondOperand);
    release(std::exchange(firstOperand, first));
    release(std::exchange(secondOperand, second));
}

void PredicatePrivate::moveFrom(PredicatePrivate &other) noexcept
{
    valid = other.valid;
    kind = other.kind;
    if (!isCompound(other.kind)) {
        interfaceType = other.interfaceType;
        propertyName = std::move(other.propertyName);
        value = std::move(other.value);
        comparisonOperator = other.comparisonOperator;
        return;
    }
    // The operands left behind are released with the source.
    std::swap(firstOperand, other.firstOperand);
    std::swap(secondOperand, other.secondOperand);
}

PredicatePrivate *PredicatePrivate::hold(PredicatePrivate *operand)
{
    if (operand) {
        operand->holders.ref();
    }
    return operand;
}

PredicatePrivate *PredicatePrivate::operandOf(const Predicate &predicate)
{
    auto *operand = new PredicatePrivate;
    operand->copyFrom(*predicate.d);
    return operand;
}

void PredicatePrivate::release(PredicatePrivate *operand)
{
    // The common case, an operand someone else still holds, walks nothing.
    if (!operand || operand->holders.deref()) {
        return;
    }
    // Emptied before deleted, so that releasing a deep tree does not recurse.
    WalkStack<PredicatePrivate *> pending;
    pending.append(operand);
    while (!pending.isEmpty()) {
        PredicatePrivate *next = pop(pending);
        for (PredicatePrivate *held : {std::exchange(next->firstOperand, nullptr), std::exchange(next->secondOperand, nullptr)}) {
            if (held && !held->holders.deref()) {
                pending.append(held);
            }
        }
        delete next;
    }
}

void PredicatePrivate::take(PredicatePrivate &other)
{
    valid = other.valid;
    kind = other.kind;
    interfaceType = other.interfaceType;
    propertyName = std::move(other.propertyName);
    value = std::move(other.value);
    comparisonOperator = other.comparisonOperator;
    release(std::exchange(firstOperand, std::exchange(other.firstOperand, nullptr)));
    release(std::exchange(secondOperand, std::exchange(other.secondOperand, nullptr)));
    other.valid = false;
    other.kind = Predicate::PropertyMatch;
    other.interfaceType = DeviceInterface::Unknown;
    other.comparisonOperator = Predicate::EqualTo;
}

// Predicate

Predicate::Predicate()
    : d(new PredicatePrivate)
{
}

Predicate::Predicate(const Predicate &other)
    : d(new PredicatePrivate)
{
    d->copyFrom(*other.d);
}

Predicate::Predicate(Predicate &&other)
    : d(new PredicatePrivate)
{
    d->moveFrom(*other.d);
}

Predicate::Predicate(const DeviceInterface::Type &ifaceType, const QString &property, const QVariant &value,
                     ComparisonOperator compOperator)
    : d(new PredicatePrivate)
{
    d->setPropertyMatch(ifaceType, property, value, compOperator);
}

Predicate::Predicate(const QString &ifaceName, const QString &property, const QVariant &value,
                     ComparisonOperator compOperator)
    : d(new PredicatePrivate)
{
    DeviceInterface::Type ifaceType;
    if (PredicatePrivate::typeNamed(ifaceName, &ifaceType)) {
        d->setPropertyMatch(ifaceType, property, value, compOperator);
    }
}

Predicate::Predicate(const DeviceInterface::Type &ifaceType)
    : d(new PredicatePrivate)
{
    d->setInterfaceMatch(ifaceType);
}

Predicate::Predicate(const QString &ifaceName)
    : d(new PredicatePrivate)
{
    DeviceInterface::Type ifaceType;
    if (PredicatePrivate::typeNamed(ifaceName, &ifaceType)) {
        d->setInterfaceMatch(ifaceType);
    }
}

Predicate::~Predicate()
{
    // Operands are released whatever the kind: assigning a simple predicate over a compound
    // keeps the old operands, and they must not leak.
    PredicatePrivate::release(std::exchange(d->firstOperand, nullptr));
    PredicatePrivate::release(std::exchange(d->secondOperand, nullptr));
    delete d;
}

Predicate &Predicate::operator=(const Predicate &other)
{
    d->copyFrom(*other.d);
    return *this;
}

Predicate &Predicate::operator=(Predicate &&other) noexcept
{
    d->moveFrom(*other.d);
    return *this;
}

namespace
{
Predicate combined(Predicate::Type kind, const Predicate &first, const Predicate &second)
{
    Predicate result;
    PredicatePrivate *d = PredicatePrivate::of(result);
    d->valid = true;
    d->kind = kind;
    d->firstOperand = PredicatePrivate::operandOf(first);
    d->secondOperand = PredicatePrivate::operandOf(second);
    return result;
}
}

Predicate Predicate::operator&(const Predicate &other) const
{
    return combined(AndMatch, *this, other);
}

Predicate Predicate::operator|(const Predicate &other) const
{
    return combined(OrMatch, *this, other);
}

namespace
{
// `p &= q` is `p = p & q`, with p's own record moving into the new first operand. The simple
// fields of p stay, as assignment of a compound leaves them.
void combineInPlace(PredicatePrivate *d, Predicate::Type kind, const Predicate &other)
{
    PredicatePrivate *second = PredicatePrivate::operandOf(other); // first: other may be this predicate
    auto *f = new PredicatePrivate;
    f->valid = d->valid;
    f->kind = d->kind;
    if (PredicatePrivate::isCompound(d->kind)) {
        f->firstOperand = std::exchange(d->firstOperand, nullptr);
        f->secondOperand = std::exchange(d->secondOperand, nullptr);
    } else {
        f->interfaceType = d->interfaceType;
        f->propertyName = d->propertyName;
        f->value = d->value;
        f->comparisonOperator = d->comparisonOperator;
        PredicatePrivate::release(std::exchange(d->firstOperand, nullptr));
        PredicatePrivate::release(std::exchange(d->secondOperand, nullptr));
    }
    d->firstOperand = f;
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

Predicate Predicate::fromString(const QString &predicate)
{
    return PredicatePrivate::fromString(predicate, nullptr);
}

Predicate PredicatePrivate::fromString(const QString &text, QStringList *messages)
{
    PredicateParseState state(text);
    parsePredicate(state);
    Predicate result;
    if (PredicatePrivate *parsed = state.takeResult()) {
        // The parsed tree is nobody else's: hand its record over instead of copying it.
        result.d->take(*parsed);
        delete parsed;
    }
    if (messages) {
        messages->append(state.messages);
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
    Predicate operand;
    if (d->firstOperand) {
        operand.d->copyFrom(*d->firstOperand);
    }
    return operand;
}

Predicate Predicate::secondOperand() const
{
    Predicate operand;
    if (d->secondOperand) {
        operand.d->copyFrom(*d->secondOperand);
    }
    return operand;
}
}
