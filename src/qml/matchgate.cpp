#include "matchgate_p.h"

#include <Hardel/predicate.h>

#include <QtCore/QMetaProperty>
#include <QtCore/QSet>

namespace Hardel
{
namespace
{
// Beyond these a gate costs about as much as the predicate it stands before: it lets every
// device through instead.
constexpr int deepestOperand = 32;
constexpr int mostTests = 16;
}

// Readings

bool MatchGate::Readings::offers(DeviceInterface::Type type)
{
    if (type < 0 || type >= typeSlots)
        return m_device.isDeviceInterface(type);
    State &state = m_offers[type];
    if (state == Unasked)
        state = m_device.isDeviceInterface(type) ? Yes : No;
    return state == Yes;
}

// Asked as the predicate asks it, so that the interface object it makes is the one the
// predicate then finds on the device.
const DeviceInterface *MatchGate::Readings::interface(DeviceInterface::Type type)
{
    if (type < 0 || type >= typeSlots)
        return m_device.asDeviceInterface(type);
    if (m_interfaceAsked[type] == Unasked) {
        m_interfaces[type] = m_device.asDeviceInterface(type);
        m_interfaceAsked[type] = Yes;
    }
    return m_interfaces[type];
}

const QVariant *MatchGate::Readings::read(DeviceInterface::Type type, const QString &property, bool *known, uint *hash)
{
    for (const Reading &reading : qAsConst(m_readings)) {
        // The gates share their names' text: comparing where it lies mostly answers.
        if (reading.type == type
            && (reading.property.constData() == property.constData() || reading.property == property)) {
            *known = reading.known;
            *hash = reading.hash;
            return reading.present ? &reading.value : nullptr;
        }
    }
    Reading reading{type, property, false, true, 0, QVariant()};
    // A name with a NUL names no property to the predicate.
    if (const DeviceInterface *iface = interface(type); iface && !property.contains(QChar(0))) {
        const QMetaObject *meta = iface->metaObject();
        const int index = meta->indexOfProperty(property.toLatin1().constData());
        const QMetaProperty metaProperty = index >= 0 ? meta->property(index) : QMetaProperty();
        if (index >= 0 && metaProperty.isReadable()) {
            reading.present = true;
            reading.known = !metaProperty.isEnumType() && !metaProperty.isFlagType();
            if (reading.known)
                reading.value = metaProperty.read(iface);
            if (reading.value.userType() == QMetaType::QString)
                reading.hash = qHash(*static_cast<const QString *>(reading.value.constData()));
        }
    }
    m_readings.append(reading);
    *known = reading.known;
    *hash = reading.hash;
    return reading.present ? &m_readings.constLast().value : nullptr;
}

void MatchGate::Readings::forget()
{
    for (int i = 0; i < typeSlots; ++i) {
        m_offers[i] = Unasked;
        m_interfaceAsked[i] = Unasked;
        m_interfaces[i] = nullptr;
    }
    m_readings.clear();
}

// MatchGate

namespace
{
// Property names as the gates of the thread hold them, one text for each.
QString sharedName(const QString &name)
{
    thread_local QSet<QString> names;
    auto it = names.constFind(name);
    if (it == names.constEnd())
        it = names.insert(name);
    return *it;
}
}

// What the predicate compares: QVariant equality, the property value on the left. Two values of
// one plain type compare as that type does, which is quicker to ask directly; texts whose hashes
// differ differ.
bool MatchGate::equals(const QVariant &actual, uint actualHash, const Test &test)
{
    const QVariant &expected = test.value;
    const int type = actual.userType();
    if (type == expected.userType()) {
        switch (type) {
        case QMetaType::QString:
            return actualHash == test.hash
                && *static_cast<const QString *>(actual.constData()) == *static_cast<const QString *>(expected.constData());
        case QMetaType::Int:
            return *static_cast<const int *>(actual.constData()) == *static_cast<const int *>(expected.constData());
        case QMetaType::Bool:
            return *static_cast<const bool *>(actual.constData()) == *static_cast<const bool *>(expected.constData());
        default:
            break;
        }
    }
    return actual == expected;
}

MatchGate::MatchGate(const Predicate &predicate)
    : m_tests(testsOf(predicate, 0))
    , m_exact(predicate.isValid() && predicate.type() == Predicate::InterfaceMatch)
{
}

MatchGate::Tests MatchGate::testsOf(const Predicate &predicate, int depth)
{
    Tests tests;
    // An invalid predicate or operand matches nothing.
    if (!predicate.isValid())
        return tests;
    if (depth > deepestOperand) {
        tests.always = true;
        return tests;
    }
    switch (predicate.type()) {
    case Predicate::InterfaceMatch:
        tests.any.append({Kind::Offers, predicate.interfaceType(), QString(), QVariant(), 0});
        return tests;
    case Predicate::PropertyMatch:
        if (predicate.comparisonOperator() == Predicate::EqualTo) {
            const QVariant value = predicate.matchingValue();
            const uint hash = value.userType() == QMetaType::QString ? qHash(value.toString()) : 0;
            tests.any.append({Kind::Equals, predicate.interfaceType(), sharedName(predicate.propertyName()), value, hash});
        } else {
            tests.any.append({Kind::Interface, predicate.interfaceType(), QString(), QVariant(), 0});
        }
        return tests;
    case Predicate::OrMatch: {
        tests = testsOf(predicate.firstOperand(), depth + 1);
        const Tests second = testsOf(predicate.secondOperand(), depth + 1);
        tests.always = tests.always || second.always || tests.any.count() + second.any.count() > mostTests;
        if (tests.always)
            tests.any.clear();
        else
            tests.any.append(second.any.constData(), second.any.count());
        return tests;
    }
    case Predicate::AndMatch:
        // The first operand's tests: a device failing them fails the AND, and the predicate
        // reads that operand first. The second one's could turn more devices away, but reading
        // them would make interface objects that the predicate, stopping at the first, does not.
        return testsOf(predicate.firstOperand(), depth + 1);
    }
    tests.always = true;
    return tests;
}

bool MatchGate::mayMatch(Readings &readings) const
{
    if (m_tests.always)
        return true;
    for (const Test &test : m_tests.any) {
        switch (test.kind) {
        case Kind::Offers:
            if (readings.offers(test.type))
                return true;
            break;
        case Kind::Interface:
            if (readings.interface(test.type))
                return true;
            break;
        case Kind::Equals: {
            bool known = true;
            uint hash = 0;
            const QVariant *value = readings.read(test.type, test.property, &known, &hash);
            if (value && (!known || equals(*value, hash, test)))
                return true;
            break;
        }
        }
    }
    return false;
}
}
