// Writes a generated machine description file: hardel_machinegen [--seed S] N [FILE]
#include "machinegenerator.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <cstdio>

// Turns the command line into one MachineGenerator::generate() call and writes the returned bytes
// to a file or to standard output. The whole document is built in memory before the output is
// opened, and the counts asked for with --stats are printed only after a complete write. Bad
// arguments end the process with code 1, a failed open or write with code 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hardel_machinegen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a simulated machine of N devices for HARDEL_FAKEHW."));
    parser.addHelpOption();
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the generator."),
                                        QStringLiteral("seed"),
                                        QString::number(Hardel::Bench::MachineGenerator::defaultSeed));
    const QCommandLineOption statsOption(QStringLiteral("stats"),
                                         QStringLiteral("Print the counts by kind to stderr."));
    parser.addOption(seedOption);
    parser.addOption(statsOption);
    parser.addPositionalArgument(QStringLiteral("count"), QStringLiteral("Number of devices."));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Output file (default: standard output)."));
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    bool countOk = false;
    bool seedOk = false;
    const int count = args.value(0).toInt(&countOk);
    // Base 0 takes the notation from the prefix: 16 and 0x10 are the same seed, while 010 is octal
    // and means 8.
    const quint64 seed = parser.value(seedOption).toULongLong(&seedOk, 0);
    if (args.isEmpty() || args.size() > 2 || !countOk || count < 0 || !seedOk) {
        // showHelp() ends the process, so a bad count or seed never reaches the generator. A count
        // of 0 is accepted.
        parser.showHelp(1);
    }

    Hardel::Bench::MachineStats stats;
    const QByteArray xml = Hardel::Bench::MachineGenerator(seed).generate(count, &stats);

    QFile out;
    bool opened = false;
    if (args.size() == 2) {
        out.setFileName(args.at(1));
        opened = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
        opened = out.open(stdout, QIODevice::WriteOnly);
    }
    // A short write counts as a failure too, for example on a full disk. The message shows "-" for
    // standard output.
    if (!opened || out.write(xml) != xml.size()) {
        std::fprintf(stderr, "hardel_machinegen: cannot write %s\n", qPrintable(args.value(1, QStringLiteral("-"))));
        return 2;
    }
    out.close();

    // The counts go to stderr so that they don't mix with a document written to standard output.
    if (parser.isSet(statsOption)) {
        std::fprintf(stderr,
                     "devices %d: computers %d, processors %d, batteries %d, optical drives %d, discs %d, "
                     "drives %d, partition tables %d, volumes %d (%d mounted)\n",
                     stats.devices, stats.computers, stats.processors, stats.batteries, stats.opticalDrives,
                     stats.opticalDiscs, stats.drives, stats.partitionTables, stats.volumes, stats.mountedVolumes);
    }
    return 0;
}
