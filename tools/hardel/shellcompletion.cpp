/*
 * Works out which words can complete the text before the cursor. candidates() looks at the words
 * ahead of the one being typed and goes from case to case: command name, option, interface name,
 * query word, help topic, UDI, property key. The first case that applies answers, so their order
 * matters. beginningWith() filters and sorts the list chosen, and the UDIs come from the callback
 * given at construction. Only the keys for set and remove need a device's interface, and the
 * second callback hears of that device first.
 */
#include "shellcompletion.h"

#include "commandline.h"
#include "interfaceclasses.h"

#include <Hardel/device.h>
#include <Hardel/genericinterface.h>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
// Matching heeds case; an empty prefix keeps every word, once each.
QStringList beginningWith(const QStringList &words, const QString &prefix)
{
    QStringList found;
    for (const QString &word : words) {
        if (word.startsWith(prefix) && !found.contains(word)) {
            found << word;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A predicate word: an interface name, or "Interface." followed by one of its properties.
QStringList predicateWords(const QString &word, bool afterIs)
{
    const int dot = word.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        QStringList words = InterfaceClasses::names();
        if (!afterIs) {
            words << QStringLiteral("IS");
        }
        return words;
    }
    const QString interface = word.left(dot);
    QStringList words;
    const DeviceInterface::Type type = DeviceInterface::stringToType(interface);
    for (const QString &property : InterfaceClasses::propertyNames(type)) {
        // The interface name is put back in front because a candidate is the whole word:
        // "Battery.ch" is matched against "Battery." plus each property.
        words << interface + QLatin1Char('.') + property;
    }
    return words;
}

// The words before the cursor are split at blanks only, so one may still carry an opening quote:
// "'IS" becomes "IS".
QString unquoted(QString word)
{
    while (!word.isEmpty() && QStringLiteral("\"'[{").contains(word.at(0))) {
        word.remove(0, 1);
    }
    return word;
}
}

ShellCompletion::ShellCompletion(std::function<QStringList()> udis, std::function<void(const QString &)> inspecting)
    : m_udis(std::move(udis))
    , m_inspecting(std::move(inspecting))
{
}

const char *ShellCompletion::wordBreaks()
{
    return " \t\"'[{";
}

QStringList ShellCompletion::candidates(const QString &line, int start) const
{
    const QString word = line.mid(start);
    const QStringList before = line.left(start).split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QList<CommandLine::Command> &commands = CommandLine::shellCommands();
    if (before.isEmpty()) {
        QStringList names{QStringLiteral("exit")};
        for (const CommandLine::Command &command : commands) {
            names << command.name;
        }
        return beginningWith(names, word);
    }
    const CommandLine::Command *command = CommandLine::find(commands, before.constFirst());
    if (!command) {
        return {};
    }
    if (word.startsWith(QLatin1Char('-'))) {
        QStringList options{QStringLiteral("--help")};
        for (const QCommandLineOption &option : command->options) {
            // One name per option is offered, the last: the names t and type would give "--type".
            options << QStringLiteral("--") + option.names().constLast();
        }
        return beginningWith(options, word);
    }
    const QString previous = unquoted(before.constLast());
    if (previous == QLatin1String("--type")) {
        return beginningWith(InterfaceClasses::names(), word);
    }
    // Inside a query: the command's argument or the value of --query, once a quote is open.
    const bool inQuery = command->name == QLatin1String("query") || before.contains(QStringLiteral("--query"));
    if (inQuery && (before.size() > 1 || command->name == QLatin1String("query"))) {
        return beginningWith(predicateWords(word, previous.compare(QLatin1String("IS"), Qt::CaseInsensitive) == 0), word);
    }
    if (command->name == QLatin1String("help")) {
        QStringList names;
        for (const CommandLine::Command &c : commands) {
            names << c.name;
        }
        return beginningWith(names, word);
    }

    // Positional arguments, options left out.
    QStringList arguments;
    // Starts at 1 to pass over the command name.
    for (int i = 1; i < before.size(); ++i) {
        if (!before.at(i).startsWith(QLatin1Char('-'))) {
            arguments << before.at(i);
        }
    }
    // Commands whose arguments do not start with a UDI have nothing to offer.
    if (!command->arguments.startsWith(QLatin1String("UDI"))) {
        return {};
    }
    if (arguments.isEmpty()) {
        return beginningWith(m_udis(), word);
    }
    if (arguments.size() == 1 && (command->name == QLatin1String("set") || command->name == QLatin1String("remove"))) {
        // Comes before as(), which makes the interface, so that the shell can connect first and
        // keep the order of its signals.
        if (m_inspecting) {
            m_inspecting(arguments.constFirst());
        }
        Device device(arguments.constFirst());
        const auto *generic = device.as<GenericInterface>();
        return generic ? beginningWith(generic->allProperties().keys(), word) : QStringList();
    }
    return {};
}
