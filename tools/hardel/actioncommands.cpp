/*
 * Mounts, unmounts or ejects one device and turns the result into a line of text and an exit
 * status. run() calls perform(), which connects to the device's request and completion signals
 * before it calls the backend, because both may arrive inside that call. Two lambdas there fill a
 * shared Completion, and waitFor() runs an event loop only if a request was announced and is not
 * yet answered. A mount or unmount must also show in the storage state before it counts.
 */
#include "actioncommands.h"

#include <Hardel/Device>
#include <Hardel/ErrorType>
#include <Hardel/OpticalDrive>
#include <Hardel/StorageAccess>

#include <QtCore/QEventLoop>
#include <QtCore/QMetaEnum>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

namespace Hardel
{
namespace Tools
{
namespace
{
// Longer than any bound of the live backend (a minute for the reply, then the mount table), so
// that its own completion, failure included, is what the tool reports.
constexpr int waitLimit = 90000;

struct Completion {
    bool requested = false;
    bool done = false;
    // A backend that announces nothing leaves this at NoError; waitFor() then reports no failure,
    // and the return value of the call decides.
    Hardel::ErrorType error = Hardel::NoError;
    QVariant data;
};

QString reasonOf(const Completion &completion)
{
    const QString key = QString::fromLatin1(QMetaEnum::fromType<Hardel::ErrorType>().valueToKey(completion.error));
    const QString message = completion.data.toString();
    // The two-argument arg() fills both places at once, so a "%2" inside the backend's message
    // stays as it is.
    return message.isEmpty() ? key : QStringLiteral("%1 (%2)").arg(message, key);
}

// Waits for the completion signal of a request that the backend announced; what it says.
QString waitFor(const Completion &completion, QEventLoop &loop)
{
    if (completion.requested && !completion.done) {
        // The timer is bound to the loop, so it cannot fire into one that is already destroyed.
        QTimer::singleShot(waitLimit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Not done at this point means that something other than finish() ended the loop, such as the
    // time limit.
    if (completion.requested && !completion.done)
        return QStringLiteral("no answer from the backend");
    return completion.error == Hardel::NoError ? QString() : reasonOf(completion);
}
}

const QList<CommandLine::Command> &ActionCommands::commands()
{
    static const QList<CommandLine::Command> commands{
        {QStringLiteral("mount"), QStringLiteral("UDI"), QStringLiteral("Mount the device's file system (its storage access)."),
         QStringLiteral("Waits for the backend's answer and prints the mount path, or the reason it failed. Exit "
                        "status 0 when mounted, 1 otherwise."),
         {}, 1, 1},
        {QStringLiteral("unmount"), QStringLiteral("UDI"), QStringLiteral("Unmount the device's file system."),
         QStringLiteral("Waits for the backend's answer. Exit status 0 when unmounted, 1 otherwise."), {}, 1, 1},
        {QStringLiteral("eject"), QStringLiteral("UDI"), QStringLiteral("Eject the medium of an optical drive."),
         QStringLiteral("Waits for the backend's answer. Exit status 0 when ejected, 1 otherwise."), {}, 1, 1},
    };
    return commands;
}

bool ActionCommands::handles(const QString &name)
{
    return CommandLine::find(commands(), name) != nullptr;
}

ActionCommands::Outcome ActionCommands::perform(const QString &name, const QString &udi)
{
    Device device(udi);
    if (!device.isValid())
        return {false, QStringLiteral("there is no such device")};
    Completion completion;
    QEventLoop loop;
    auto finish = [&completion, &loop, udi](Hardel::ErrorType error, const QVariant &data, const QString &from) {
        // Signals for other devices are dropped, and so are a completion that was never announced
        // and a second one: the first answer stands.
        if (from != udi || !completion.requested || completion.done)
            return;
        completion.done = true;
        completion.error = error;
        completion.data = data;
        // quit() has no effect on a loop that is not running yet. When the answer comes inside the
        // backend call, it is the done flag that keeps waitFor() from starting the loop.
        loop.quit();
    };
    auto request = [&completion, udi](const QString &from) {
        if (from == udi)
            completion.requested = true;
    };

    if (name == QLatin1String("eject")) {
        auto *drive = device.as<OpticalDrive>();
        if (!drive)
            return {false, QStringLiteral("it is not an optical drive")};
        // Declared after completion and loop, context is destroyed before them on each return,
        // which cuts the connections while the lambdas' references are still good.
        QObject context;
        QObject::connect(drive, &OpticalDrive::ejectRequested, &context, request);
        QObject::connect(drive, &OpticalDrive::ejectDone, &context, finish);
        if (!drive->eject())
            return {false, QStringLiteral("the backend refused")};
        const QString failure = waitFor(completion, loop);
        if (!failure.isEmpty())
            return {false, failure};
        return {true, QStringLiteral("ejected %1").arg(udi)};
    }

    auto *access = device.as<StorageAccess>();
    if (!access)
        return {false, QStringLiteral("it has no storage access")};
    const bool mount = name == QLatin1String("mount");
    QObject context;
    if (mount) {
        QObject::connect(access, &StorageAccess::setupRequested, &context, request);
        QObject::connect(access, &StorageAccess::setupDone, &context, finish);
    } else {
        QObject::connect(access, &StorageAccess::teardownRequested, &context, request);
        QObject::connect(access, &StorageAccess::teardownDone, &context, finish);
    }
    if (!(mount ? access->setup() : access->teardown())) {
        // The state is read only after a refusal, to tell a request that had nothing to do from
        // one the backend turned down.
        if (mount && access->isAccessible())
            return {false, QStringLiteral("it is mounted already")};
        if (!mount && !access->isAccessible())
            return {false, QStringLiteral("it is not mounted")};
        return {false, QStringLiteral("the backend refused")};
    }
    const QString failure = waitFor(completion, loop);
    if (!failure.isEmpty())
        return {false, failure};
    // This also covers a backend that announced no request: the state has to match what was asked,
    // whatever the signals said.
    if (access->isAccessible() != mount)
        return {false, mount ? QStringLiteral("it is still not mounted") : QStringLiteral("it is still mounted")};
    return {true, mount ? QStringLiteral("mounted %1 at %2").arg(udi, access->filePath()) : QStringLiteral("unmounted %1").arg(udi)};
}

int ActionCommands::run(const QString &name, const QString &udi, QTextStream &out, QTextStream &err)
{
    const Outcome outcome = perform(name, udi);
    if (outcome.ok) {
        out << outcome.text << '\n';
        return CommandLine::Success;
    }
    err << "hardel " << name << ": cannot " << name << ' ' << udi << ": " << outcome.text << '\n';
    return CommandLine::Failure;
}
}
}
