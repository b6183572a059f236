// The live Linux backend's costs, each measured beside its baseline in turns within one benchmark
// (counters: cost and baseline in microseconds per operation, their ratio). Runs itself under
// umockdev's preload for the testbed benchmarks:
//
//   build/bench/hardel_linux_bench
//
// linux/lookup         Device::storageAccessFromPath over the running machine's mount points,
//                      against QStorageInfo(path) for the same paths (limit: ratio 0.2)
// linux/enumerate/N    the first Device::allDevices() of a thread over a testbed of N block devices,
//                      against a bare libudev enumeration reading the same properties (limit: 2)
// linux/mountchange/M  one mount change with M mounts in the table and 10,000 devices: linear in M

#include <Hardel/device.h>
#include <Hardel/private/linuxmanager.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <benchmark/benchmark.h>
#include <libudev.h>
#include <umockdev.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

using namespace Hardel;

namespace
{
using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Takes totals over all iterations, so call it after the loop. A cost of 6000 us over 10
// iterations of 20 operations is reported as 30 us. The ratio needs no such division, since both
// totals would be divided by the same numbers; a zero baseline gives a ratio of 0.
void report(benchmark::State &state, double cost, double baseline, int operations)
{
    state.counters["cost_us"] = cost / state.iterations() / operations;
    state.counters["baseline_us"] = baseline / state.iterations() / operations;
    state.counters["ratio"] = baseline > 0 ? cost / baseline : 0;
}

// One testbed for the process, grown to the largest size asked for. Disks sd0..: 8 partitions each.
class Testbed
{
public:
    // Made on first use and shared by the benchmarks, so blocks added for one are still there for
    // the next.
    static Testbed &instance()
    {
        static Testbed testbed;
        return testbed;
    }
    // m_blocks is both the number of blocks added so far and the next index. A call for 10000
    // after one for 1000 adds 9000; a call for fewer than exist adds nothing.
    void grow(int blocks)
    {
        QByteArray description;
        for (; m_blocks < blocks; ++m_blocks) {
            // Each run of nine indexes is a disk (part 0) and its partitions 1 to 8: index 20 is
            // partition 2 of disk 2, named vd2xp2. The disk comes before its partitions even
            // across calls: growing to 1000 ends with disk 111 itself, and the next call goes on
            // with its first partition.
            const int disk = m_blocks / 9;
            const int part = m_blocks % 9;
            const QByteArray diskName = "vd" + QByteArray::number(disk) + "x";
            const QByteArray name = part == 0 ? diskName : diskName + "p" + QByteArray::number(part);
            QByteArray path = "/devices/virtual/bench/disk" + QByteArray::number(disk) + "/block/" + diskName;
            if (part) {
                path += "/" + name;
            }
            // Linux minor numbers have 20 bits, so index 1048576 moves on to 241:0. mountInfo()
            // uses the same formula and must stay in step with it.
            const QByteArray minor = QByteArray::number(m_blocks % 1048576);
            const QByteArray major = QByteArray::number(240 + m_blocks / 1048576);
            // The doubled backslash puts a literal \x20 in the label, udev's encoding of a space.
            // The empty line at the end separates this record from the next.
            description += "P: " + path + "\nE: SUBSYSTEM=block\nE: DEVNAME=/dev/" + name + "\nE: DEVTYPE=" + (part ? "partition" : "disk")
                + "\nE: MAJOR=" + major + "\nE: MINOR=" + minor + "\nE: ID_FS_USAGE=filesystem\nE: ID_FS_TYPE=ext4\nE: ID_FS_UUID=0000-"
                + QByteArray::number(m_blocks) + "\nE: ID_FS_LABEL_ENC=volume\\x20" + QByteArray::number(m_blocks) + "\nA: size=2048\n"
                + (part ? "A: partition=" + QByteArray::number(part) + "\n" : QByteArray("A: removable=0\n")) + "\n";
        }
        if (!description.isEmpty()) {
            GError *error = nullptr;
            if (!umockdev_testbed_add_from_string(m_testbed, description.constData(), &error)) {
                std::fprintf(stderr, "hardel_linux_bench: umockdev: %s\n", error->message);
                std::exit(1);
            }
        }
    }
    // Rewrites the same file on each call and returns its path, so a reader given the path once
    // sees later tables there. Line i carries the device number of block i in grow(); it is this
    // number, not the /dev/v name, that matches the testbed.
    QString mountInfo(int mounts, bool changed) const
    {
        QByteArray text;
        for (int i = 0; i < mounts; ++i) {
            if (changed && i == mounts / 2) {
                continue; // one volume unmounted
            }
            text += QByteArray::number(100 + i) + " 1 " + QByteArray::number(240 + i / 1048576) + ":" + QByteArray::number(i % 1048576)
                + " / /mnt/v" + QByteArray::number(i) + " rw,relatime shared:1 - ext4 /dev/v" + QByteArray::number(i) + " rw\n";
        }
        const QString path = m_files.filePath(QStringLiteral("mountinfo"));
        // QSaveFile writes to a temporary file and renames it on commit, so the table is replaced
        // as a whole.
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.commit();
        return path;
    }

private:
    Testbed()
        : m_testbed(umockdev_testbed_new())
    {
    }
    UMockdevTestbed *m_testbed;
    QTemporaryDir m_files;
    int m_blocks = 0;
};

// The first listing of a thread: its registry and live manager are made for it.
void enumerate(benchmark::State &state)
{
    const int blocks = int(state.range(0));
    Testbed::instance().grow(blocks);
    double cost = 0;
    double baseline = 0;
    for (auto _ : state) {
        int listed = 0;
        auto start = Clock::now();
        // A thread that had listed before would already have its registry, hence a new one per
        // iteration. Its start and end are part of the cost. The lambda may write to the local
        // variable because wait() returns before it is read.
        QThread *thread = QThread::create([&listed] { listed = Device::allDevices().size(); });
        thread->start();
        thread->wait();
        delete thread;
        cost += microseconds(Clock::now() - start);

        start = Clock::now();
        udev *context = udev_new();
        udev_enumerate *enumeration = udev_enumerate_new(context);
        udev_enumerate_add_match_subsystem(enumeration, "block");
        udev_enumerate_scan_devices(enumeration);
        // Summing the lengths makes the loop touch each value, and DoNotOptimize below keeps the
        // sum from being dropped.
        size_t read = 0;
        for (udev_list_entry *entry = udev_enumerate_get_list_entry(enumeration); entry; entry = udev_list_entry_get_next(entry)) {
            udev_device *device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device) {
                // A device can be gone between the scan and this call.
                continue;
            }
            for (udev_list_entry *property = udev_device_get_properties_list_entry(device); property;
                 property = udev_list_entry_get_next(property)) {
                read += std::strlen(udev_list_entry_get_value(property));
            }
            const char *size = udev_device_get_sysattr_value(device, "size");
            read += size ? std::strlen(size) : 0;
            read += udev_device_get_sysattr_value(device, "removable") ? 1 : 0;
            udev_device_unref(device);
        }
        // The list entries belong to the enumeration, so it is released only after the loop.
        udev_enumerate_unref(enumeration);
        udev_unref(context);
        baseline += microseconds(Clock::now() - start);
        benchmark::DoNotOptimize(read);
        // A listing that misses devices would look fast, so it ends the benchmark with an error
        // and no report. More than asked for is fine, as the testbed may have grown further.
        if (listed < blocks) {
            state.SkipWithError("the live backend listed fewer devices than the testbed has");
            return;
        }
    }
    report(state, cost, baseline, 1);
}

void mountChange(benchmark::State &state)
{
    const int mounts = int(state.range(0));
    // The device count is fixed, so only the number of mounts differs between runs.
    Testbed::instance().grow(10000);
    Backends::Linux::LinuxManager manager(nullptr, Testbed::instance().mountInfo(mounts, false));
    bool changed = false;
    double cost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The manager starts with the full table, so the first iteration removes the middle mount,
        // the second brings it back, and so on. Each reload thus finds exactly one difference.
        changed = !changed;
        Testbed::instance().mountInfo(mounts, changed);
        state.ResumeTiming();
        const auto start = Clock::now();
        manager.reloadMountTable();
        cost += microseconds(Clock::now() - start);
    }
    state.counters["cost_us"] = cost / state.iterations();
    // 500 us for 1000 mounts is 500 ns per mount; with linear cost this figure stays about the
    // same as the table grows.
    state.counters["per_mount_ns"] = cost * 1000 / state.iterations() / mounts;
}

QStringList machineMountPoints()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    QStringList paths;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // The fifth field is the mount point. The size check drops the empty piece after the
            // last newline, and paths with a backslash are skipped because the kernel writes a
            // space as \040, which is not decoded here.
            if (fields.size() > 4 && fields.at(4).startsWith("/") && !fields.at(4).contains('\\')) {
                paths << QString::fromUtf8(fields.at(4));
            }
        }
    }
    return paths;
}

void lookup(benchmark::State &state)
{
    const QStringList paths = machineMountPoints();
    // Without paths report() would divide by zero operations.
    if (paths.isEmpty()) {
        state.SkipWithError("no mount points");
        return;
    }
    Device::allDevices(); // the registry of this thread is made outside the measurement
    double cost = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const QString &path : paths) {
            benchmark::DoNotOptimize(Device::storageAccessFromPath(path).udi());
        }
        cost += microseconds(Clock::now() - start);
        start = Clock::now();
        for (const QString &path : paths) {
            benchmark::DoNotOptimize(QStorageInfo(path).rootPath());
        }
        baseline += microseconds(Clock::now() - start);
    }
    report(state, cost, baseline, paths.size());
    state.counters["paths"] = paths.size();
}
}

// Benchmarks run in order of registration by default, so this one runs before another creates the
// testbed, whose mock /sys then stands in for the machine's.
BENCHMARK(lookup)->Name("linux/lookup")->Unit(benchmark::kMicrosecond);
// The smaller size has to come first: the testbed never shrinks, so after 10000 the run for 1000
// would list 10000 as well.
BENCHMARK(enumerate)->Name("linux/enumerate")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(mountChange)->Name("linux/mountchange")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The testbed is seen only through umockdev's preload library: start again under it.
    if (!qgetenv("LD_PRELOAD").contains("libumockdev-preload")) {
        // Libraries already preloaded are kept, after a colon.
        const QByteArray preload = "libumockdev-preload.so.0" + (qEnvironmentVariableIsEmpty("LD_PRELOAD") ? QByteArray() : ":" + qgetenv("LD_PRELOAD"));
        qputenv("LD_PRELOAD", preload);
        // On success execv() does not return: the same program starts over with the same
        // arguments, finds the library in LD_PRELOAD and goes past this block.
        execv("/proc/self/exe", argv);
        std::perror("hardel_linux_bench: cannot start again under umockdev");
        return 1;
    }
    // Set before the benchmarks start, so the threads they make all see the same value.
    qputenv("HARDEL_BACKEND", "linux");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
