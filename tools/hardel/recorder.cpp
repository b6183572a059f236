#include "recorder.h"

#include "recordblock.h"
#include "recordfiles.h"
#include "recordmounts.h"
#include "recordpower.h"
#include "recordprocessors.h"

#include <QtCore/QBuffer>
#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>
#include <QtCore/QXmlStreamWriter>

#include <cstdio>

using namespace Hardel::Tools;

namespace
{
bool isXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Kernel names, labels and mount points are bytes; what XML cannot hold becomes U+FFFD.
QString xmlSafe(const QString &text, bool *changed)
{
    QString safe;
    safe.reserve(text.size());
    const QVector<uint> codePoints = text.toUcs4();
    for (uint c : codePoints) {
        if (isXmlChar(c)) {
            safe += QString::fromUcs4(&c, 1);
        } else {
            safe += QChar(QChar::ReplacementCharacter);
            *changed = true;
        }
    }
    return safe;
}

// A carriage return in text would be read back as a line feed; write it as a reference.
void writeText(QXmlStreamWriter &xml, const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('\r'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            xml.writeEntityReference(QStringLiteral("#13"));
        }
        if (!pieces.at(i).isEmpty()) {
            xml.writeCharacters(pieces.at(i));
        }
    }
}
}

CommandLine::Command Recorder::command()
{
    return {QStringLiteral("record"), QString(),
            QStringLiteral("Record the running Linux or Android machine as a machine description file."),
            QStringLiteral("Reads block devices and partitions (/sys/block, /sys/class/block), mounts (/proc/self/mountinfo) "
                           "with labels and UUIDs (/dev/disk/by-label, /dev/disk/by-uuid), batteries and power supplies "
                           "(/sys/class/power_supply) and processors (/proc/cpuinfo, cpufreq), without privileges and "
                           "without touching any mounted file system. What cannot be read is skipped with a note on "
                           "standard error. A device mounted more than once keeps one mount point: its first mount of "
                           "the whole file system, else its first mount. Battery figures are in Wh, W, V, degrees Celsius "
                           "and seconds, processor speeds in MHz. The file goes to standard output unless -o is given."),
            {QCommandLineOption(QStringLiteral("root"),
                                QStringLiteral("Read the machine's files below DIR (DIR/sys, DIR/proc, DIR/dev) instead of /."),
                                QStringLiteral("DIR")),
             QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                QStringLiteral("Write the machine file to FILE instead of standard output."), QStringLiteral("FILE"))},
            0, 0};
}

QString Recorder::computerUdi()
{
    return QStringLiteral("/org/brunto/hardel/fakehw/computer");
}

QList<RecordedDevice> Recorder::record(const RecordFiles &files)
{
    RecordedDevice computer(computerUdi());
    // DMI on PCs, the device tree on ARM boards and phones.
    QString name = files.attribute(QStringLiteral("/sys/class/dmi/id/product_name"));
    if (name.isEmpty()) {
        name = files.attribute(QStringLiteral("/sys/firmware/devicetree/base/model"));
    }
    computer.setText(QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Computer") : name);
    const QString vendor = files.attribute(QStringLiteral("/sys/class/dmi/id/sys_vendor"));
    if (!vendor.isEmpty()) {
        computer.setText(QStringLiteral("vendor"), vendor);
    }

    RecordMounts mounts;
    mounts.read(files);
    QList<RecordedDevice> devices{computer};
    devices += RecordBlock(files, mounts).record(computerUdi());
    devices += RecordPower(files).record(computerUdi());
    devices += RecordProcessors(files).record(computerUdi());
    return devices;
}

QByteArray Recorder::machineFile(const QList<RecordedDevice> &devices, QStringList *notes)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeComment(QStringLiteral(" Recorded by hardel record "));
    xml.writeStartElement(QStringLiteral("machine"));
    for (const RecordedDevice &device : devices) {
        bool changed = false;
        xml.writeStartElement(QStringLiteral("device"));
        xml.writeAttribute(QStringLiteral("udi"), xmlSafe(device.udi(), &changed));
        for (const QPair<QString, QString> &property : device.properties()) {
            xml.writeStartElement(QStringLiteral("property"));
            xml.writeAttribute(QStringLiteral("key"), property.first);
            writeText(xml, xmlSafe(property.second, &changed));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        if (changed) {
            notes->append(QStringLiteral("%1: characters XML cannot hold were replaced by U+FFFD").arg(device.udi()));
        }
    }
    xml.writeEndDocument();
    return data;
}

int Recorder::run(const QCommandLineParser &options, QTextStream &out, QTextStream &err)
{
    const QString root = options.value(QStringLiteral("root"));
    if (options.isSet(QStringLiteral("root")) && !QFileInfo(root).isDir()) {
        err << "hardel record: " << root << " is not a directory\n";
        return CommandLine::Usage;
    }
    const RecordFiles files(root, err);
    QStringList notes;
    const QByteArray data = machineFile(record(files), &notes);
    for (const QString &note : qAsConst(notes)) {
        files.note(note);
    }

    if (!options.isSet(QStringLiteral("output"))) {
        out.flush();
        QFile standardOutput;
        if (!standardOutput.open(stdout, QIODevice::WriteOnly) || standardOutput.write(data) != data.size()) {
            err << "hardel record: cannot write to standard output: " << standardOutput.errorString() << '\n';
            return CommandLine::Usage;
        }
        return CommandLine::Success;
    }
    // Written in full or not at all: a machine file cut short would load as no machine.
    QSaveFile file(options.value(QStringLiteral("output")));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        err << "hardel record: cannot write " << file.fileName() << ": " << file.errorString() << '\n';
        return CommandLine::Usage;
    }
    return CommandLine::Success;
}
