/*
 * Feeds predicate texts to Predicate::fromString() and checks both what comes back and what was
 * logged on the way. The table-driven tests and the compound test parse through parseLogging(),
 * which hands back the predicate together with the messages in order, so a wrong, missing or extra
 * warning fails a row just as a wrong tree does. Trees are compared through the text that dump()
 * gives, where "invalid" stands for a failed parse. Small grammar cases also go through toString()
 * and a second parse, while oversized inputs check only the tree and the messages. The deep
 * nesting test moves the work on one large tree to a thread with a small stack.
 */
#include <Hardel/Device>
#include <Hardel/DeviceInterface>
#include <Hardel/Predicate>

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <memory>

#include "messagecapture.h"
#include "predicatetesthelpers.h"

using Hardel::DeviceInterface;
using Hardel::Predicate;
using PredicateTest::dump;
using Keep = TestCommon::MessageCapture::Keep;
using PassOn = TestCommon::MessageCapture::PassOn;

namespace
{
// Neither of these two texts ends in a newline, while the unrecognized-token text does. Messages
// are compared as whole strings, so that difference has to stay.
const QString syntaxError = QStringLiteral("ERROR from hardel predicate parser: syntax error");
const QString memoryExhausted = QStringLiteral("ERROR from hardel predicate parser: memory exhausted");

// The unrecognized-token warning: the byte and the whole text, both as the Latin-1 they are.
QString unrecognized(const QString &token, const QString &text)
{
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside the token or
    // the text is not replaced a second time.
    return QStringLiteral("ERROR from hardel predicate parser: unrecognized token '%1' in predicate '%2'\n")
        .arg(token, text);
}
// Takes plain literals, which end at their first NUL. Letters outside ASCII go through the QString
// overload with fromUtf8(), because fromLatin1() would turn each byte of the literal into a letter
// of its own.
QString unrecognized(const char *token, const char *text)
{
    return unrecognized(QString::fromLatin1(token), QString::fromLatin1(text));
}
// For a one-byte token in a text that is built at run time, such as the megabyte strings below.
QString unrecognized(const char *token, const QString &text)
{
    return unrecognized(QString::fromLatin1(token), text);
}

/// Parses @p text; @p logged receives every message logged meanwhile, @p expected ones are ignored.
Predicate parseLogging(const QString &text, const QStringList &expected, QStringList *logged)
{
    // Each ignoreMessage() call covers one message, so a warning expected twice must be in the
    // list twice. Qt Test also fails the test function if a registered message never arrives.
    for (const QString &warning : expected) {
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    }
    // Must be in place before fromString() runs, and is read before it goes out of scope. It keeps
    // the order of the messages, which the callers compare.
    TestCommon::MessageCapture recorder(Keep::Everything);
    const Predicate p = Predicate::fromString(text);
    *logged = recorder.texts();
    return p;
}
}

// Qt Test pairs the slots by name: parse_data() fills the table and parse() then runs once for
// each row, and likewise for hostileInput. The two other slots have no table and run once.
class TestPredicateParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void hostileInput_data();
    void hostileInput();
    void deepNesting();
    void printedCompoundWithInvalidOperand();
};

// Each row streams its values in the order of the columns below. String literals arrive as
// QString, but the warnings need a real QStringList, or the row no longer matches its column type.
void TestPredicateParser::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("structure");  // dump() of the result
    QTest::addColumn<QString>("printed");    // toString() of the result
    QTest::addColumn<QString>("reparsed");   // dump() of fromString(printed); empty: the same as structure
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    const QStringList syntax{syntaxError};
    const QString invalid = QStringLiteral("invalid");
    // The printed form of an invalid predicate. It is not valid input: parsing "False" gives a
    // syntax error and so an invalid predicate again, which is why invalid rows can still use
    // "same" for the second parse.
    const QString False = QStringLiteral("False");
    const QString same;

    QTest::addRow("interface check") << "IS Battery" << "is 12" << "IS Battery" << same << none;
    QTest::addRow("keyword in lower case") << "is Battery" << "is 12" << "IS Battery" << same << none;
    QTest::addRow("keywords in mixed case") << "[iS Battery aNd Is Processor]" << "and(is 12,is 2)"
                                            << "[IS Battery AND IS Processor]" << same << none;
    QTest::addRow("interface name is case-sensitive, silently") << "IS battery" << invalid << False << same << none;
    // No warning is expected, so "-2" is read as part of the name and not as a number after it.
    // The lookup of "Battery-2" then fails silently.
    QTest::addRow("unknown interface name") << "IS Battery-2" << invalid << False << same << none;
    // Unknown gives a valid predicate with type 0, unlike a name that is not in the table, which
    // gives an invalid one.
    QTest::addRow("Unknown is a key") << "IS Unknown" << "is 0" << "IS Unknown" << same << none;
    QTest::addRow("Last is a key") << "IS Last" << "is 65535" << "IS Last" << same << none;
    QTest::addRow("int value") << "Battery.chargePercent == 50" << "12.chargePercent == int:50"
                               << "Battery.chargePercent == 50" << same << none;
    QTest::addRow("no blanks needed") << "Battery.chargePercent==50" << "12.chargePercent == int:50"
                                      << "Battery.chargePercent == 50" << same << none;
    QTest::addRow("blanks everywhere") << " \tBattery . chargePercent\n==\n50 " << "12.chargePercent == int:50"
                                       << "Battery.chargePercent == 50" << same << none;
    QTest::addRow("property name starting with a keyword") << "Battery.isPowerSupply == true"
                                                           << "12.isPowerSupply == bool:true"
                                                           << "Battery.isPowerSupply == true" << same << none;
    // "is" is a keyword wherever it stands alone, so it cannot name a property, while the longer
    // "isPowerSupply" above is read as one identifier.
    QTest::addRow("keyword as property name") << "Battery.is == 1" << invalid << False << same << syntax;
    QTest::addRow("unknown interface in a property check") << "Batt.level == 1" << invalid << False << same << none;
    QTest::addRow("conjunction") << "[IS Battery AND IS Processor]" << "and(is 12,is 2)"
                                 << "[IS Battery AND IS Processor]" << same << none;
    QTest::addRow("nested") << "[[IS Battery OR IS Camera] AND IS Processor]" << "and(or(is 12,is 9),is 2)"
                            << "[[IS Battery OR IS Camera] AND IS Processor]" << same << none;
    // An invalid operand does not spoil the compound, which stays valid with one invalid side. Its
    // printed form holds "False", which no expression can start with, so the second parse fails as
    // a whole.
    QTest::addRow("invalid operand inside brackets") << "[IS battery OR IS Camera]" << "or(invalid,is 9)"
                                                     << "[False OR IS Camera]" << invalid << none;
    // AND and OR are accepted only inside brackets, and a bracket holds exactly two expressions.
    // This row and the three after it break that rule in different ways.
    QTest::addRow("pair without brackets") << "IS Battery AND IS Processor" << invalid << False << same << syntax;
    QTest::addRow("bracket holding one expression") << "[IS Battery]" << invalid << False << same << syntax;
    QTest::addRow("three expressions in one bracket") << "[IS Battery AND IS Processor AND IS Camera]" << invalid
                                                      << False << same << syntax;
    // There is no precedence between AND and OR. A mix needs its own inner brackets, as in the
    // "nested" row.
    QTest::addRow("mixed AND and OR") << "[IS Battery AND IS Processor OR IS Camera]" << invalid << False << same
                                      << syntax;
    // The printer puts two blanks before "&". The exact text is compared, so the doubled blank
    // counts, and parsing it again gives the same predicate.
    QTest::addRow("bit mask") << "Processor.instructionSets & 'IntelMmx'"
                              << "2.instructionSets & QString:IntelMmx"
                              << "Processor.instructionSets  & 'IntelMmx'" << same << none;
    // A double does not survive the round trip: 3.5 is printed as '3.5' in quotes, and the second
    // parse reads that as a QString.
    QTest::addRow("double prints as a string") << "Battery.voltage == 3.5" << "12.voltage == double:3.5"
                                               << "Battery.voltage == '3.5'" << "12.voltage == QString:3.5" << none;
    QTest::addRow("negative int") << "Battery.voltage == -5" << "12.voltage == int:-5"
                                  << "Battery.voltage == -5" << same << none;
    // The value is clamped to the lowest 32-bit int and does not wrap. No warning tells the caller
    // that the number changed.
    QTest::addRow("int beyond 32 bits saturates") << "Battery.voltage == -99999999999"
                                                  << "12.voltage == int:-2147483648"
                                                  << "Battery.voltage == -2147483648" << same << none;
    // A minus belongs to integers only. "-1.5" splits into the int -1 and the double .5, and two
    // values in a row are a syntax error.
    QTest::addRow("negative double is int then double") << "Battery.voltage == -1.5" << invalid << False << same
                                                        << syntax;
    QTest::addRow("double without integer part") << "Battery.voltage == .5" << "12.voltage == double:0.5"
                                                 << "Battery.voltage == '0.5'" << "12.voltage == QString:0.5" << none;
    // A double needs at least one digit after the point. The point alone is still a known token,
    // since it separates interface and property, so only the syntax error is logged.
    QTest::addRow("double without fraction") << "Battery.voltage == 5." << invalid << False << same << syntax;
    QTest::addRow("no exponent") << "Battery.voltage == 1e5" << invalid << False << same << syntax;
    QTest::addRow("bool in capitals") << "Battery.isRechargeable == TRUE" << "12.isRechargeable == bool:true"
                                      << "Battery.isRechargeable == true" << same << none;
    QTest::addRow("false") << "Battery.isRechargeable == fAlSe" << "12.isRechargeable == bool:false"
                           << "Battery.isRechargeable == false" << same << none;
    // Each parse reverses the list: 'ptp', 'mtp' is stored as mtp, ptp, printed in that order, and
    // stored as ptp, mtp by the second parse. Code that depends on the order of the items has to
    // allow for this.
    QTest::addRow("list is stored reversed") << "Camera.supportedProtocols == {'ptp', 'mtp'}"
                                             << "9.supportedProtocols == QStringList:[mtp|ptp]"
                                             << "Camera.supportedProtocols == {'mtp', 'ptp'}"
                                             << "9.supportedProtocols == QStringList:[ptp|mtp]" << none;
    QTest::addRow("three items") << "Camera.supportedProtocols == {'a','b','c'}"
                                 << "9.supportedProtocols == QStringList:[c|b|a]"
                                 << "Camera.supportedProtocols == {'c', 'b', 'a'}"
                                 << "9.supportedProtocols == QStringList:[a|b|c]" << none;
    QTest::addRow("empty list") << "Camera.supportedProtocols == {}" << "9.supportedProtocols == QStringList:[]"
                                << "Camera.supportedProtocols == {}" << same << none;
    // One comma may follow the last item and leaves no empty entry behind. A second comma, or a
    // comma with no item before it, is a syntax error.
    QTest::addRow("one trailing comma") << "Camera.supportedProtocols == {'a',}"
                                        << "9.supportedProtocols == QStringList:[a]"
                                        << "Camera.supportedProtocols == {'a'}" << same << none;
    QTest::addRow("two trailing commas") << "Camera.supportedProtocols == {'a',,}" << invalid << False << same
                                         << syntax;
    QTest::addRow("list of ints") << "Camera.supportedProtocols == {1}" << invalid << False << same << syntax;
    QTest::addRow("lone comma in list") << "Camera.supportedProtocols == {,}" << invalid << False << same << syntax;
    QTest::addRow("unquoted key") << "Battery.type == PrimaryBattery" << invalid << False << same << syntax;
    QTest::addRow("bool starts no expression") << "False" << invalid << False << same << syntax;
    QTest::addRow("empty text") << "" << invalid << False << same << syntax;
    QTest::addRow("blank text") << " \t\n " << invalid << False << same << syntax;
    // A byte that fits no token costs a warning and is then skipped. The rest is parsed as if it
    // were not there, so the result can still be valid.
    QTest::addRow("unrecognized byte is skipped") << "IS Battery!" << "is 12" << "IS Battery" << same
                                                  << QStringList{unrecognized("!", "IS Battery!")};
    // Only blank, tab and newline pass silently between tokens. A carriage return still separates
    // "IS" from "Battery", but it is reported.
    QTest::addRow("carriage return is no blank") << "IS\rBattery" << "is 12" << "IS Battery" << same
                                                 << QStringList{unrecognized("\r", "IS\rBattery")};
    QTest::addRow("underscore starts no identifier") << "IS _Battery" << "is 12" << "IS Battery" << same
                                                     << QStringList{unrecognized("_", "IS _Battery")};
    // The order of the two messages matters. The "=" is reported and skipped first, and only then
    // does the parser meet 5 where it needs an operator.
    QTest::addRow("lone equals sign") << "Battery.voltage = 5" << invalid << False << same
                                      << QStringList{unrecognized("=", "Battery.voltage = 5"), syntaxError};
    // A minus counts as a sign only when the digits follow it directly. Here it is skipped with a
    // warning, so the stored value is 5 and not -5.
    QTest::addRow("lone minus") << "Battery.voltage == - 5" << "12.voltage == int:5" << "Battery.voltage == 5"
                                << same << QStringList{unrecognized("-", "Battery.voltage == - 5")};
    // The parse stops at the error: the second double quote is never reached.
    QTest::addRow("double quotes, then nothing after the error")
        << "Battery.type == \"x\"" << invalid << False << same
        << QStringList{unrecognized("\"", "Battery.type == \"x\""), syntaxError};
    // The doubled backslash is C++ escaping: the parser sees a backslash and a "t" and stores a
    // real tab. The printer writes that tab as it is, and a raw tab inside quotes is read back
    // unchanged.
    QTest::addRow("tab escape") << "Battery.vendor == 'a\\tb'" << "12.vendor == QString:a\tb"
                                << "Battery.vendor == 'a\tb'" << same << none;
    // The printer does not escape backslashes. The stored a\b is printed with a single backslash,
    // the second parse takes \b for an unknown escape and drops both characters, and only "a" is
    // left before the newline.
    QTest::addRow("other escapes") << "Battery.vendor == 'a\\\\b\\nc\\rd'" << "12.vendor == QString:a\\b\nc\rd"
                                   << "Battery.vendor == 'a\\b\nc\rd'"
                                   << "12.vendor == QString:a\nc\rd" << none;
    QTest::addRow("unknown escape drops both bytes") << "Battery.vendor == 'a\\qb'" << "12.vendor == QString:ab"
                                                     << "Battery.vendor == 'ab'" << same << none;
    // The backslash does not protect the quote after it, so the string still ends there.
    QTest::addRow("trailing backslash is dropped") << "Battery.vendor == 'ab\\'" << "12.vendor == QString:ab"
                                                   << "Battery.vendor == 'ab'" << same << none;
    QTest::addRow("newline inside a string") << "Battery.vendor == 'a\nb'" << "12.vendor == QString:a\nb"
                                             << "Battery.vendor == 'a\nb'" << same << none;
    QTest::addRow("empty string") << "Battery.vendor == ''" << "12.vendor == QString:"
                                  << "Battery.vendor == ''" << same << none;
    // The string ends at the second quote and holds "it". The "s" after it causes the syntax
    // error, and parsing stops before the last quote could be reported.
    QTest::addRow("quote cannot be escaped") << "Battery.vendor == 'it\\'s'" << invalid << False << same
                                             << syntax;
    // A quote opens a string only if a closing one follows somewhere. Without it the quote is an
    // ordinary unrecognized byte.
    QTest::addRow("lone quote") << "IS Battery '" << "is 12" << "IS Battery" << same
                                << QStringList{unrecognized("'", "IS Battery '")};
    // Once the open quote is skipped, Acme is read as an unquoted identifier, which is not a
    // value. Hence both messages.
    QTest::addRow("unterminated string") << "Battery.vendor == 'Acme" << invalid << False << same
                                         << QStringList{unrecognized("'", "Battery.vendor == 'Acme"), syntaxError};
    QTest::addRow("Latin-1 text survives in strings")
        << QString::fromUtf8("Battery.vendor == 'Crème'") << QString::fromUtf8("12.vendor == QString:Crème")
        << QString::fromUtf8("Battery.vendor == 'Crème'") << same << none;
    // Logged as the letters they are, not as what their bytes would mean in UTF-8.
    QTest::addRow("Latin-1 letter outside a string")
        << QString::fromUtf8("IS Batteryé") << "is 12" << "IS Battery" << same
        << QStringList{unrecognized(QString::fromUtf8("é"), QString::fromUtf8("IS Batteryé"))};
    // The two letters have the codes C3 and A9, which together would be "é" in UTF-8. Each is
    // handled as a single byte, so there are two warnings.
    QTest::addRow("Latin-1 letters that look like UTF-8")
        << QString::fromUtf8("IS BatteryÃ©") << "is 12" << "IS Battery" << same
        << QStringList{unrecognized(QString::fromUtf8("Ã"), QString::fromUtf8("IS BatteryÃ©")),
                       unrecognized(QString::fromUtf8("©"), QString::fromUtf8("IS BatteryÃ©"))};
    // The text is reduced to Latin-1 before it is split into tokens, so the warning quotes the
    // replaced text and not the original one.
    QTest::addRow("beyond Latin-1 becomes a question mark") << QString::fromUtf8("IS Battery€") << "is 12"
                                                            << "IS Battery" << same
                                                            << QStringList{unrecognized("?", "IS Battery?")};
    // Inside a string the replacement is silent: the euro sign is lost and no message says so.
    QTest::addRow("beyond Latin-1 inside a string") << QString::fromUtf8("Battery.vendor == '€'")
                                                    << "12.vendor == QString:?" << "Battery.vendor == '?'" << same
                                                    << none;
    // A NUL byte is an ordinary unrecognized byte; "%s" ends the quoted text at it.
    QTest::addRow("NUL between tokens") << QString::fromLatin1("IS\0Battery", 10) << "is 12" << "IS Battery" << same
                                        << QStringList{unrecognized("", "IS")};
    // The length is given explicitly, 10 characters plus the NUL, because fromLatin1() without a
    // length would stop before it.
    QTest::addRow("NUL at the end") << QString::fromLatin1("IS Battery\0", 11) << "is 12" << "IS Battery" << same
                                    << QStringList{unrecognized("", "IS Battery")};
    // Inside quotes a NUL is kept as part of the value, and printing and parsing again preserve
    // it. The lengths 23 and 24 count the NUL.
    QTest::addRow("NUL inside a string") << QString::fromLatin1("Battery.vendor == 'a\0b'", 23)
                                         << QString::fromLatin1("12.vendor == QString:a\0b", 24)
                                         << QString::fromLatin1("Battery.vendor == 'a\0b'", 23) << same << none;
}

// Each QCOMPARE leaves the function on failure, so the later checks can rely on the earlier ones.
// By the last line, "printed" is known to equal p.toString().
void TestPredicateParser::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, structure);
    QFETCH(QString, printed);
    QFETCH(QString, reparsed);
    QFETCH(QStringList, warnings);

    QStringList logged;
    const Predicate p = parseLogging(text, warnings, &logged);
    QCOMPARE(logged, warnings);
    QCOMPARE(dump(p), structure);
    // Only the outermost predicate decides: "or(invalid,is 9)" differs from "invalid" and so must
    // be valid.
    QCOMPARE(p.isValid(), structure != QLatin1String("invalid"));
    QCOMPARE(p.toString(), printed);

    // Printing, then parsing again, gives the same predicate where the text form can carry it.
    TestCommon::MessageCapture quiet(Keep::Everything, PassOn::No);
    // The second parse may log as well, for instance the syntax error for "False". Those messages
    // are kept out of the test output and are not compared.
    QCOMPARE(dump(Predicate::fromString(printed)), reparsed.isEmpty() ? structure : reparsed);
}

// There is no column for the printed form here, because hostileInput() neither prints nor parses
// again. Each row has to end in a defined result with exactly the listed messages.
void TestPredicateParser::hostileInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("structure");
    QTest::addColumn<QStringList>("warnings");

    // 1 << 20 is 1048576 characters.
    const QString megabyte(1 << 20, QLatin1Char('x'));
    const QString stringValue = QStringLiteral("Battery.vendor == '") + megabyte;
    QTest::addRow("1 MB string") << stringValue + QLatin1Char('\'')
                                 << QStringLiteral("12.vendor == QString:") + megabyte << QStringList();
    QTest::addRow("1 MB unterminated string")
        << stringValue << QStringLiteral("invalid") << QStringList{unrecognized("'", stringValue), syntaxError};
    QTest::addRow("1 MB of blanks") << QString(1 << 20, QLatin1Char(' ')) + QStringLiteral("IS Battery")
                                    << QStringLiteral("is 12") << QStringList();
    QTest::addRow("1 MB identifier") << QStringLiteral("IS ") + megabyte << QStringLiteral("invalid") << QStringList();
    // A point followed by a million fives is 0.555..., which a double cannot tell from 5/9. The
    // expected text is therefore made from 5.0 / 9.0.
    QTest::addRow("1 MB of digits") << QStringLiteral("Battery.level == .") + QString(1 << 20, QLatin1Char('5'))
                                    << QStringLiteral("12.level == double:") + QVariant(5.0 / 9.0).toString()
                                    << QStringList();
    // The stack runs out before the parser reaches the end of the text, so the missing closing
    // brackets are never reported as a syntax error.
    QTest::addRow("100000 open brackets") << QString(100000, QLatin1Char('[')) << QStringLiteral("invalid")
                                          << QStringList{memoryExhausted};
    // This text is well formed and fails only because of its depth. With two levels it would read
    // "[[IS Battery OR IS Camera] OR IS Camera]".
    QString balanced;
    for (int i = 0; i < 100000; ++i) {
        balanced += QLatin1Char('[');
    }
    balanced += QStringLiteral("IS Battery");
    for (int i = 0; i < 100000; ++i) {
        balanced += QStringLiteral(" OR IS Camera]");
    }
    QTest::addRow("100000 nested pairs") << balanced << QStringLiteral("invalid") << QStringList{memoryExhausted};
    // Nesting on the right costs more stack than on the left. Each open level keeps its bracket,
    // its first operand and the OR waiting, about 15000 entries for 5000 levels, while
    // deepNesting() gets through 9000 levels that each leave only a bracket waiting.
    QString right;
    for (int i = 0; i < 5000; ++i) {
        right += QStringLiteral("[IS Battery OR ");
    }
    right += QStringLiteral("IS Camera") + QString(5000, QLatin1Char(']'));
    // Here the stack holds parsed predicates when it runs out; they are released.
    QTest::addRow("5000 nested on the right") << right << QStringLiteral("invalid") << QStringList{memoryExhausted};
    // The items and the commas between them wait on the stack until the closing brace is seen, so
    // 6000 items take nearly 12000 entries. Long lists are limited by the same stack as deep
    // brackets.
    QStringList many;
    for (int i = 0; i < 6000; ++i) {
        many << QStringLiteral("'x'");
    }
    QTest::addRow("list deeper than the stack")
        << QStringLiteral("Camera.supportedProtocols == {") + many.join(QLatin1Char(',')) + QLatin1Char('}')
        << QStringLiteral("invalid") << QStringList{memoryExhausted};
}

void TestPredicateParser::hostileInput()
{
    QFETCH(QString, text);
    QFETCH(QString, structure);
    QFETCH(QStringList, warnings);

    QStringList logged;
    const Predicate p = parseLogging(text, warnings, &logged);
    QCOMPARE(logged, warnings);
    QCOMPARE(dump(p), structure);
}

// The text is built in exactly the form that toString() writes, so it serves both as input and as
// the expected output.
void TestPredicateParser::deepNesting()
{
    // Deep, but within the parser's stack: the stack grows past its initial size.
    const int depth = 9000;
    QString text(depth, QLatin1Char('['));
    text += QStringLiteral("IS Battery");
    // Level 0 is the innermost pair, "[IS Battery AND IS Processor]", and the operators alternate
    // from there outwards. All three interface types occur, which usedTypes() has to find.
    for (int i = 0; i < depth; ++i) {
        text += i % 2 ? QStringLiteral(" OR IS Camera]") : QStringLiteral(" AND IS Processor]");
    }
    QStringList logged;
    const Predicate p = parseLogging(text, QStringList(), &logged);
    QCOMPARE(logged, QStringList());
    QVERIFY(p.isValid());

    // Every walk over such a tree fits in a small thread stack: none of them recurses.
    QString printed;
    QString copyPrinted;
    QSet<DeviceInterface::Type> types;
    // Starts as true, so the final check passes only if matches() really ran and returned false
    // for the default-constructed device.
    bool matched = true;
    // The lambda writes to the locals above by reference. They may be read only after wait() has
    // returned.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        printed = p.toString();
        types = p.usedTypes();
        matched = p.matches(Hardel::Device());
        // Combining the copy with p puts another level on top, so the first operand of the result
        // must still print as the whole original text.
        Predicate copy = p;
        copy &= p;
        copyPrinted = copy.firstOperand().toString();
        // Parsing is run on the small stack too, and so is the release of this tree when the
        // lambda ends.
        const Predicate reparsed = Predicate::fromString(text);
        Q_UNUSED(reparsed)
    }));
    // Has an effect only before start(). 512 KiB shared by 9000 levels is about 58 bytes for each,
    // too little for a call frame per level, so a recursive walk would overflow.
    thread->setStackSize(512 * 1024);
    thread->start();
    QVERIFY(thread->wait());

    QCOMPARE(printed, text);
    QCOMPARE(copyPrinted, text);
    QCOMPARE(types, (QSet<DeviceInterface::Type>{DeviceInterface::Battery, DeviceInterface::Camera,
                                                  DeviceInterface::Processor}));
    QVERIFY(!matched);
}

// Builds the compound with operator| and not from text. It covers the same form as the "invalid
// operand inside brackets" row, reached through the API.
void TestPredicateParser::printedCompoundWithInvalidOperand()
{
    // What the printer writes for an invalid operand does not parse.
    const Predicate p = Predicate() | Predicate(DeviceInterface::Battery);
    QCOMPARE(p.toString(), QStringLiteral("[False OR IS Battery]"));
    QStringList logged;
    // The parse runs inside this comparison and fills "logged", so the messages can be checked
    // only afterwards.
    QCOMPARE(dump(parseLogging(p.toString(), QStringList{syntaxError}, &logged)), QStringLiteral("invalid"));
    QCOMPARE(logged, QStringList{syntaxError});
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPredicateParser)
#include "tst_predicateparser.moc"
