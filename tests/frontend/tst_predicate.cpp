/*
 * Builds predicates by constructor, operator, assignment and parsing, then checks their structure,
 * printed text, used types and match results. Where the kind of a stored value matters, dump()
 * shows it, while toString() gives the text that fromString() reads back. Property comparison is
 * tried directly on the small QObject classes below through PredicatePrivate::propertyMatches();
 * whole predicates are matched against devices of the fake hardware file. initTestCase() selects
 * that file and registers two meta-types before the tests run. The short-circuit test also looks
 * into the device records, where a cached interface object shows that an operand was evaluated.
 */
#include <Hardel/Device>
#include <Hardel/DeviceInterface>
#include <Hardel/Predicate>
#include <Hardel/private/device_p.h>
#include <Hardel/private/devicemanager_p.h>
#include <Hardel/private/predicate_p.h>

#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include "predicatetesthelpers.h"

using Hardel::Device;
using Hardel::DeviceInterface;
using Hardel::Predicate;
using Hardel::PredicatePrivate;
using PredicateTest::dump;

// The test tables keep their cells by meta-type, so both types must be declared before addColumn()
// and QFETCH use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Hardel::Predicate)
Q_DECLARE_METATYPE(Hardel::Predicate::ComparisonOperator)

namespace
{
const QString computer = QStringLiteral("/org/brunto/hardel/fakehw/computer");
const QString battery = QStringLiteral("/org/brunto/hardel/fakehw/acpi/BAT0");
const QString processor = QStringLiteral("/org/brunto/hardel/fakehw/cpu0");
const QString camera = QStringLiteral("/org/brunto/hardel/fakehw/usb/camera");

using Types = QSet<DeviceInterface::Type>;

Predicate is(DeviceInterface::Type type)
{
    return Predicate(type);
}

// Drops the typed interfaces that the device record of @p udi has cached, as hot-plug does.
void forgetInterfaces(const QString &udi)
{
    Hardel::DeviceManagerPrivate *registry = Hardel::DeviceManagerPrivate::instance();
    // Attaching a backend is done here for its effect on the cache. The record is not removed from
    // the registry, so shortCircuit() can go on using the Device it made beforehand.
    registry->recordForUdi(udi)->attachBackend(registry->backendDeviceFor(udi));
}

// The typed interface that the device record of @p udi has cached for @p type, or null; asking
// does not make one.
DeviceInterface *cached(const QString &udi, DeviceInterface::Type type)
{
    return Hardel::DeviceManagerPrivate::instance()->recordForUdi(udi)->cachedInterface(type);
}
}

/**
 * Stands in for a typed interface: properties of the kinds the typed interfaces declare, with
 * enumerations and flags both unregistered (they read as int) and registered as meta-types
 * (they read as their own types).
 */
class StandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int level READ level)
    Q_PROPERTY(int zero READ zero)
    Q_PROPERTY(bool flag READ flag)
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(Tier tier READ tier)
    Q_PROPERTY(Sets sets READ sets)
    Q_PROPERTY(Sets noSets READ noSets)
    Q_PROPERTY(Modes modes READ modes)

public:
    // UnknownKind has the value -1, which is also what QMetaEnum::keyToValue() returns for a key
    // it does not know, so the number alone does not tell the two apart.
    enum Kind { UnknownKind = -1, PlainKind = 0, SpecialKind = 3 };
    Q_ENUM(Kind)
    enum Tier { LowTier = 1, HighTier = 2 }; // registered
    Q_ENUM(Tier)
    enum Set { NoSet = 0, SetA = 1, SetB = 2, SetC = 4 };
    Q_DECLARE_FLAGS(Sets, Set)
    Q_FLAG(Sets)
    enum Mode { ModeA = 1, ModeB = 2, ModeC = 4 }; // registered
    Q_DECLARE_FLAGS(Modes, Mode)
    Q_FLAG(Modes)

    int level() const { return 50; }
    int zero() const { return 0; }
    bool flag() const { return true; }
    QString text() const { return QStringLiteral("yes"); }
    Kind kind() const { return SpecialKind; }
    Tier tier() const { return HighTier; }
    // The value is 2 | 4 = 6. SetA (1) stays clear, which the rows for a flag that is not set
    // depend on.
    Sets sets() const { return Sets(SetB | SetC); }
    Sets noSets() const { return Sets(); }
    // Also 6, but of a registered type, so the same comparisons run on a value that does not read
    // as an int.
    Modes modes() const { return Modes(ModeB | ModeC); }
};

/// The stand-in's names again, at other positions and of other types.
class Reordered : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int text READ text)
    Q_PROPERTY(QString level READ level)

public:
    // In StandIn, text is a string declared fourth; here it is an int declared first. A property
    // index found for one class would read the wrong property on the other.
    int text() const { return 7; }
    QString level() const { return QStringLiteral("low"); }
};

/// The stand-in with one of its properties declared again, hiding the one it inherits.
class Shadowing : public StandIn
{
    Q_OBJECT
    Q_PROPERTY(int level READ otherLevel)

public:
    // Looking up level on this class finds the nearest declaration, so it gives 9 and not the 50
    // of the base class.
    int otherLevel() const { return 9; }
};

// Qt Test calls each function once per row of the _data() function with the same stem. Cells must
// be streamed in column order and in the exact column type, which is why values for a QVariant
// column are wrapped explicitly; a plain literal is accepted for a QString column.
class TestPredicateModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaultValues();
    void construction_data();
    void construction();
    void printing_data();
    void printing();
    void combination();
    void copiesAreDeep();
    void buildingByAssignment_data();
    void buildingByAssignment();
    void moves();
    void usedTypes_data();
    void usedTypes();
    void propertyComparison_data();
    void propertyComparison();
    void sameNamesOnOtherClasses_data();
    void sameNamesOnOtherClasses();
    void matching_data();
    void matching();
    void shortCircuit_data();
    void shortCircuit();
    void deepChains_data();
    void deepChains();
};

void TestPredicateModel::initTestCase()
{
    // The rows on tier and modes cover values of registered types, those on kind and sets values
    // read as int. Both registrations come before a test reads a StandIn property.
    qRegisterMetaType<StandIn::Tier>();
    qRegisterMetaType<StandIn::Modes>();
    QVERIFY(qputenv("HARDEL_FAKEHW", QByteArray(HARDEL_TEST_DATA "/predicates.xml")));
    // Stops the run at once if the fake hardware is not available; otherwise many rows that expect
    // no match would pass for the wrong reason.
    QVERIFY(Device(battery).isValid());
}

void TestPredicateModel::defaultValues()
{
    const Predicate p;
    QVERIFY(!p.isValid());
    // An invalid predicate still reports PropertyMatch as its type, so type() does not tell
    // whether a predicate is usable; isValid() does.
    QCOMPARE(p.type(), Predicate::PropertyMatch);
    QCOMPARE(p.interfaceType(), DeviceInterface::Unknown);
    QVERIFY(p.propertyName().isNull());
    QVERIFY(!p.matchingValue().isValid());
    QCOMPARE(p.comparisonOperator(), Predicate::EqualTo);
    // The operands of a predicate that is no compound can be asked for and come back as invalid
    // predicates.
    QVERIFY(!p.firstOperand().isValid());
    QVERIFY(!p.secondOperand().isValid());
    QVERIFY(p.usedTypes().isEmpty());
    QCOMPARE(p.toString(), QStringLiteral("False"));
    QVERIFY(!p.matches(Device(computer)));
}

void TestPredicateModel::construction_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("structure");

    const QString s = QStringLiteral("chargePercent");
    // In the structure text, 12 is the number of DeviceInterface::Battery, and "int:50" shows that
    // the value keeps its type instead of being stored as text.
    QTest::addRow("property check by type") << Predicate(DeviceInterface::Battery, s, 50)
                                            << "12.chargePercent == int:50";
    QTest::addRow("property check by name") << Predicate(QStringLiteral("Battery"), s, 50, Predicate::BitMask)
                                            << "12.chargePercent & int:50";
    // Names must equal an enumeration key exactly: case is not folded and blanks are not trimmed.
    // A name that fails gives an invalid predicate, not a check on Unknown.
    QTest::addRow("property check, name in lower case") << Predicate(QStringLiteral("battery"), s, 50) << "invalid";
    QTest::addRow("property check, name with a blank") << Predicate(QStringLiteral("Battery "), s, 50) << "invalid";
    QTest::addRow("property check, empty name") << Predicate(QString(), s, 50) << "invalid";
    // The constructor that takes a type does not look for a key: 11 has none, and the predicate is
    // valid all the same.
    QTest::addRow("type without key is taken as it is") << Predicate(DeviceInterface::Type(11), s, 1)
                                                        << "11.chargePercent == int:1";
    QTest::addRow("interface check by type") << is(DeviceInterface::Battery) << "is 12";
    QTest::addRow("interface check by name") << Predicate(QStringLiteral("Battery")) << "is 12";
    QTest::addRow("interface check, name in lower case") << Predicate(QStringLiteral("battery")) << "invalid";
    QTest::addRow("interface check, unknown name") << Predicate(QStringLiteral("Disk")) << "invalid";
    // "Unknown" is itself a key, with the value 0, so this is a valid check, unlike "Disk" above.
    QTest::addRow("interface check on Unknown") << Predicate(QStringLiteral("Unknown")) << "is 0";
}

void TestPredicateModel::construction()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, structure);

    QCOMPARE(dump(predicate), structure);
    QVERIFY(!predicate.firstOperand().isValid());
    QVERIFY(!predicate.secondOperand().isValid());
    if (!predicate.isValid()) {
        // A name that is no key leaves every field as a fresh predicate has it.
        QCOMPARE(predicate.type(), Predicate::PropertyMatch);
        QCOMPARE(predicate.interfaceType(), DeviceInterface::Unknown);
        QVERIFY(predicate.propertyName().isNull());
        QVERIFY(!predicate.matchingValue().isValid());
        QVERIFY(predicate.usedTypes().isEmpty());
    }
}

void TestPredicateModel::printing_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("printed");

    const DeviceInterface::Type b = DeviceInterface::Battery;
    const QString x = QStringLiteral("x");
    QTest::addRow("int") << Predicate(b, x, -7) << "Battery.x == -7";
    QTest::addRow("uint") << Predicate(b, x, 7u) << "Battery.x == 7";
    // The value lies outside the 32-bit range, so it would come out changed if it were printed
    // through an int.
    QTest::addRow("long long") << Predicate(b, x, Q_INT64_C(-5000000000)) << "Battery.x == -5000000000";
    // This is the largest 64-bit value, 2^64 - 1; printed through a signed type it would read -1.
    QTest::addRow("unsigned long long") << Predicate(b, x, Q_UINT64_C(18446744073709551615))
                                        << "Battery.x == 18446744073709551615";
    QTest::addRow("bool") << Predicate(b, x, false) << "Battery.x == false";
    QTest::addRow("string, quotes and backslashes as they are") << Predicate(b, x, QStringLiteral("it's a\\b"))
                                                                << "Battery.x == 'it's a\\b'";
    // A double is printed in quotes, just as the string '2.25' would be, so the printed text does
    // not keep the value's type.
    QTest::addRow("double") << Predicate(b, x, 2.25) << "Battery.x == '2.25'";
    // An invalid value prints like an empty string; the two cannot be told apart in the text.
    QTest::addRow("invalid value") << Predicate(b, x, QVariant()) << "Battery.x == ''";
    QTest::addRow("url") << Predicate(b, x, QUrl(QStringLiteral("nfs://host/share")))
                         << "Battery.x == 'nfs://host/share'";
    QTest::addRow("string list in stored order")
        << Predicate(b, x, QStringList{QStringLiteral("a"), QStringLiteral("b")}) << "Battery.x == {'a', 'b'}";
    QTest::addRow("empty string list") << Predicate(b, x, QStringList()) << "Battery.x == {}";
    QTest::addRow("bit mask: two blanks before the ampersand")
        << Predicate(b, x, QStringLiteral("IntelSse"), Predicate::BitMask) << "Battery.x  & 'IntelSse'";
    // A type without a key is printed as Unknown, so the text loses the number 13, though the
    // predicate itself still holds it.
    QTest::addRow("type without key") << Predicate(DeviceInterface::Type(13), x, 1) << "Unknown.x == 1";
    QTest::addRow("interface check on a type without key") << is(DeviceInterface::Type(20)) << "IS Unknown";
    QTest::addRow("interface check on Last") << is(DeviceInterface::Last) << "IS Last";
    // An invalid operand is neither dropped nor does it simplify the compound: it prints as False
    // within the brackets.
    QTest::addRow("invalid operand") << (Predicate() | is(b)) << "[False OR IS Battery]";
    QTest::addRow("nesting") << ((is(b) & is(DeviceInterface::Camera)) | Predicate(DeviceInterface::Processor, x, true))
                             << "[[IS Battery AND IS Camera] OR Processor.x == true]";
}

void TestPredicateModel::printing()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, printed);
    QCOMPARE(predicate.toString(), printed);
}

void TestPredicateModel::combination()
{
    const Predicate a = is(DeviceInterface::Battery);
    const Predicate b = is(DeviceInterface::Camera);
    const Predicate c = Predicate(DeviceInterface::Processor, QStringLiteral("number"), 1);

    QCOMPARE(dump(a & b), QStringLiteral("and(is 12,is 9)"));
    QCOMPARE(dump(a | b), QStringLiteral("or(is 12,is 9)"));
    // Nothing is flattened.
    QCOMPARE(dump((a & b) & c), QStringLiteral("and(and(is 12,is 9),2.number == int:1)"));

    // Combination ignores validity.
    const Predicate withInvalid = Predicate() & a;
    // A compound is valid whatever its operands are, so isValid() on the root says nothing about
    // the parts below it.
    QVERIFY(withInvalid.isValid());
    QCOMPARE(dump(withInvalid), QStringLiteral("and(invalid,is 12)"));

    Predicate p = a;
    p &= b;
    QCOMPARE(dump(p), QStringLiteral("and(is 12,is 9)"));
    p |= c;
    QCOMPARE(dump(p), QStringLiteral("or(and(is 12,is 9),2.number == int:1)"));
    // The target is also the operand here. Both sides must be the tree as it was before the
    // assignment, which gives and(old,old) with the old OR printed twice.
    p &= p;
    QCOMPARE(dump(p),
             QStringLiteral("and(or(and(is 12,is 9),2.number == int:1),or(and(is 12,is 9),2.number == int:1))"));
    // Self-assignment must not release the tree before taking it over; the three types are still
    // found afterwards.
    p = p;
    QCOMPARE(p.usedTypes(), (Types{DeviceInterface::Battery, DeviceInterface::Camera, DeviceInterface::Processor}));

    // A simple predicate assigned over a compound is simple from then on.
    p = b;
    // The operands of the former compound must no longer show in the structure, the used types or
    // the matching.
    QCOMPARE(dump(p), QStringLiteral("is 9"));
    QCOMPARE(p.usedTypes(), Types{DeviceInterface::Camera});
    QVERIFY(p.matches(Device(camera)));

    // Assigning a compound leaves the fields that a compound does not use as they were.
    Predicate q = c;
    q = a | b;
    QCOMPARE(q.type(), Predicate::OrMatch);
    // The name comes from c and has no part in the OR. Accessors such as propertyName() therefore
    // mean something only when type() says that the predicate uses them.
    QCOMPARE(q.propertyName(), QStringLiteral("number"));
    QCOMPARE(q.toString(), QStringLiteral("[IS Battery OR IS Camera]"));
}

void TestPredicateModel::copiesAreDeep()
{
    const Predicate original = is(DeviceInterface::Battery) | is(DeviceInterface::Camera);
    Predicate copy = original;
    // Combining in place puts a new root above the old tree in copy; the original must keep the
    // root it had.
    copy &= is(DeviceInterface::Processor);
    QCOMPARE(original.toString(), QStringLiteral("[IS Battery OR IS Camera]"));
    QCOMPARE(copy.toString(), QStringLiteral("[[IS Battery OR IS Camera] AND IS Processor]"));

    Predicate operand = original.firstOperand();
    // firstOperand() hands out a predicate of its own, so changing it must not reach back into the
    // tree it was taken from.
    operand |= is(DeviceInterface::Block);
    QCOMPARE(original.toString(), QStringLiteral("[IS Battery OR IS Camera]"));

    Predicate assigned;
    assigned = original;
    const Predicate kept = assigned;
    // The same from the other side: here the object that was copied from changes, and the copy in
    // kept has to stay as it was.
    assigned |= is(DeviceInterface::Block);
    QCOMPARE(kept.toString(), original.toString());
}

void TestPredicateModel::buildingByAssignment_data()
{
    QTest::addColumn<int>("terms");
    QTest::addColumn<bool>("conjunction");

    QTest::addRow("one term") << 1 << false;
    QTest::addRow("two terms") << 2 << false;
    // With 300 terms the text opens with 299 brackets, so the parser has to cope with deep nesting
    // as well.
    QTest::addRow("300 terms, OR") << 300 << false;
    QTest::addRow("300 terms, AND") << 300 << true;
}

void TestPredicateModel::buildingByAssignment()
{
    QFETCH(int, terms);
    QFETCH(bool, conjunction);

    // p = p | q, p |= q and the text form build the same tree, and the operands shared between
    // the steps leave every intermediate result as it was.
    auto term = [](int i) { return Predicate(DeviceInterface::Battery, QStringLiteral("chargePercent"), i); };
    Predicate assigned = term(0);
    Predicate combinedInPlace = term(0);
    QString text = term(0).toString();
    // Entry i holds the predicate of i + 1 terms. Keeping all of them lets the loop further down
    // see whether a later step changed an earlier one.
    QList<Predicate> steps{assigned};
    for (int i = 1; i < terms; ++i) {
        assigned = conjunction ? assigned & term(i) : assigned | term(i);
        if (conjunction) {
            combinedInPlace &= term(i);
        } else {
            combinedInPlace |= term(i);
        }
        // Each step wraps the text so far as the left operand. Writing t0 for the text of term(0)
        // and so on, OR gives "[t0 OR t1]" for i = 1 and "[[t0 OR t1] OR t2]" for i = 2, the same
        // left-leaning shape that the operators build.
        text = QStringLiteral("[%1 %2 %3]").arg(text, QLatin1String(conjunction ? "AND" : "OR"), term(i).toString());
        steps.append(assigned);
    }
    QCOMPARE(assigned.toString(), text);
    QCOMPARE(combinedInPlace.toString(), text);
    QCOMPARE(Predicate::fromString(text).toString(), text);
    // Equal printed text could hide a value of another type; comparing the dumps also shows that
    // parsing gives the numbers back as int.
    QCOMPARE(dump(assigned), dump(Predicate::fromString(text)));
    for (int i = 0; i < steps.size(); ++i) {
        // Step i was made by adding term(i) on the right, so that is its second operand. Step 0 is
        // a single check without operands, and the invalid predicate it returns prints as False.
        QCOMPARE(steps.at(i).secondOperand().toString(), i == 0 ? QStringLiteral("False") : term(i).toString());
    }
    // Each step outlives the ones it was built from.
    const Predicate last = steps.last();
    steps.clear();
    // The list and assigned both held the final tree. With them gone, last has to keep every level
    // of it alive by itself.
    assigned = Predicate();
    QCOMPARE(last.toString(), text);
}

void TestPredicateModel::moves()
{
    const Predicate a = is(DeviceInterface::Battery);
    const Predicate check(DeviceInterface::Processor, QStringLiteral("number"), 1);

    Predicate source = a | check;
    const Predicate moved(std::move(source));
    QCOMPARE(moved.toString(), QStringLiteral("[IS Battery OR Processor.number == 1]"));
    // Nothing is assumed about the content of source between the move and this line; only
    // assigning to it has to work.
    source = a; // a moved-from predicate takes a new value
    QCOMPARE(source.toString(), QStringLiteral("IS Battery"));

    // Moving assigns as copying does: a compound leaves the fields it does not use as they
    // were, a simple predicate the operands.
    Predicate target = check;
    // The right side is a temporary, so this runs the move assignment; the name "number" from
    // check must survive it.
    target = a & a;
    QCOMPARE(target.toString(), QStringLiteral("[IS Battery AND IS Battery]"));
    QCOMPARE(target.propertyName(), QStringLiteral("number"));
    // The cast makes a temporary copy, so this is a move as well. Now the property check is in
    // force, while the operands of a & a remain readable behind it.
    target = Predicate(check);
    QCOMPARE(target.toString(), check.toString());
    QCOMPARE(target.firstOperand().toString(), QStringLiteral("IS Battery"));
    Predicate copied = check;
    copied = a & a;
    // The same sequence by copy assignment, ending in the same leftover operand as the moved
    // target has.
    copied = check;
    QCOMPARE(dump(copied.firstOperand()), dump(target.firstOperand()));

    Predicate self = a | check;
    Predicate &alias = self;
    // Source and target are the same object, so the assignment must not empty one before it has
    // taken over the other.
    self = std::move(alias);
    QCOMPARE(self.toString(), QStringLiteral("[IS Battery OR Processor.number == 1]"));
}

void TestPredicateModel::usedTypes_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<Types>("types");

    QTest::addRow("invalid") << Predicate() << Types();
    QTest::addRow("interface check") << is(DeviceInterface::Camera) << Types{DeviceInterface::Camera};
    QTest::addRow("property check") << Predicate(DeviceInterface::Battery, QStringLiteral("x"), 1)
                                    << Types{DeviceInterface::Battery};
    QTest::addRow("type without key") << is(DeviceInterface::Type(11)) << Types{DeviceInterface::Type(11)};
    QTest::addRow("invalid operand contributes nothing") << (Predicate() & is(DeviceInterface::Battery))
                                                         << Types{DeviceInterface::Battery};
    // Battery occurs in both halves and is reported once; the invalid operand on the right adds no
    // type, not even Unknown.
    QTest::addRow("nested, each type once")
        << ((is(DeviceInterface::Battery) | is(DeviceInterface::Camera)) & (is(DeviceInterface::Battery) | Predicate()))
        << Types{DeviceInterface::Battery, DeviceInterface::Camera};
    // Block is used by an interface check and, one level deeper, by a property check. The
    // collection has to descend into nested operands and count both kinds.
    QTest::addRow("parsed") << Predicate::fromString(QStringLiteral("[IS Block OR [IS Battery AND Block.size == 1]]"))
                            << Types{DeviceInterface::Block, DeviceInterface::Battery};
}

void TestPredicateModel::usedTypes()
{
    QFETCH(Predicate, predicate);
    QFETCH(Types, types);
    QCOMPARE(predicate.usedTypes(), types);
}

void TestPredicateModel::propertyComparison_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Predicate::ComparisonOperator>("op");
    QTest::addColumn<bool>("matches");

    const auto eq = Predicate::EqualTo;
    const auto mask = Predicate::BitMask;
    const auto text = [](const char *s) { return QVariant(QString::fromLatin1(s)); };

    QTest::addRow("int equal") << "level" << QVariant(50) << eq << true;
    QTest::addRow("int unequal") << "level" << QVariant(51) << eq << false;
    QTest::addRow("int against double, numerically") << "level" << QVariant(50.0) << eq << true;
    QTest::addRow("int against text, converted") << "level" << text("50") << eq << true;
    // The property's value stands on the left: the expected value is converted to its type.
    QTest::addRow("bool against text") << "flag" << text("yes") << eq << true;
    // Here the left side is text, so true is converted to "true", which is not "yes". One row up,
    // the left side is a bool, and "yes" converts to true. Swapping the two sides would change
    // both results.
    QTest::addRow("text against bool") << "text" << QVariant(true) << eq << false;
    QTest::addRow("inherited property") << "objectName" << text("stand-in") << eq << true;
    QTest::addRow("no such property") << "nope" << QVariant(50) << eq << false;
    // Reading a property that does not exist gives an invalid QVariant, which would equal the
    // invalid expected value. The missing property therefore has to be noticed before the values
    // are compared.
    QTest::addRow("no such property, invalid value") << "nope" << QVariant() << eq << false;
    QTest::addRow("property name is case-sensitive") << "Level" << QVariant(50) << eq << false;

    QTest::addRow("enum key") << "kind" << text("SpecialKind") << eq << true;
    QTest::addRow("enum value") << "kind" << QVariant(3) << eq << true;
    QTest::addRow("other enum key") << "kind" << text("PlainKind") << eq << false;
    QTest::addRow("enum key in other case") << "kind" << text("specialkind") << eq << false;
    QTest::addRow("enum key with a negative value") << "kind" << text("UnknownKind") << eq << false;
    // The keys are joined by or-ing their values: 0 | 3 = 3, which is the value of SpecialKind.
    QTest::addRow("enum keys joined") << "kind" << text("PlainKind|SpecialKind") << eq << true;
    QTest::addRow("registered enum key") << "tier" << text("HighTier") << eq << true;
    QTest::addRow("registered enum value") << "tier" << QVariant(2) << eq << true;
    QTest::addRow("registered enum, other key") << "tier" << text("LowTier") << eq << false;
    // level is no enumeration, so there is no key to translate; the text stays text and does not
    // equal 50.
    QTest::addRow("key on a plain int stays text") << "level" << text("SpecialKind") << eq << false;

    // 50 is 110010 in binary. It shares the bit 2 with this mask and has no bit in common with the
    // mask 1 of the next row.
    QTest::addRow("mask shares a bit") << "level" << QVariant(2) << mask << true;
    QTest::addRow("mask shares no bit") << "level" << QVariant(1) << mask << false;
    QTest::addRow("mask with text that is no number") << "level" << text("x") << mask << false;
    // -1 has all bits set, but zero has none to share, so no mask can match it.
    QTest::addRow("mask on zero") << "zero" << QVariant(-1) << mask << false;
    QTest::addRow("mask on an enum key") << "kind" << text("SpecialKind") << mask << true;
    // SetA|SetB is 3 and the property is 6; they share only the bit 2. One common bit is enough,
    // the mask need not be contained in the value.
    QTest::addRow("flag keys joined") << "sets" << text("SetA|SetB") << mask << true;
    QTest::addRow("flag key not set") << "sets" << text("SetA") << mask << false;
    QTest::addRow("flag key unknown") << "sets" << text("SetD") << mask << false;
    QTest::addRow("no flags set") << "noSets" << text("SetA|SetB|SetC") << mask << false;
    // NoSet is 0, and a mask of 0 shares no bit with anything. That no flag is set can thus be
    // asked with EqualTo but not with BitMask.
    QTest::addRow("no flags, equal to the zero key") << "noSets" << text("NoSet") << eq << true;
    QTest::addRow("flags equal to keys") << "sets" << text("SetB|SetC") << eq << true;
    QTest::addRow("registered flags, keys joined") << "modes" << text("ModeA|ModeB") << mask << true;
    QTest::addRow("registered flags, key not set") << "modes" << text("ModeA") << mask << false;
    QTest::addRow("registered flags, equal to their value") << "modes" << QVariant(6) << eq << true;
    // The keys are or-ed to 4 | 2 = 6, so the order in which the text names them does not matter.
    QTest::addRow("registered flags, equal to keys") << "modes" << text("ModeC|ModeB") << eq << true;
}

void TestPredicateModel::propertyComparison()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(Predicate::ComparisonOperator, op);
    QFETCH(bool, matches);

    StandIn standIn;
    // Gives the inherited objectName property the value that the row on inherited properties
    // expects.
    standIn.setObjectName(QStringLiteral("stand-in"));
    QCOMPARE(PredicatePrivate::propertyMatches(&standIn, property, value, op), matches);
}

// A name resolved on one class says nothing about another: each answers from its own
// properties, the second time as the first.
void TestPredicateModel::sameNamesOnOtherClasses_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("onStandIn");
    QTest::addColumn<bool>("onReordered");
    QTest::addColumn<bool>("onShadowing");

    // level is 50 on StandIn, "low" on Reordered and 9 on Shadowing, so each of the three level
    // rows holds on exactly one class.
    QTest::addRow("level 50") << "level" << QVariant(50) << true << false << false;
    QTest::addRow("level 9") << "level" << QVariant(9) << false << false << true;
    QTest::addRow("level low") << "level" << QVariant(QStringLiteral("low")) << false << true << false;
    // Shadowing redeclares level alone, so text is still the inherited "yes" there.
    QTest::addRow("text yes") << "text" << QVariant(QStringLiteral("yes")) << true << false << true;
    QTest::addRow("text 7") << "text" << QVariant(7) << false << true << false;
    // Reordered does not declare kind; a position remembered from StandIn must not make it answer.
    QTest::addRow("kind only on two") << "kind" << QVariant(3) << true << false << true;
}

void TestPredicateModel::sameNamesOnOtherClasses()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, onStandIn);
    QFETCH(bool, onReordered);
    QFETCH(bool, onShadowing);

    StandIn standIn;
    Reordered reordered;
    Shadowing shadowing;
    const auto eq = Predicate::EqualTo;
    // The classes take turns within a pass, so a look-up remembered by name alone would be used on
    // the wrong class. The second pass repeats the questions once there has been something to
    // remember.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(PredicatePrivate::propertyMatches(&standIn, property, value, eq), onStandIn);
        QCOMPARE(PredicatePrivate::propertyMatches(&shadowing, property, value, eq), onShadowing);
        QCOMPARE(PredicatePrivate::propertyMatches(&reordered, property, value, eq), onReordered);
    }
}

void TestPredicateModel::matching_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("udi");
    QTest::addColumn<bool>("matches");

    const auto parse = [](const char *text) { return Predicate::fromString(QString::fromLatin1(text)); };
    // The objectName of the interface object is empty here, so the check holds where the interface
    // is offered, and evaluating it requires that object.
    const Predicate gen = parse("GenericInterface.objectName == ''");
    QTest::addRow("invalid") << Predicate() << battery << false;
    QTest::addRow("interface offered") << is(DeviceInterface::Battery) << battery << true;
    QTest::addRow("interface not offered") << is(DeviceInterface::Battery) << computer << false;
    QTest::addRow("generic interface everywhere") << is(DeviceInterface::GenericInterface) << computer << true;
    QTest::addRow("device that does not exist") << is(DeviceInterface::GenericInterface)
                                                << QStringLiteral("/org/brunto/hardel/fakehw/none") << false;
    QTest::addRow("property of the interface object") << gen << computer << true;
    QTest::addRow("property with another value")
        << Predicate::fromString(QStringLiteral("GenericInterface.objectName == 'x'")) << computer << false;
    QTest::addRow("property the interface class lacks")
        << Predicate(DeviceInterface::GenericInterface, QStringLiteral("name"), QStringLiteral("Test computer"))
        << computer << false;
    // Without a Camera interface there is no object to read from. The check fails even though the
    // expected value is empty, so a missing interface does not count as an empty property.
    QTest::addRow("property check without the interface")
        << Predicate::fromString(QStringLiteral("Camera.objectName == ''")) << computer << false;
    QTest::addRow("battery property") << parse("Battery.chargePercent == 50") << battery << true;
    QTest::addRow("battery property, converted from text") << parse("Battery.chargePercent == '50'") << battery << true;
    QTest::addRow("battery property, another value") << parse("Battery.chargePercent == 45") << battery << false;
    QTest::addRow("battery property without a battery") << parse("Battery.chargePercent == 50") << processor << false;
    // The battery's type has the key PrimaryBattery and the value 3; this row and the next ask for
    // the same thing in the two accepted forms.
    QTest::addRow("enumeration key") << parse("Battery.type == 'PrimaryBattery'") << battery << true;
    QTest::addRow("enumeration value") << parse("Battery.type == 3") << battery << true;
    QTest::addRow("enumeration key in lower case") << parse("Battery.type == 'primarybattery'") << battery << false;
    QTest::addRow("flag keys") << parse("Processor.instructionSets & 'IntelSse|IntelSse2'") << processor << true;
    QTest::addRow("flag key not set") << parse("Processor.instructionSets & 'IntelMmx'") << processor << false;
    // The key must be the full name from the enumeration. "Sse" is not matched as a part of
    // IntelSse, and an unknown key makes the comparison fail.
    QTest::addRow("flag key unknown") << parse("Processor.instructionSets & 'Sse'") << processor << false;
    QTest::addRow("flags equal to keys") << parse("Processor.instructionSets == 'IntelSse2|IntelSse'") << processor
                                         << true;
    QTest::addRow("and, both") << (is(DeviceInterface::Camera) & gen) << camera << true;
    QTest::addRow("and, one") << (is(DeviceInterface::Camera) & is(DeviceInterface::Battery)) << camera << false;
    QTest::addRow("or, second") << (is(DeviceInterface::Battery) | is(DeviceInterface::Camera)) << camera << true;
    QTest::addRow("or, neither") << (is(DeviceInterface::Battery) | is(DeviceInterface::Processor)) << camera << false;
    // An invalid operand matches nothing, so it makes every AND fail, while in the OR of the next
    // row the other operand decides alone.
    QTest::addRow("and with an invalid operand") << (Predicate() & is(DeviceInterface::Battery)) << battery << false;
    QTest::addRow("or with an invalid operand") << (Predicate() | is(DeviceInterface::Battery)) << battery << true;
}

void TestPredicateModel::matching()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, udi);
    QFETCH(bool, matches);
    QCOMPARE(predicate.matches(Device(udi)), matches);
}

void TestPredicateModel::shortCircuit_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("udi");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<bool>("secondEvaluated");

    // The second operand reads a property, which makes the generic interface object.
    const Predicate second = Predicate::fromString(QStringLiteral("GenericInterface.objectName == ''"));
    // The last column says whether the generic interface object has to exist after matching. The
    // first operands ask for other interfaces, so they do not blur the result.
    QTest::addRow("and, first fails") << (is(DeviceInterface::Battery) & second) << computer << false << false;
    QTest::addRow("and, first holds") << (is(DeviceInterface::Camera) & second) << camera << true << true;
    QTest::addRow("or, first holds") << (is(DeviceInterface::Processor) | second) << processor << true << false;
    QTest::addRow("or, first fails") << (is(DeviceInterface::Camera) | second) << battery << true << true;
}

void TestPredicateModel::shortCircuit()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, udi);
    QFETCH(bool, matches);
    QFETCH(bool, secondEvaluated);

    const Device device(udi);
    // Earlier matching may have left a generic interface object in the record. Without clearing
    // it, the last check would find that one and report an evaluation that did not take place.
    forgetInterfaces(udi);
    QVERIFY(!cached(udi, DeviceInterface::GenericInterface));
    QCOMPARE(predicate.matches(device), matches);
    // The result alone cannot show whether the second operand was skipped: a failed first operand
    // settles an AND either way. The cached object is the trace that evaluation leaves behind.
    QCOMPARE(cached(udi, DeviceInterface::GenericInterface) != nullptr, secondEvaluated);
}

void TestPredicateModel::deepChains_data()
{
    QTest::addColumn<bool>("conjunction");
    QTest::addColumn<bool>("inPlace");

    QTest::addRow("p = p | q") << false << false;
    QTest::addRow("p |= q") << false << true;
    QTest::addRow("p = p & q") << true << false;
    QTest::addRow("p &= q") << true << true;
}

// Chains as deep as code builds them in a loop: copying, matching, printing and destroying them
// must not recurse once per level.
void TestPredicateModel::deepChains()
{
    QFETCH(bool, conjunction);
    QFETCH(bool, inPlace);

    // This gives 99,999 nested compounds, deep enough that one stack frame per level could exhaust
    // the stack.
    const int terms = 100000;
    // The first term is the deepest: an OR that holds and an AND that fails both decide there,
    // the others walk every level.
    const Predicate first = is(DeviceInterface::Battery);
    // In an AND chain the other terms hold on the battery as well; in an OR chain they ask for a
    // camera and fail there, so the result rests on the deepest term.
    const Predicate rest = is(conjunction ? DeviceInterface::Battery : DeviceInterface::Camera);
    Predicate chain = first;
    // Each round makes the chain so far the first operand of a new root, so the depth grows with i
    // and the first term sinks to the bottom.
    for (int i = 1; i < terms; ++i) {
        if (inPlace)
            conjunction ? chain &= rest : chain |= rest;
        else
            chain = conjunction ? chain & rest : chain | rest;
    }
    const Predicate copy = chain;
    // On the battery, an OR chain holds by its first term alone, and an AND chain only after all
    // its terms have held.
    QCOMPARE(copy.matches(Device(battery)), true);
    // On the computer the roles change: an AND chain fails at its first term, and an OR chain has
    // to try every term before it fails.
    QCOMPARE(copy.matches(Device(computer)), false);
    QCOMPARE(chain.usedTypes(), conjunction ? Types{DeviceInterface::Battery}
                                            : Types({DeviceInterface::Battery, DeviceInterface::Camera}));
    // Each compound prints one opening bracket and a simple term none, so n terms give n - 1 of
    // them.
    QCOMPARE(chain.toString().count(QLatin1Char('[')), terms - 1);
    // Letting go of chain must leave copy whole, with a compound still as its first operand. The
    // full depth is then destroyed when copy goes out of scope, so the end of the function belongs
    // to the test too.
    chain = Predicate();
    QCOMPARE(copy.firstOperand().type(), conjunction ? Predicate::AndMatch : Predicate::OrMatch);
}

// The test runs with a QCoreApplication and needs no display. The Q_OBJECT classes are defined in
// this source file, so the moc output is included after them, where they are complete.
QTEST_GUILESS_MAIN(TestPredicateModel)
#include "tst_predicate.moc"
