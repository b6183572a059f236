// Fuzzes the predicate text form. Any bytes are parsed; the parser may say only its documented
// warnings. A valid result is combined, copied and matched, then printed and parsed again, and
// the printed texts must agree wherever the text form can carry the predicate:
//
// - an invalid operand inside a valid compound prints as "False", which does not parse;
// - a string value or list item holding a quote or a backslash prints unescaped, so it ends
//   the string early or reads as an escape.
//
// Everything else prints back exactly, with two consequences of the grammar: a double prints
// as a quoted string (which then prints the same), and a brace list is stored in reverse order
// of writing, so its order flips on every parse and only a second round gives the first text.
//
// An input whose first byte is 0xff is the UTF-8 text of the rest, so that characters beyond
// Latin-1 are tried too; any other input is read as Latin-1, one character per byte.

#include <Hardel/Device>
#include <Hardel/Predicate>
#include <Hardel/private/predicate_p.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Hardel;

namespace
{
// Messages of the parse under way: at most ten unrecognized bytes, and nothing after the one
// message that ends a failed parse.
int s_unrecognized = 0;
bool s_ended = false;

[[noreturn]] void fail(const char *what, const QString &first = QString(), const QString &second = QString())
{
    fprintf(stderr, "fuzz_predicate: %s\n  %s\n  %s\n", what, first.toUtf8().constData(), second.toUtf8().constData());
    abort();
}

void onMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const QString prefix = QStringLiteral("ERROR from hardel predicate parser: ");
    if (type != QtWarningMsg || !message.startsWith(prefix)) {
        fail("a message the parser does not document", message);
    }
    if (s_ended) {
        fail("a message after the parse ended", message);
    }
    const QStringRef rest = message.midRef(prefix.size());
    if (rest == QLatin1String("syntax error") || rest == QLatin1String("memory exhausted")) {
        s_ended = true;
    } else if (rest.startsWith(QLatin1String("unrecognized token '"))) {
        if (++s_unrecognized > 10) {
            fail("more than ten unrecognized-token reports", message);
        }
    } else {
        fail("a parser message of unknown form", message);
    }
}

Predicate parse(const QString &text)
{
    s_unrecognized = 0;
    s_ended = false;
    const Predicate p = Predicate::fromString(text);
    // An unknown interface name gives an invalid result silently; a syntax error never a valid one.
    if (p.isValid() && s_ended) {
        fail("a valid result after a syntax error", text);
    }
    return p;
}

// Whether the printed text can carry @p p (see the top of the file); also tells whether a list
// of two or more items occurs, whose order the next parse reverses.
bool printable(const Predicate &p, bool *reordered)
{
    std::vector<const PredicatePrivate *> pending{PredicatePrivate::of(p)};
    while (!pending.empty()) {
        const PredicatePrivate *d = pending.back();
        pending.pop_back();
        if (!d->valid) {
            return false;
        }
        switch (d->kind) {
        case Predicate::AndMatch:
        case Predicate::OrMatch:
            if (!d->firstOperand || !d->secondOperand) {
                return false;
            }
            pending.push_back(d->firstOperand);
            pending.push_back(d->secondOperand);
            break;
        case Predicate::InterfaceMatch:
            break;
        case Predicate::PropertyMatch: {
            QStringList strings;
            if (d->value.type() == QVariant::StringList) {
                strings = d->value.toStringList();
                *reordered = *reordered || strings.size() > 1;
            } else if (d->value.type() == QVariant::String) {
                strings.append(d->value.toString());
            }
            for (const QString &s : qAsConst(strings)) {
                if (s.contains(QLatin1Char('\'')) || s.contains(QLatin1Char('\\'))) {
                    return false;
                }
            }
            break;
        }
        }
    }
    return true;
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(onMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const QString text = size > 0 && data[0] == 0xff ? QString::fromUtf8(bytes + 1, int(size) - 1)
                                                     : QString::fromLatin1(bytes, int(size));
    const Predicate p = parse(text);
    if (!p.isValid()) {
        if (p.toString() != QLatin1String("False")) {
            fail("an invalid predicate that does not print as False", text, p.toString());
        }
        return 0;
    }

    // The operations that walk the tree, on the result and on combinations of it.
    Predicate combined = p;
    combined &= p;
    combined |= Predicate(DeviceInterface::Battery);
    if (!combined.usedTypes().contains(DeviceInterface::Battery) || !combined.usedTypes().contains(p.usedTypes())) {
        fail("used types lost by a combination", text);
    }
    if (combined.firstOperand().firstOperand().toString() != p.toString()) {
        fail("a copy that prints differently", text);
    }
    (void)combined.matches(Device());

    bool reordered = false;
    if (!printable(p, &reordered)) {
        return 0;
    }
    const QString printed = p.toString();
    const Predicate again = parse(printed);
    if (!again.isValid()) {
        fail("a printed predicate that does not parse", text, printed);
    }
    QString reprinted = again.toString();
    if (reordered) {
        reprinted = parse(reprinted).toString();
    }
    if (reprinted != printed) {
        fail("printing, parsing and printing again changed the text", printed, reprinted);
    }
    return 0;
}
