/*
 * Builds a fixed list of query texts and writes a Predicate out as compact JSON. queryCorpus()
 * takes the texts of one table as they are, then adds four chains and a balanced tree that cycle
 * through the same table, so repeated calls give the same texts in the same order. predicateJson()
 * does not use the list; it walks a predicate's operands recursively.
 */
#include "querycorpus.h"

#include <Hardel/deviceinterface.h>
#include <Hardel/predicate.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace Hardel
{
namespace Bench
{
namespace
{
const char *const typical[] = {
    "IS StorageVolume",
    "IS Battery",
    "StorageVolume.usage == 'FileSystem'",
    "StorageAccess.accessible == true",
    "StorageDrive.inUse == true",
    "[IS StorageAccess AND StorageVolume.fsType == 'ext4']",
    "[StorageDrive.bus == 'Usb' OR StorageDrive.removable == true]",
    "Processor.maxSpeed == 3200",
    "Battery.chargePercent == 50",
    "[[IS Battery OR IS Camera] AND IS Processor]",
    "OpticalDrive.supportedMedia & 'Dvd'",
    "PortableMediaPlayer.supportedProtocols == {'mtp', 'ptp'}",
    "StorageVolume.label == 'data-00012-0003-2'",
    "[Block.major == 8 AND [Block.minor == 17 OR Block.minor == 33]]",
    "[StorageAccess.filePath == '/srv/00001/0002/3' OR StorageAccess.filePath == '/media/usb']",
    "Battery.voltage == 11.4",
};
// The table's 16 entries are picked modulo this count, so adding or removing one also changes the
// generated chains and the tree.
constexpr int typicalCount = int(sizeof(typical) / sizeof(typical[0]));

// A left-deep chain, the shape a script gets by appending one condition at a time.
QString chain(int depth)
{
    QString text = QLatin1String(typical[0]);
    // Each level makes the whole text so far the left operand: level 1 gives "[IS StorageVolume
    // AND IS Battery]", and level 2 wraps that with OR and the third entry. Level 16 is back at
    // the first entry.
    for (int level = 1; level <= depth; ++level) {
        text = QLatin1Char('[') + text + (level % 2 ? QLatin1String(" AND ") : QLatin1String(" OR "))
            + QLatin1String(typical[level % typicalCount]) + QLatin1Char(']');
    }
    return text;
}

// A full tree of 2^depth atoms.
QString balanced(int depth, int &leaf)
{
    if (depth == 0) {
        return QLatin1String(typical[leaf++ % typicalCount]);
    }
    // Both calls advance leaf, so they stay separate statements: within one expression their
    // order, and so which half gets which entries, would not be fixed.
    const QString first = balanced(depth - 1, leaf);
    const QString second = balanced(depth - 1, leaf);
    return QLatin1Char('[') + first + (depth % 2 ? QLatin1String(" AND ") : QLatin1String(" OR ")) + second
        + QLatin1Char(']');
}

QJsonValue toJson(const Predicate &predicate)
{
    if (!predicate.isValid()) {
        return QJsonValue(false);
    }
    switch (predicate.type()) {
    case Predicate::AndMatch:
    case Predicate::OrMatch:
        return QJsonObject{{predicate.type() == Predicate::AndMatch ? QStringLiteral("and") : QStringLiteral("or"),
                            QJsonArray{toJson(predicate.firstOperand()), toJson(predicate.secondOperand())}}};
    case Predicate::InterfaceMatch:
        return QJsonObject{{QStringLiteral("is"), DeviceInterface::typeToString(predicate.interfaceType())}};
    case Predicate::PropertyMatch:
        return QJsonObject{
            {QStringLiteral("interface"), DeviceInterface::typeToString(predicate.interfaceType())},
            {QStringLiteral("property"), predicate.propertyName()},
            {QStringLiteral("operator"),
             predicate.comparisonOperator() == Predicate::EqualTo ? QStringLiteral("==") : QStringLiteral("&")},
            {QStringLiteral("value"), QJsonValue::fromVariant(predicate.matchingValue())},
        };
    }
    return QJsonValue();
}
}

QStringList queryCorpus()
{
    QStringList corpus;
    for (const char *text : typical) {
        corpus.append(QLatin1String(text));
    }
    for (int depth : {4, 16, 64, 256}) {
        corpus.append(chain(depth));
    }
    // Depth 6 gives 64 leaves, four rounds of the table, under an OR at the root because 6 is
    // even.
    int leaf = 0;
    corpus.append(balanced(6, leaf));
    return corpus;
}

QByteArray predicateJson(const Predicate &predicate)
{
    // An invalid predicate comes back as false, which is no object, so the result is empty; an
    // invalid operand further down stays in the output as false.
    const QJsonValue value = toJson(predicate);
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact) : QByteArray();
}
}
}
