/*
 * Carries out the record command: it takes a snapshot of the machine, turns it into XML and writes
 * that to a file or to standard output. With a session it then runs the monitor until stopped,
 * while MonitorScript writes the events, and completeSession() brings both files in line with the
 * devices that arrived meanwhile. The machine file is written before the session starts and again
 * only if there were newcomers. Notes about single devices are collected in a string list and
 * printed by writeNotes(), while a failed write ends the run with the Usage status.
 */
#include "recorder.h"

#include "machinesnapshot.h"
#include "monitor.h"
#include "monitorcore.h"
#include "monitorscript.h"

#include <QtCore/QBuffer>
#include <QtCore/QCommandLineParser>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>
#include <QtCore/QXmlStreamWriter>

#include <cstdio>

using namespace Hardel;
using namespace Hardel::Tools;

namespace
{
// The characters XML 1.0 allows: tab, line feed, carriage return and the rest from 0x20 on,
// without surrogates, U+FFFE and U+FFFF.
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
    // Goes by code points, because a character such as U+1F600 is two UTF-16 units, each of which
    // alone would fail the test.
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
    // "a\rb" is written as "a", the reference and "b". An empty piece, as before a leading return,
    // adds no text of its own.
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

bool writeWhole(const QString &path, const QByteArray &data, QTextStream &err)
{
    // Written in full or not at all: a machine file cut short would load as no machine.
    QSaveFile file(path);
    // Each step runs only if the one before worked; if commit() is not reached, QSaveFile drops
    // its temporary file and an old target stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        err << "hardel record: cannot write " << file.fileName() << ": " << file.errorString() << '\n';
        return false;
    }
    return true;
}

// Notes come as "UDI: what"; one line for each thing, naming every device it concerns.
void writeNotes(const QStringList &notes, QTextStream &err)
{
    QStringList order;
    QHash<QString, QStringList> devices;
    for (const QString &note : notes) {
        // Cut at the first colon and blank: the notes "A: x", "B: x" and "y" print as "A, B: x"
        // and "y".
        const int colon = note.indexOf(QLatin1String(": "));
        const QString what = colon < 0 ? note : note.mid(colon + 2);
        if (!devices.contains(what)) {
            order << what;
        }
        if (colon >= 0) {
            devices[what] << note.left(colon);
        } else {
            // Enters the key with an empty list, so that the same note without a UDI is not put in
            // the order twice.
            devices[what];
        }
    }
    for (const QString &what : qAsConst(order)) {
        const QStringList &udis = devices.value(what);
        err << "hardel record: " << (udis.isEmpty() ? QString() : udis.join(QLatin1String(", ")) + QStringLiteral(": ")) << what << '\n';
    }
    err.flush();
}

}

CommandLine::Command Recorder::command()
{
    // run() asks for the options by the long names "output" and "session" given here, so both
    // places must change together.
    return {QStringLiteral("record"), QString(),
            QStringLiteral("Record the running machine as a machine description file, and optionally what happens on it."),
            QStringLiteral("Writes what the live backend sees: every device with its identity and every property of every "
                           "interface, under the simulated prefix and in the words the simulated backend reads, so that "
                           "\"hardel --machine FILE\" shows the same devices. Nothing is read from a mounted file system "
                           "(no statfs) or a device node; what a machine file cannot hold is left out with a note on "
                           "standard error. A volume mounted more than once keeps the first mount of its whole file "
                           "system. With --session, the tool then watches the machine until interrupted (SIGINT or "
                           "SIGTERM), prints each event as \"hardel monitor\" does and writes the events as a shell "
                           "script that, replayed with \"hardel shell --machine FILE SCRIPT\", makes the simulated "
                           "machine send the same hot-plug and typed signals in the same order. Devices that arrive "
                           "during the session are added to FILE at the end and taken out at the start of the script. "
                           "The file goes to standard output unless -o is given; --session needs -o."),
            {QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                QStringLiteral("Write the machine file to FILE instead of standard output."), QStringLiteral("FILE")),
             QCommandLineOption(QStringLiteral("session"),
                                QStringLiteral("Then record what happens as a shell script in SCRIPT, until interrupted."),
                                QStringLiteral("SCRIPT"))},
            0, 0};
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
        // One flag per device, so however many characters are replaced, the device gets a single
        // note.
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
            // Keeps the "UDI: what" form, which lets writeNotes() join this note for many devices
            // into one line.
            notes->append(QStringLiteral("%1: characters XML cannot hold were replaced by U+FFFD").arg(device.udi()));
        }
    }
    xml.writeEndDocument();
    return data;
}

bool Recorder::completeSession(const QString &machinePath, const QList<RecordedDevice> &devices, const QString &scriptPath,
                               const MonitorScript &script, QTextStream &err)
{
    const QStringList newcomers = script.newcomers();
    if (newcomers.isEmpty()) {
        return true;
    }
    QStringList notes;
    // The whole machine file is written anew, with the records of the newcomers behind the first
    // ones; should this fail, the script is left as it was.
    if (!writeWhole(machinePath, Recorder::machineFile(devices + script.newcomerRecords(), &notes), err)) {
        return false;
    }
    writeNotes(notes, err);
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "hardel record: cannot read " << scriptPath << ": " << file.errorString() << '\n';
        return false;
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QList<QByteArray> preamble{"# Devices that arrived during the session: out before it starts."};
    // Backwards through the list: newcomers A and B give "unplug B", then "unplug A", so a device
    // listed after the one it hangs on leaves first.
    for (auto it = newcomers.crbegin(); it != newcomers.crend(); ++it) {
        preamble << "unplug " + MachineSnapshot::simulatedUdi(*it).toUtf8();
    }
    preamble << "# The session.";
    int header = 0;
    // Keeps up to two leading comment lines on top, and the preamble goes in behind them: with
    // two, its lines land at index 2, 3 and so on.
    while (header < lines.size() && lines.at(header).startsWith("# ") && header < 2) {
        ++header;
    }
    for (int i = 0; i < preamble.size(); ++i) {
        lines.insert(header + i, preamble.at(i));
    }
    return writeWhole(scriptPath, lines.join('\n'), err);
}

int Recorder::run(const QCommandLineParser &options, QTextStream &out, QTextStream &err)
{
    const QString output = options.value(QStringLiteral("output"));
    const QString session = options.value(QStringLiteral("session"));
    // Refused before anything is recorded or written.
    if (options.isSet(QStringLiteral("session")) && output.isEmpty()) {
        err << "hardel record: --session needs -o FILE, the machine file the script replays against\n";
        return CommandLine::Usage;
    }
#ifndef HARDEL_TOOL_LIVE_BACKEND
    Q_UNUSED(out)
    err << "hardel record: this build has no live backend (the CMake option HARDEL_BACKEND_LINUX is off)\n";
    return CommandLine::Usage;
#else
    // The live machine, whatever the environment names: read before the first library call.
    qunsetenv("HARDEL_FAKEHW");
    qputenv("HARDEL_BACKEND", "linux");

    QStringList notes;
    const QList<RecordedDevice> devices = MachineSnapshot::recordAll(&notes);
    const QByteArray data = machineFile(devices, &notes);
    writeNotes(notes, err);
    if (output.isEmpty()) {
        // Text still held in out has to reach standard output before the data that is written past
        // it.
        out.flush();
        QFile standardOutput;
        if (!standardOutput.open(stdout, QIODevice::WriteOnly) || standardOutput.write(data) != data.size()) {
            err << "hardel record: cannot write to standard output: " << standardOutput.errorString() << '\n';
            return CommandLine::Usage;
        }
        return CommandLine::Success;
    }
    if (!writeWhole(output, data, err)) {
        return CommandLine::Usage;
    }
    if (session.isEmpty()) {
        return CommandLine::Success;
    }

    QFile scriptFile(session);
    if (!scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        err << "hardel record: cannot write " << session << ": " << scriptFile.errorString() << '\n';
        return CommandLine::Usage;
    }
    QTextStream script(&scriptFile);
    // Qt 5 streams otherwise use the encoding of the locale, while completeSession() adds its UDIs
    // to the same script as UTF-8.
    script.setCodec("UTF-8");
    MonitorCore core(&out, MonitorCore::Options());
    MonitorScript writer(script, MonitorScript::Snapshot);
    writer.setMachineFile(output);
    core.setScript(&writer);
    // Returns only once the watching ends; until then the core has both out for printing and the
    // writer for the script.
    const int status = Monitor::watchUntilStopped(core, err);
    // completeSession() reads the script by its path, so buffered text has to be in the file by
    // then; QTextStream flushes when its device is about to close.
    scriptFile.close();
    if (status != CommandLine::Success) {
        return status;
    }
    return completeSession(output, devices, session, writer, err) ? CommandLine::Success : CommandLine::Usage;
#endif
}
