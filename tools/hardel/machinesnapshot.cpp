#include "machinesnapshot.h"

#include "devicetree.h"
#include "valueformat.h"

#include <Hardel/deviceinterface.h>
#include <Hardel/private/fakewords.h>

#include <QtCore/QLocale>
#include <QtCore/QMetaProperty>
#include <QtCore/QUrl>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Fake::FakeWords;

namespace
{
// How a frontend property is written for the simulated interface that reads it back.
enum class Form {
    Text,      ///< the value as text
    Flag,      ///< "true" or "false"
    Number,    ///< decimal integer, or the shortest decimal that reads back the same double
    Int,       ///< a 32-bit integer as the simulated interface reads it, whatever type the frontend widens it to
    Word,      ///< an enumeration, by the machine-file word of its value
    Words,     ///< a flag set, by the words of its flags, joined with commas
    List,      ///< a list, its items joined with commas
    Percent,   ///< a battery's charge: "currentLevel" against a "lastFullLevel" of 100
    First,     ///< a camera's protocol: the first of the list
    Gphoto,    ///< a camera's drivers: whether "gphoto" is one of them
};

struct Field {
    DeviceInterface::Type type;
    const char *property; ///< the frontend's Q_PROPERTY name
    const char *key;      ///< the machine-file key
    Form form;
};

// Every property of every typed interface that the simulated backend reads from a key. A
// property missing here is computed by the frontend (StorageDrive.inUse) or has no key in a
// machine file (the battery's recall, the encrypted container of a volume).
const Field fields[] = {
    {DeviceInterface::Processor, "number", "number", Form::Int},
    {DeviceInterface::Processor, "maxSpeed", "maxSpeed", Form::Int},
    {DeviceInterface::Processor, "canChangeFrequency", "canChangeFrequency", Form::Flag},
    {DeviceInterface::Processor, "instructionSets", "instructionSets", Form::Words},
    {DeviceInterface::Block, "major", "major", Form::Int},
    {DeviceInterface::Block, "minor", "minor", Form::Int},
    {DeviceInterface::Block, "device", "device", Form::Text},
    {DeviceInterface::StorageAccess, "accessible", "isMounted", Form::Flag},
    {DeviceInterface::StorageAccess, "filePath", "mountPoint", Form::Text},
    {DeviceInterface::StorageAccess, "ignored", "isIgnored", Form::Flag},
    {DeviceInterface::StorageAccess, "encrypted", "isEncrypted", Form::Flag},
    {DeviceInterface::StorageDrive, "bus", "bus", Form::Word},
    {DeviceInterface::StorageDrive, "driveType", "driveType", Form::Word},
    {DeviceInterface::StorageDrive, "removable", "isRemovable", Form::Flag},
    {DeviceInterface::StorageDrive, "hotpluggable", "isHotpluggable", Form::Flag},
    {DeviceInterface::StorageDrive, "size", "size", Form::Number},
    // An optical drive is a storage drive too, with the storage drive's words.
    {DeviceInterface::OpticalDrive, "bus", "bus", Form::Word},
    {DeviceInterface::OpticalDrive, "driveType", "driveType", Form::Word},
    {DeviceInterface::OpticalDrive, "removable", "isRemovable", Form::Flag},
    {DeviceInterface::OpticalDrive, "hotpluggable", "isHotpluggable", Form::Flag},
    {DeviceInterface::OpticalDrive, "size", "size", Form::Number},
    {DeviceInterface::OpticalDrive, "supportedMedia", "supportedMedia", Form::Words},
    {DeviceInterface::OpticalDrive, "readSpeed", "readSpeed", Form::Int},
    {DeviceInterface::OpticalDrive, "writeSpeed", "writeSpeed", Form::Int},
    {DeviceInterface::OpticalDrive, "writeSpeeds", "writeSpeeds", Form::List},
    {DeviceInterface::StorageVolume, "ignored", "isIgnored", Form::Flag},
    {DeviceInterface::StorageVolume, "usage", "usage", Form::Word},
    {DeviceInterface::StorageVolume, "fsType", "fsType", Form::Text},
    {DeviceInterface::StorageVolume, "label", "label", Form::Text},
    {DeviceInterface::StorageVolume, "uuid", "uuid", Form::Text},
    {DeviceInterface::StorageVolume, "size", "size", Form::Number},
    {DeviceInterface::OpticalDisc, "availableContent", "availableContent", Form::Words},
    {DeviceInterface::OpticalDisc, "discType", "discType", Form::Word},
    {DeviceInterface::OpticalDisc, "appendable", "isAppendable", Form::Flag},
    {DeviceInterface::OpticalDisc, "blank", "isBlank", Form::Flag},
    {DeviceInterface::OpticalDisc, "rewritable", "isRewritable", Form::Flag},
    {DeviceInterface::OpticalDisc, "capacity", "capacity", Form::Number},
    {DeviceInterface::Camera, "supportedProtocols", "accessMethod", Form::First},
    {DeviceInterface::Camera, "supportedDrivers", "gphotoSupport", Form::Gphoto},
    {DeviceInterface::PortableMediaPlayer, "supportedProtocols", "supportedProtocols", Form::List},
    {DeviceInterface::PortableMediaPlayer, "supportedDrivers", "supportedDrivers", Form::List},
    {DeviceInterface::Battery, "present", "isPresent", Form::Flag},
    {DeviceInterface::Battery, "type", "batteryType", Form::Word},
    {DeviceInterface::Battery, "chargePercent", "currentLevel", Form::Percent},
    {DeviceInterface::Battery, "capacity", "capacity", Form::Int},
    {DeviceInterface::Battery, "rechargeable", "isRechargeable", Form::Flag},
    {DeviceInterface::Battery, "powerSupply", "isPowerSupply", Form::Flag},
    {DeviceInterface::Battery, "chargeState", "chargeState", Form::Word},
    {DeviceInterface::Battery, "timeToEmpty", "timeToEmpty", Form::Number},
    {DeviceInterface::Battery, "timeToFull", "timeToFull", Form::Number},
    {DeviceInterface::Battery, "energy", "energy", Form::Number},
    {DeviceInterface::Battery, "energyFull", "energyFull", Form::Number},
    {DeviceInterface::Battery, "energyFullDesign", "energyFullDesign", Form::Number},
    {DeviceInterface::Battery, "energyRate", "energyRate", Form::Number},
    {DeviceInterface::Battery, "voltage", "voltage", Form::Number},
    {DeviceInterface::Battery, "temperature", "temperature", Form::Number},
    // The simulated battery reads its technology as the number itself.
    {DeviceInterface::Battery, "technology", "technology", Form::Number},
    {DeviceInterface::Battery, "serial", "serial", Form::Text},
    {DeviceInterface::Battery, "remainingTime", "remainingTime", Form::Number},
    {DeviceInterface::NetworkShare, "type", "type", Form::Word},
    {DeviceInterface::NetworkShare, "url", "url", Form::Text},
};

QString numberText(const QVariant &value)
{
    qint64 integer = 0;
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float) {
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    if (value.userType() == QMetaType::ULongLong) {
        return QString::number(value.toULongLong());
    }
    return ValueFormat::integerOf(value, &integer) ? QString::number(integer) : value.toString();
}

QString listText(const QVariant &value)
{
    if (value.canConvert<QList<int>>() && value.userType() == qMetaTypeId<QList<int>>()) {
        QStringList items;
        const QList<int> numbers = value.value<QList<int>>();
        for (int n : numbers) {
            items << QString::number(n);
        }
        return items.join(QLatin1Char(','));
    }
    return value.toStringList().join(QLatin1Char(','));
}

// The words of a flag set: each word whose flags are all set, the first of several words for
// the same flags only. A flag no word stands for cannot be written; @p covered tells which are.
QString flagWords(const FakeWords::Table &table, qint64 flags, qint64 *covered)
{
    QStringList words;
    QList<int> taken;
    *covered = 0;
    for (const FakeWords::Word &word : table.words) {
        if (word.value != 0 && (flags & word.value) == word.value && !taken.contains(word.value)) {
            words << QLatin1String(word.text);
            taken << word.value;
            *covered |= word.value;
        }
    }
    return words.join(QLatin1Char(','));
}
}

QString MachineSnapshot::simulatedPrefix()
{
    return QStringLiteral("/org/brunto/hardel/fakehw");
}

QString MachineSnapshot::simulatedUdi(const QString &udi)
{
    const QString base = QStringLiteral("/org/brunto/hardel/");
    if (!udi.startsWith(base)) {
        return udi;
    }
    const int end = udi.indexOf(QLatin1Char('/'), base.size());
    return simulatedPrefix() + (end < 0 ? QString() : udi.mid(end));
}

RecordedDevice MachineSnapshot::record(const Device &device, QStringList *notes)
{
    RecordedDevice recorded(simulatedUdi(device.udi()));
    auto note = [&](const QString &what) { notes->append(QStringLiteral("%1: %2").arg(device.udi(), what)); };
    // The simulated device has one text for its product and its description.
    recorded.setText(QStringLiteral("name"), device.product().isEmpty() ? device.description() : device.product());
    if (!device.vendor().isEmpty()) {
        recorded.setText(QStringLiteral("vendor"), device.vendor());
    }
    if (!device.parentUdi().isEmpty()) {
        recorded.setText(QStringLiteral("parent"), simulatedUdi(device.parentUdi()));
    }
    QStringList interfaces = DeviceTree::interfaceNames(device);
    if (interfaces.removeAll(QStringLiteral("GenericInterface")) == 0) {
        note(QStringLiteral("has no GenericInterface, which every simulated device has"));
    }
    if (!interfaces.isEmpty()) {
        recorded.setText(QStringLiteral("interfaces"), interfaces.join(QLatin1Char(',')));
    }

    for (const Field &field : fields) {
        const DeviceInterface *iface = device.asDeviceInterface(field.type);
        if (!iface) {
            continue;
        }
        const QMetaObject *mo = iface->metaObject();
        const int index = mo->indexOfProperty(field.property);
        if (index < 0) {
            continue;
        }
        const QMetaProperty property = mo->property(index);
        const QVariant value = property.read(iface);
        const QString key = QLatin1String(field.key);
        const QString where = DeviceInterface::typeToString(field.type) + QLatin1Char('.') + QLatin1String(field.property);
        switch (field.form) {
        case Form::Text:
            recorded.setText(key, value.userType() == QMetaType::QUrl ? value.toUrl().toString() : value.toString());
            break;
        case Form::Flag:
            recorded.setFlag(key, value.toBool());
            break;
        case Form::Number:
            recorded.setText(key, numberText(value));
            break;
        case Form::Int:
            recorded.setNumber(key, int(value.toLongLong()));
            break;
        case Form::Word:
        case Form::Words: {
            const DeviceInterface::Type wordsOf =
                field.type == DeviceInterface::OpticalDrive && FakeWords::table(field.type, key) == nullptr
                    ? DeviceInterface::StorageDrive
                    : field.type;
            const FakeWords::Table *table = FakeWords::table(wordsOf, key);
            qint64 number = 0;
            if (!table || !ValueFormat::integerOf(value, &number)) {
                note(QStringLiteral("%1 cannot be written").arg(where));
                break;
            }
            if (field.form == Form::Word) {
                const QString text = FakeWords::word(wordsOf, key, int(number));
                if (!text.isNull()) {
                    recorded.setText(key, text);
                } else if (number != table->fallback) {
                    note(QStringLiteral("%1 is %2, which a machine file has no word for")
                             .arg(where, ValueFormat::enumText(property.enumerator(), number)));
                }
                // Without the key the simulated interface answers its fallback, which is the value.
                break;
            }
            qint64 covered = 0;
            recorded.setText(key, flagWords(*table, number, &covered));
            if (covered != number) {
                note(QStringLiteral("%1 leaves out %2, which a machine file has no word for")
                         .arg(where, ValueFormat::enumText(property.enumerator(), number & ~covered)));
            }
            break;
        }
        case Form::List:
            recorded.setText(key, listText(value));
            // The simulated interfaces split an empty text into one empty piece.
            if (listText(value).isEmpty()) {
                note(QStringLiteral("%1 is empty, which a machine file cannot hold: it reads back as one empty item").arg(where));
            }
            break;
        case Form::Percent:
            recorded.setNumber(QStringLiteral("lastFullLevel"), 100);
            recorded.setText(key, numberText(value));
            break;
        case Form::First: {
            const QStringList protocols = value.toStringList();
            recorded.setText(key, protocols.value(0));
            if (protocols.size() > 1) {
                note(QStringLiteral("%1 keeps only its first protocol").arg(where));
            }
            break;
        }
        case Form::Gphoto:
            recorded.setFlag(key, value.toStringList().contains(QStringLiteral("gphoto")));
            break;
        }
    }
    return recorded;
}

QList<RecordedDevice> MachineSnapshot::recordAll(QStringList *notes)
{
    QList<RecordedDevice> devices;
    const QList<Device> all = Device::allDevices();
    for (const Device &device : all) {
        devices << record(device, notes);
    }
    return devices;
}
