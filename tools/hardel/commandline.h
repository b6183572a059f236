#ifndef HARDEL_TOOLS_COMMANDLINE_H
#define HARDEL_TOOLS_COMMANDLINE_H

#include <QtCore/QCommandLineOption>
#include <QtCore/QCommandLineParser>
#include <QtCore/QList>
#include <QtCore/QString>

namespace Hardel
{
namespace Tools
{
/**
 * The commands of the hardel tool and of its shell, each with its arguments, options and help,
 * parsed by one QCommandLineParser per command so that the shell and the command line accept
 * exactly the same options.
 */
class CommandLine
{
public:
    /// Exit statuses shared by every command.
    enum Status {
        Success = 0, ///< done
        Failure = 1, ///< the command ran and failed on its input: unknown UDI, bad query, problems found
        Usage = 2    ///< bad arguments or an unreadable file
    };

    struct Command {
        QString name;
        QString arguments;   ///< as shown in the usage line: "UDI KEY VALUE"
        QString summary;     ///< one line for the command list
        QString description; ///< further paragraphs for --help; may be empty
        QList<QCommandLineOption> options;
        int minArguments;
        int maxArguments; ///< -1 for any number
    };

    /// The commands of `hardel COMMAND`.
    static const QList<Command> &toolCommands();
    /// The commands the shell reads.
    static const QList<Command> &shellCommands();
    static const Command *find(const QList<Command> &commands, const QString &name);

    /**
     * Parses @p arguments (the words after the command name) into @p parser. False with @p error
     * set when an option is unknown, a value is missing or the number of arguments is wrong.
     * With --help the parse succeeds and `parser->isSet("help")` is true.
     */
    static bool parse(const Command &command, const QStringList &arguments, QCommandLineParser *parser, QString *error);

    /// The help of @p command; @p prefix is what stands before the command name ("hardel ").
    static QString helpText(const Command &command, const QString &prefix);
    /// The command list, one line each.
    static QString commandList(const QList<Command> &commands);
};
}
}

#endif
