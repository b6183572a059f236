/*
 * Turns the text of /proc/cpuinfo, and the cpufreq limits under /sys, into device records with
 * Processor properties. record() first splits the text into blocks of keys and values, then makes
 * one record from each block that has a numeric processor key, in the order of the file. The x86,
 * ARM and PowerPC layouts differ in their keys, so a value may be looked up under one key and then
 * under another. instructionSetWords() maps the flags found to bits and those bits back to words.
 * All reading goes through the RecordFiles given at construction, which also takes the notes about
 * missing data.
 */
#include "recordprocessors.h"

#include "recordfiles.h"

#include <Hardel/deviceinterface.h>
#include <Hardel/private/fakewords.h>
#include <Hardel/processor.h>

#include <QtCore/QHash>

#include <cmath>

using namespace Hardel;
using namespace Hardel::Tools;
using Hardel::Backends::Fake::FakeWords;

// Only a reference is kept, so the RecordFiles must outlive this object.
RecordProcessors::RecordProcessors(const RecordFiles &files)
    : m_files(files)
{
}

QString RecordProcessors::instructionSetWords(const QStringList &flags)
{
    // The kernel's names: "pni" is SSE3, "sse4_1" the first SSE4 set (the simulated word sse4).
    static const QHash<QString, Processor::InstructionSet> kernelNames{
        {QStringLiteral("mmx"), Processor::IntelMmx},
        {QStringLiteral("sse"), Processor::IntelSse},
        {QStringLiteral("sse2"), Processor::IntelSse2},
        {QStringLiteral("pni"), Processor::IntelSse3},
        {QStringLiteral("sse4_1"), Processor::IntelSse4},
        {QStringLiteral("3dnow"), Processor::Amd3DNow},
        {QStringLiteral("altivec"), Processor::AltiVec},
    };
    int sets = 0;
    // The flags are gathered as bits, so repeated ones count once; a flag the map lacks gives
    // NoExtensions.
    for (const QString &flag : flags) {
        sets |= int(kernelNames.value(flag, Processor::NoExtensions));
    }
    const FakeWords::Table *table = FakeWords::table(DeviceInterface::Processor, QStringLiteral("instructionSets"));
    QStringList words;
    // Walking the table instead of the flags fixes the order of the words: "sse mmx" and "mmx sse"
    // give the same text.
    for (const FakeWords::Word &word : table->words) {
        if (sets & word.value) {
            words << QString::fromLatin1(word.text);
        }
    }
    return words.join(QLatin1Char(','));
}

QList<RecordedDevice> RecordProcessors::record(const QString &computerUdi) const
{
    const QString cpuinfo = QStringLiteral("/proc/cpuinfo");
    const QByteArray text = m_files.readBytes(cpuinfo, RecordFiles::tableLimit);
    // Only a null result ends here; an empty one goes on, yields no block with a number and ends
    // in the note at the bottom.
    if (text.isNull()) {
        if (!m_files.exists(cpuinfo)) {
            m_files.note(QStringLiteral("cannot read %1: no such file; no processors recorded").arg(m_files.path(cpuinfo)));
        }
        return {};
    }

    // Blocks of "key : value" lines separated by blank lines; a block with "processor" is one
    // processor, others (ARM's "Hardware" block) describe the machine.
    QList<QHash<QString, QString>> blocks{{}};
    for (const QByteArray &line : text.split('\n')) {
        const QString entry = QString::fromUtf8(line);
        if (entry.trimmed().isEmpty()) {
            // A new block is opened only after one with content, so runs of blank lines add
            // nothing.
            if (!blocks.last().isEmpty()) {
                blocks.append(QHash<QString, QString>());
            }
            continue;
        }
        // Only the first colon splits, so a value may hold more of them.
        const int colon = entry.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            const QString key = entry.left(colon).trimmed();
            // Old ARM kernels start with "Processor : ARMv7 ..." before "processor : 0".
            if (key == QLatin1String("processor") && blocks.last().contains(key)) {
                // With "Processor : ARMv7", "processor : 0" and "processor : 1" on successive
                // lines, the first two share a block, as the comparison heeds case, and the third
                // opens the next.
                blocks.append(QHash<QString, QString>());
            }
            blocks.last().insert(key, entry.mid(colon + 1).trimmed());
        }
    }

    QList<RecordedDevice> devices;
    for (const QHash<QString, QString> &block : qAsConst(blocks)) {
        bool ok = false;
        const int number = block.value(QStringLiteral("processor")).toInt(&ok);
        // A missing or non-numeric value fails the conversion, which drops machine-wide blocks and
        // an empty last one.
        if (!ok) {
            continue;
        }
        RecordedDevice device(QStringLiteral("/org/brunto/hardel/fakehw/cpu/") + QString::number(number));
        device.setText(QStringLiteral("parent"), computerUdi);
        QString name = block.value(QStringLiteral("model name"));
        if (name.isEmpty()) {
            name = block.value(QStringLiteral("cpu")); // PowerPC
        }
        device.setText(QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Processor %1").arg(number) : name);
        const QString vendor = block.value(QStringLiteral("vendor_id"));
        if (!vendor.isEmpty()) {
            device.setText(QStringLiteral("vendor"), vendor);
        }
        device.setText(QStringLiteral("interfaces"), QStringLiteral("Processor"));
        device.setNumber(QStringLiteral("number"), number);

        const QString cpufreq = QStringLiteral("/sys/devices/system/cpu/cpu%1/cpufreq").arg(number);
        qint64 maxKHz = 0;
        qint64 minKHz = 0;
        const bool hasMax = m_files.number(cpufreq + QStringLiteral("/cpuinfo_max_freq"), &maxKHz);
        const bool hasMin = m_files.number(cpufreq + QStringLiteral("/cpuinfo_min_freq"), &minKHz);
        if (hasMax) {
            // kHz to the nearest MHz: 2399999 gives 2400499 / 1000 = 2400.
            device.setNumber(QStringLiteral("maxSpeed"), (maxKHz + 500) / 1000);
        } else {
            // Without cpufreq the speed cpuinfo shows is the only one there is.
            bool speedOk = false;
            const double mhz = block.value(QStringLiteral("cpu MHz")).toDouble(&speedOk);
            if (speedOk && mhz > 0) {
                device.setNumber(QStringLiteral("maxSpeed"), qint64(std::lround(mhz)));
            }
        }
        // Written for each processor; false when either limit is unreadable or both are equal.
        device.setFlag(QStringLiteral("canChangeFrequency"), hasMax && hasMin && minKHz < maxKHz);

        QString flags = block.value(QStringLiteral("flags")); // x86
        if (flags.isEmpty()) {
            flags = block.value(QStringLiteral("Features")); // ARM
        }
        QStringList flagList = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (name.contains(QLatin1String("altivec"))) { // PowerPC: "7447A, altivec supported"
            flagList << QStringLiteral("altivec");
        }
        const QString words = instructionSetWords(flagList);
        if (!words.isEmpty()) {
            device.setText(QStringLiteral("instructionSets"), words);
        }
        devices.append(device);
    }
    if (devices.isEmpty()) {
        m_files.note(QStringLiteral("%1 lists no processor; none recorded").arg(m_files.path(cpuinfo)));
    }
    return devices;
}
