/*
 * Runs the list, query, details and storage commands on the library's devices and writes text or
 * JSON. run() picks the method, which returns an exit status and puts the reason for a failure in
 * *error. Query texts go through checkedQuery(), which parses them with parseQuery() and then
 * looks for unknown names with nameWarnings(). A query that parses but uses an unknown name still
 * runs, yet ends in failure because *error is filled, so *error must be empty on entry.
 */
#include "devicecommands.h"

#include "commandline.h"
#include "devicedetails.h"
#include "devicefamily.h"
#include "devicetree.h"
#include "interfaceclasses.h"
#include "jsonwriter.h"
#include "librarybackends.h"
#include "listingcells.h"
#include "terminal.h"
#include "utf8stream.h"
#include "valueformat.h"

#include <Hardel/device.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtCore/QVector>

#include <algorithm>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
// Set while Predicate::fromString runs: whether the parser reported a syntax error.
bool parserFailed = false;
QtMessageHandler previousHandler = nullptr;

// Picks syntax errors out of the log, since parseQuery() otherwise sees only an invalid predicate.
// Messages about an unrecognized token do not set the flag. Each message still goes on to the
// previous handler.
void watchParser(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("ERROR from hardel predicate parser: "))
        && !message.contains(QLatin1String("unrecognized token"))) {
        parserFailed = true;
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

// The names a query text uses: "IS Name" and "Name.property", read with the query language's
// identifiers ([A-Za-z][A-Za-z0-9-]*) and its quoted texts skipped.
struct NameUse {
    QString interface;
    QString property; // empty for "IS Name"
};

// Splits the text into words and single symbols, then looks for the two patterns. "[IS Battery AND
// Battery.chargePercent == 50]" gives {Battery, ""} and {Battery, chargePercent}; AND fits neither
// pattern, and digits count as symbols because a word must begin with a letter.
QList<NameUse> namesUsed(const QString &text)
{
    struct Token {
        QString word; // empty for a symbol
        QChar symbol;
    };
    QVector<Token> tokens;
    for (int i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted text leaves one symbol behind, so the words on either side of it do not
            // become neighbours. Without a closing quote the rest of the text is skipped.
            const int close = text.indexOf(QLatin1Char('\''), i + 1);
            tokens.append({QString(), c});
            i = close < 0 ? text.size() : close + 1;
        } else if (c.unicode() < 128 && c.isLetter()) {
            int end = i + 1;
            while (end < text.size() && text.at(end).unicode() < 128
                   && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('-'))) {
                ++end;
            }
            tokens.append({text.mid(i, end - i), QChar()});
            i = end;
        } else if (c.isSpace()) {
            ++i;
        } else {
            tokens.append({QString(), c});
            ++i;
        }
    }
    QList<NameUse> uses;
    for (int k = 0; k + 1 < tokens.size(); ++k) {
        const Token &token = tokens.at(k);
        if (token.word.isEmpty()) {
            continue;
        }
        // IS is matched in any case, unlike the interface names, which nameWarnings() compares
        // exactly.
        if (token.word.compare(QLatin1String("IS"), Qt::CaseInsensitive) == 0 && !tokens.at(k + 1).word.isEmpty()) {
            uses.append({tokens.at(k + 1).word, QString()});
        } else if (tokens.at(k + 1).symbol == QLatin1Char('.') && k + 2 < tokens.size() && !tokens.at(k + 2).word.isEmpty()) {
            uses.append({token.word, tokens.at(k + 2).word});
        }
    }
    return uses;
}

}

// list() fills all three members, query() only the devices. Destruction runs in reverse order: the
// tree goes before the family it was built from, and the family before the devices.
struct DeviceCommands::Kept {
    QList<Device> devices;
    QScopedPointer<DeviceFamily> family;
    QScopedPointer<DeviceTree> tree;
};

// A QTextStream cannot be copied, so the streams are held by reference and must outlive this
// object.
DeviceCommands::DeviceCommands(QTextStream &out, QTextStream &err, const QString &warningPrefix)
    : m_out(out)
    , m_err(err)
    , m_warningPrefix(warningPrefix)
    , m_kept(new Kept)
{
}

DeviceCommands::~DeviceCommands() = default;

// Gives one warning for each distinct problem, in the order of the text. A property is looked up
// only when its interface is known, because the lookup needs the type.
QStringList DeviceCommands::nameWarnings(const QString &text)
{
    QStringList warnings;
    QSet<QString> seen;
    const QStringList interfaces = InterfaceClasses::names();
    for (const NameUse &use : namesUsed(text)) {
        QString warning;
        if (!interfaces.contains(use.interface)) {
            warning = QStringLiteral("\"%1\" is no interface name (names are case-sensitive): %2")
                          .arg(ValueFormat::printable(use.interface), interfaces.join(QLatin1String(", ")));
        } else if (!use.property.isEmpty()) {
            const DeviceInterface::Type type = DeviceInterface::stringToType(use.interface);
            // toLatin1() loses nothing here, as namesUsed() takes only ASCII characters into a
            // word.
            if (InterfaceClasses::metaObject(type)->indexOfProperty(use.property.toLatin1().constData()) < 0) {
                warning = QStringLiteral("%1 has no property \"%2\"; its properties: %3")
                              .arg(use.interface, ValueFormat::printable(use.property),
                                   InterfaceClasses::propertyNames(type).join(QLatin1String(", ")));
            }
        }
        if (!warning.isEmpty() && !seen.contains(warning)) {
            seen.insert(warning);
            warnings << warning;
        }
    }
    return warnings;
}

// When the text does not parse, the predicate is invalid and *error is set. With unknown names
// *error is set as well but the predicate is valid, so callers test isValid() to decide whether to
// go on, and *error for the exit status.
Predicate DeviceCommands::checkedQuery(const QString &text, QString *error)
{
    const Predicate predicate = parseQuery(text, error);
    if (!predicate.isValid()) {
        return predicate;
    }
    const QStringList warnings = nameWarnings(text);
    for (const QString &warning : warnings) {
        m_err << m_warningPrefix << "warning: " << warning << '\n';
    }
    // Writes the warnings out before the results, which go to the other stream.
    m_err.flush();
    if (!warnings.isEmpty()) {
        *error = QStringLiteral("the query names what no interface has: %1").arg(ValueFormat::printable(text));
    }
    return predicate;
}

Predicate DeviceCommands::parseQuery(const QString &text, QString *error)
{
    // Cleared first, or a syntax error in an earlier query would be blamed on this one.
    parserFailed = false;
    previousHandler = qInstallMessageHandler(watchParser);
    const Predicate predicate = Predicate::fromString(text);
    // The handler is global to the process, so the previous one is put back right after the parse,
    // whatever its result.
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    if (!predicate.isValid()) {
        *error = parserFailed ? QStringLiteral("the query does not parse: %1").arg(text)
                              : QStringLiteral("the query names no interface type (names are case-sensitive: %1): %2")
                                    .arg(InterfaceClasses::names().join(QLatin1String(", ")), text);
    }
    return predicate;
}

int DeviceCommands::list(const QCommandLineParser &options, QString *error)
{
    DeviceInterface::Type type = DeviceInterface::Unknown;
    if (options.isSet(QStringLiteral("type"))) {
        const QString name = options.value(QStringLiteral("type"));
        // Checked before stringToType(): an unknown name ends here with Usage (2), whereas a query
        // that does not parse gives Failure (1).
        if (!InterfaceClasses::names().contains(name)) {
            *error = QStringLiteral("unknown interface type %1; one of %2")
                         .arg(ValueFormat::printable(name), InterfaceClasses::names().join(QLatin1String(", ")));
            return CommandLine::Usage;
        }
        type = DeviceInterface::stringToType(name);
    }
    Predicate predicate;
    if (options.isSet(QStringLiteral("query"))) {
        predicate = checkedQuery(options.value(QStringLiteral("query")), error);
        if (!predicate.isValid()) {
            return CommandLine::Failure;
        }
    }

    // The whole machine gives the ancestry; the filter picks the devices shown. A device outside
    // every backend's prefix is never served by the library, so it is not shown either.
    const LibraryBackends backends;
    QList<Device> &served = m_kept->devices;
    served = Device::allDevices();
    served.erase(std::remove_if(served.begin(), served.end(), [&backends](const Device &device) { return !backends.serves(device.udi()); }),
                 served.end());
    std::function<bool(const Device &)> listed; // every device
    if (type != DeviceInterface::Unknown || predicate.isValid()) {
        // Set only when there is a filter; the readCells test below relies on that. A device has
        // to pass both filters: "--type Battery" with "--query 'IS StorageAccess'" shows only
        // devices offering both interfaces.
        listed = [&](const Device &device) {
            return (type == DeviceInterface::Unknown || device.isDeviceInterface(type))
                && (!predicate.isValid() || predicate.matches(device));
        };
    }
    // A text listing of every device reads each device's cells with its parent: reading a
    // large machine's devices a second time, after they left the caches, cost more than the
    // rest of the listing.
    const bool asJson = options.isSet(QStringLiteral("json"));
    const bool readCells = !asJson && !listed;
    ListingCells cells(readCells ? served.size() : 0);
    std::function<void(int)> alsoRead;
    if (readCells) {
        // Here n is a position in served. The callback refers to the local cells, so it is usable
        // only until list() returns.
        alsoRead = [&cells, &served](int n) { cells.read(served.at(n)); };
    }
    m_kept->family.reset(new DeviceFamily(served, alsoRead));
    m_kept->tree.reset(new DeviceTree(*m_kept->family, listed));
    const DeviceTree &tree = *m_kept->tree;
    const bool flat = options.isSet(QStringLiteral("flat"));
    if (asJson) {
        JsonWriter json(m_out);
        json.beginObject();
        tree.writeJson(json, flat);
        json.endObject();
    } else {
        // The cells were read by position in served. Unless the family kept each of those devices,
        // they are left unused and printText() gets a null pointer.
        const bool cellsFit = readCells && m_kept->family->keptEvery();
        tree.printText(m_out, flat, Terminal::standardOutput(options.isSet(QStringLiteral("ascii"))), cellsFit ? &cells : nullptr);
    }
    return error->isEmpty() ? CommandLine::Success : CommandLine::Failure;
}

// Writes an object whose "devices" key holds an array, empty when nothing matched. query() and
// storage() share it, and details() builds the same shape with the properties added.
void DeviceCommands::writeDevices(const QList<Device> &devices)
{
    JsonWriter json(m_out);
    json.beginObject();
    json.key(QStringLiteral("devices"));
    json.beginArray();
    for (const Device &device : devices) {
        json.beginObject();
        DeviceTree::writeIdentity(json, device);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

int DeviceCommands::query(const QCommandLineParser &options, QString *error)
{
    // Joining the words lets "query IS StorageAccess" work without quotes around the predicate.
    const QString text = options.positionalArguments().join(QLatin1Char(' '));
    const Predicate predicate = checkedQuery(text, error);
    if (!predicate.isValid()) {
        return CommandLine::Failure;
    }
    m_kept->devices = Device::listFromQuery(predicate);
    const QList<Device> &devices = m_kept->devices;
    if (options.isSet(QStringLiteral("json"))) {
        writeDevices(devices);
    } else {
        // A line a device: through the stream, the conversion cost more than the query.
        Utf8Stream output(m_out);
        Utf8Bytes &block = output.block();
        for (const Device &device : devices) {
            const QString udi = device.udi();
            // narrowPlain() writes the UDI straight into the block, a byte a character, if it is
            // printable ASCII without a backslash. The size grows only on success, so after a
            // false result those bytes do not count and the escaped UTF-8 form is appended
            // instead. A UDI of 20 characters adds 20 bytes, then 1 for the line feed.
            if (ValueFormat::narrowPlain(udi, block.room(udi.size()))) {
                block.size += udi.size();
            } else {
                block.append(Utf8Stream::encoded(ValueFormat::printable(udi)));
            }
            *block.room(1) = '\n';
            ++block.size;
            output.pieceDone();
        }
    }
    return error->isEmpty() ? CommandLine::Success : CommandLine::Failure;
}

int DeviceCommands::details(const QCommandLineParser &options, QString *error)
{
    // constFirst() needs an argument to be there; CommandLine::parse() ensures it through the
    // minimum of 1 that details and storage declare.
    const QString udi = options.positionalArguments().constFirst();
    const Device device(udi);
    if (!device.isValid()) {
        *error = QStringLiteral("no device %1").arg(ValueFormat::printable(udi));
        return CommandLine::Failure;
    }
    const DeviceDetails details(device);
    if (options.isSet(QStringLiteral("json"))) {
        JsonWriter json(m_out);
        json.beginObject();
        json.key(QStringLiteral("devices"));
        json.beginArray();
        json.beginObject();
        DeviceTree::writeIdentity(json, device);
        details.writeProperties(json);
        json.endObject();
        json.endArray();
        json.endObject();
    } else {
        // list() passes its --ascii option in this place; details has no such option.
        details.printText(m_out, Terminal::standardOutput(false));
    }
    return CommandLine::Success;
}

int DeviceCommands::storage(const QCommandLineParser &options, QString *error)
{
    const QString path = options.positionalArguments().constFirst();
    // In /home, "../mnt/disk" is looked up below as "/mnt/disk". Symbolic links are not resolved
    // on the way.
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(ValueFormat::printable(path));
        return CommandLine::Failure;
    }
    // The library compares the path as given; a relative path would never match a mount path.
    const Device device = Device::storageAccessFromPath(QDir::cleanPath(info.absoluteFilePath()));
    if (!device.isValid()) {
        *error = QStringLiteral("no storage access holds %1").arg(ValueFormat::printable(path));
        return CommandLine::Failure;
    }
    if (options.isSet(QStringLiteral("json"))) {
        writeDevices({device});
    } else {
        m_out << ValueFormat::printable(device.udi()) << '\n';
    }
    return CommandLine::Success;
}

// True says only that the name is one of the four commands; whether it succeeded is in *status.
// For another name both *status and *error stay untouched. The names have to match the entries of
// deviceCommands() in commandline.cpp.
bool DeviceCommands::run(const QString &name, const QCommandLineParser &options, int *status, QString *error)
{
    if (name == QLatin1String("list")) {
        *status = list(options, error);
    } else if (name == QLatin1String("query")) {
        *status = query(options, error);
    } else if (name == QLatin1String("details")) {
        *status = details(options, error);
    } else if (name == QLatin1String("storage")) {
        *status = storage(options, error);
    } else {
        return false;
    }
    return true;
}
