#ifndef HARDEL_BENCH_MACHINEGENERATOR_H
#define HARDEL_BENCH_MACHINEGENERATOR_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace Hardel
{
namespace Bench
{
/// What one generated machine holds, by kind of device.
struct MachineStats {
    int devices = 0;
    int computers = 0;
    int processors = 0;
    int batteries = 0;
    int opticalDrives = 0;
    int opticalDiscs = 0;
    int drives = 0;
    int partitionTables = 0;
    int volumes = 0;
    int mountedVolumes = 0;
};

/**
 * Writes machine description files of an exact number of devices: servers with processors,
 * UPS batteries, some optical drives and many disks, each disk with a partition table and
 * several volumes, a third of them mounted. The same seed and count give the same bytes on
 * every platform (the random numbers come from our own generator, not the standard library's
 * distributions).
 */
class MachineGenerator
{
public:
    explicit MachineGenerator(quint64 seed);

    QByteArray generate(int deviceCount, MachineStats *stats = nullptr);

    /// Writes generate(deviceCount) to @p path; false when the file cannot be written.
    bool writeFile(const QString &path, int deviceCount, MachineStats *stats = nullptr);

    static constexpr quint64 defaultSeed = 0x48617264656cULL;

private:
    quint64 next();
    int between(int low, int high); // inclusive
    bool chance(int percent);

    quint64 m_state;
};
}
}

#endif
