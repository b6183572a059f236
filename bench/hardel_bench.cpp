// Costs that grow with the machine, each measured beside a baseline in the same run.
// bench/run builds this in release mode, runs it and turns the results into bench/results.md.

#include "machinegenerator.h"
#include "machinethread.h"
#include "querycorpus.h"

#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/predicate.h>
#include <Hardel/private/fakemachinefile.h>
#include <Hardel/private/fakemanager.h>

#if HARDEL_BENCH_QUERY_SETS
#include "devicesquery_p.h"
#endif

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

using namespace Hardel;
using namespace Hardel::Bench;

namespace
{
const QString fakePrefix = QStringLiteral("/org/brunto/hardel/fakehw");

// The library's debug lines (one per loaded file) would flood the output; anything else is real.
int unexpectedMessages = 0;
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg) {
        return;
    }
    ++unexpectedMessages;
    std::fprintf(stderr, "hardel_bench: message: %s\n", qPrintable(message));
}

// Generated machine files, one per size, written on first use.
class Machines
{
public:
    QString file(int devices)
    {
        auto it = m_files.find(devices);
        if (it == m_files.end()) {
            const QString path = m_dir.filePath(QStringLiteral("machine-%1.xml").arg(devices));
            MachineStats stats;
            if (!MachineGenerator(MachineGenerator::defaultSeed).writeFile(path, devices, &stats)) {
                std::fprintf(stderr, "hardel_bench: cannot write %s\n", qPrintable(path));
                std::exit(2);
            }
            m_stats.insert(devices, stats);
            it = m_files.insert(devices, path);
        }
        return it.value();
    }

    MachineStats stats(int devices)
    {
        file(devices);
        return m_stats.value(devices);
    }

private:
    QTemporaryDir m_dir;
    QHash<int, QString> m_files;
    QHash<int, MachineStats> m_stats;
};

Machines &machines()
{
    static Machines instance;
    return instance;
}

// One machine thread at a time: a benchmark keeps its registry across the runs Google Benchmark
// makes of it, and the next benchmark starts from a fresh one.
std::unique_ptr<MachineThread> currentMachine;
std::string currentKey;

MachineThread &machineFor(const std::string &key, int devices, bool settleHeap = true)
{
    const std::string fullKey = key + '/' + std::to_string(devices);
    if (!currentMachine || currentKey != fullKey) {
        currentMachine.reset();
        currentMachine.reset(new MachineThread(machines().file(devices), settleHeap));
        currentKey = fullKey;
    }
    return *currentMachine;
}

void releaseMachine()
{
    currentMachine.reset();
    currentKey.clear();
}

void failUnless(benchmark::State &state, bool ok, const char *what)
{
    if (!ok) {
        state.SkipWithError(what);
    }
}

qint64 residentBytes(bool trimmed)
{
#ifdef __GLIBC__
    if (trimmed) {
        malloc_trim(0); // freed heap goes back first: count what is held, not what was once used
    }
#else
    Q_UNUSED(trimmed)
#endif
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

qint64 heapInUse()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

// Pushes the machine out of the processor's caches, as the rest of an application would
// between two of its listings.
void evictCaches()
{
    static std::vector<char> buffer(size_t(64) << 20);
    for (size_t i = 0; i < buffer.size(); i += 64) {
        buffer[i] = char(buffer[i] + 1);
    }
    benchmark::ClobberMemory();
}

const std::vector<int64_t> machineSizes = {1000, 10000, 100000};

// ---------------------------------------------------------------------------------------------
// A cost and its baseline, in turns

using Clock = std::chrono::steady_clock;

double nanoseconds(Clock::time_point from, Clock::time_point to)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count());
}

// Runs @p cost and @p baseline alternately, each iteration both, in changing order, so that what
// else the machine is doing slows both alike. Each returns the nanoseconds of its own measured
// part. The counters give both per iteration and their ratio over the run.
template<class Cost, class Baseline>
void runPaired(benchmark::State &state, Cost cost, Baseline baseline)
{
    double costTotal = 0;
    double baselineTotal = 0;
    bool costFirst = true;
    for (auto _ : state) {
        double c = 0;
        double b = 0;
        if (costFirst) {
            c = cost();
            b = baseline();
        } else {
            b = baseline();
            c = cost();
        }
        costFirst = !costFirst;
        costTotal += c;
        baselineTotal += b;
        state.SetIterationTime((c + b) / 1e9);
    }
    const double iterations = double(state.iterations());
    state.counters["measured_ns"] = costTotal / iterations;
    state.counters["baseline_ns"] = baselineTotal / iterations;
    state.counters["ratio"] = baselineTotal > 0 ? costTotal / baselineTotal : 0;
}

// ---------------------------------------------------------------------------------------------
// Loading a machine file

// Each load starts from a settled heap, as at the start of an application, which loads its
// machine once: otherwise what the previous load freed would be sorted out on this one's time,
// by whichever side first asks the allocator for a large block.
void settleHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

double timedDomParse(benchmark::State &state, const QString &path)
{
    settleHeap();
    const Clock::time_point start = Clock::now();
    bool ok = false;
    {
        QFile file(path);
        QDomDocument document;
        ok = file.open(QIODevice::ReadOnly) && document.setContent(&file, false);
        benchmark::DoNotOptimize(ok);
    }
    const Clock::time_point end = Clock::now();
    failUnless(state, ok, "machine file does not parse");
    return nanoseconds(start, end);
}

void loadFakeManager(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const QString path = machines().file(devices);
    runPaired(
        state,
        [&] {
            settleHeap();
            const Clock::time_point start = Clock::now();
            auto *manager = new Backends::Fake::FakeManager(nullptr, path);
            const Clock::time_point end = Clock::now();
            failUnless(state, manager->allUdis().size() == devices, "wrong number of devices loaded");
            delete manager;
            return nanoseconds(start, end);
        },
        [&] { return timedDomParse(state, path); });
    state.counters["devices"] = devices;
}

// ---------------------------------------------------------------------------------------------
// Device::allDevices()

// What one listing at least has to do: a record and a backend object per device, both made and
// destroyed, and the record entered into a hash under its UDI. It runs in the listing's machine
// thread, in turns with it: the same heap, the same allocator arena.
double timedObjectBaseline(const QStringList &udis)
{
    const Clock::time_point start = Clock::now();
    {
        QHash<QString, QObject *> registry;
        std::vector<QObject *> objects;
        objects.reserve(size_t(udis.size()) * 2);
        for (const QString &udi : udis) {
            auto *record = new QObject;
            objects.push_back(record);
            objects.push_back(new QObject);
            registry.insert(udi, record);
        }
        benchmark::DoNotOptimize(registry.size());
        for (QObject *object : objects) {
            delete object;
        }
    }
    return nanoseconds(start, Clock::now());
}

void allDevices(benchmark::State &state, bool holdFirstList)
{
    const int devices = int(state.range(0));
    MachineThread &machine = machineFor(holdFirstList ? "allDevicesRepeat" : "allDevicesFirst", devices);
    machine.run([&] {
        const QStringList udis = machine.manager()->allUdis();
        const QList<Device> held = holdFirstList ? Device::allDevices() : QList<Device>();
        failUnless(state, Device::allDevices().size() == devices, "wrong number of devices listed");
        runPaired(
            state,
            [&] {
                // Without a held list, every record and backend object is made, and dropped
                // again with the list.
                const Clock::time_point start = Clock::now();
                {
                    const QList<Device> list = Device::allDevices();
                    benchmark::DoNotOptimize(list.size());
                }
                return nanoseconds(start, Clock::now());
            },
            [&] { return timedObjectBaseline(udis); });
    });
    state.counters["devices"] = devices;
}

void allDevicesFirst(benchmark::State &state)
{
    allDevices(state, false);
}

void allDevicesRepeat(benchmark::State &state)
{
    allDevices(state, true);
}

// ---------------------------------------------------------------------------------------------
// Queries

void listQuery(benchmark::State &state, const char *key, const QString &query)
{
    const int devices = int(state.range(0));
    MachineThread &machine = machineFor(key, devices);
    int matches = 0;
    machine.run([&] {
        // The first listing makes the records and interfaces that later ones find cached.
        matches = Device::listFromQuery(query).size();
        failUnless(state, matches > 0, "the query matches nothing");
        for (auto _ : state) {
            const QList<Device> list = Device::listFromQuery(query);
            benchmark::DoNotOptimize(list.size());
        }
    });
    state.counters["devices"] = devices;
    state.counters["matches"] = matches;
}

void queryVolumeProperty(benchmark::State &state)
{
    listQuery(state, "queryVolumeProperty", QStringLiteral("StorageVolume.fsType == 'ext4'"));
}

void queryVolumePropertyEvicted(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const QString query = QStringLiteral("StorageVolume.fsType == 'ext4'");
    MachineThread &machine = machineFor("queryVolumePropertyEvicted", devices);
    machine.run([&] {
        failUnless(state, !Device::listFromQuery(query).isEmpty(), "the query matches nothing");
        for (auto _ : state) {
            state.PauseTiming();
            evictCaches();
            state.ResumeTiming();
            const QList<Device> list = Device::listFromQuery(query);
            benchmark::DoNotOptimize(list.size());
        }
    });
    state.counters["devices"] = devices;
}

void queryDrivesInUse(benchmark::State &state)
{
    listQuery(state, "queryDrivesInUse", QStringLiteral("StorageDrive.inUse == true"));
}

// The first listing on a fresh registry: records and interfaces are made as the query runs. The
// heap is settled after loading, so that the parse's leftovers stay the load's cost.
void queryDrivesInUseCold(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const QString query = QStringLiteral("StorageDrive.inUse == true");
    for (auto _ : state) {
        state.PauseTiming();
        releaseMachine();
        MachineThread &machine = machineFor("queryDrivesInUseCold", devices);
        machine.run([&] {
            state.ResumeTiming();
            const QList<Device> list = Device::listFromQuery(query);
            benchmark::DoNotOptimize(list.size());
            state.PauseTiming();
        });
        releaseMachine();
        state.ResumeTiming();
    }
    state.counters["devices"] = devices;
}

// ---------------------------------------------------------------------------------------------
// Predicate text against JSON of the same trees

struct Corpus {
    QStringList texts;
    QList<QByteArray> json;
    qint64 textBytes = 0;
    qint64 jsonBytes = 0;
};

const Corpus &corpus()
{
    static const Corpus c = [] {
        Corpus result;
        result.texts = queryCorpus();
        for (const QString &text : qAsConst(result.texts)) {
            const Predicate predicate = Predicate::fromString(text);
            if (!predicate.isValid()) {
                std::fprintf(stderr, "hardel_bench: corpus query does not parse: %s\n", qPrintable(text));
                std::exit(2);
            }
            result.json.append(predicateJson(predicate));
            result.textBytes += text.size();
            result.jsonBytes += result.json.constLast().size();
        }
        return result;
    }();
    return c;
}

void parsePredicates(benchmark::State &state)
{
    const Corpus &c = corpus();
    runPaired(
        state,
        [&] {
            const Clock::time_point start = Clock::now();
            for (const QString &text : c.texts) {
                const Predicate predicate = Predicate::fromString(text);
                benchmark::DoNotOptimize(predicate.isValid());
            }
            return nanoseconds(start, Clock::now());
        },
        [&] {
            const Clock::time_point start = Clock::now();
            for (const QByteArray &json : c.json) {
                const QJsonDocument document = QJsonDocument::fromJson(json);
                benchmark::DoNotOptimize(document.isObject());
            }
            return nanoseconds(start, Clock::now());
        });
    state.counters["queries"] = c.texts.size();
    state.counters["text_bytes"] = double(c.textBytes);
    state.counters["json_bytes"] = double(c.jsonBytes);
}

// ---------------------------------------------------------------------------------------------
// Hot-plug with result sets listening

#if HARDEL_BENCH_QUERY_SETS
using ResultSet = QSharedPointer<DevicesQueryPrivate>;
ResultSet makeResultSet(const QString &query)
{
    return DevicesQueryPrivate::sharedSetFor(query);
}
constexpr bool pluginSets = true;
#else
// What a QML result set does on hot-plug: re-check the predicate for an added device, drop a
// removed one.
class QuerySet : public QObject
{
public:
    explicit QuerySet(const QString &query)
        : m_predicate(Predicate::fromString(query))
    {
        for (const Device &device : Device::listFromQuery(m_predicate)) {
            m_udis.append(device.udi());
        }
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
            if (!m_udis.contains(udi) && m_predicate.matches(Device(udi))) {
                m_udis.append(udi);
            }
        });
        connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, this,
                [this](const QString &udi) { m_udis.removeAll(udi); });
    }

private:
    const Predicate m_predicate;
    QStringList m_udis;
};
using ResultSet = QSharedPointer<QuerySet>;
ResultSet makeResultSet(const QString &query)
{
    return ResultSet(new QuerySet(query));
}
constexpr bool pluginSets = false;
#endif

// Distinct queries of the kinds a desktop shell and its applets keep open.
QString setQuery(int index, const MachineStats &stats)
{
    const int host = index % qMax(1, stats.computers);
    const int slot = index / qMax(1, stats.computers);
    const QString h = QString::number(host).rightJustified(5, QLatin1Char('0'));
    switch (index % 5) {
    case 0:
    case 1:
        return QStringLiteral("StorageVolume.label == 'data-%1-%2-%3'")
            .arg(h, QString::number(slot % 16).rightJustified(4, QLatin1Char('0')), QString::number(1 + index % 2));
    case 2:
        return QStringLiteral("[IS StorageAccess AND StorageAccess.filePath == '/srv/%1/%2/1']")
            .arg(h, QString::number(slot).rightJustified(4, QLatin1Char('0')));
    case 3:
        return QStringLiteral("[IS Processor AND Processor.number == %1]").arg(index);
    default:
        return QStringLiteral("[StorageDrive.removable == true OR Block.minor == %1]").arg(index);
    }
}

struct HotPlugFixture {
    std::vector<ResultSet> sets;
};

void hotPlugCycle(benchmark::State &state)
{
    const int devices = 10000;
    const int setCount = int(state.range(0));
    MachineThread &machine = machineFor("hotPlug/" + std::to_string(setCount), devices);
    const MachineStats stats = machines().stats(devices);
    const QString udi = fakePrefix + QStringLiteral("/host00000/disk0000/part01");
    machine.run([&] {
        if (!machine.fixture) {
            auto fixture = std::make_shared<HotPlugFixture>();
            for (int i = 0; i < setCount; ++i) {
                fixture->sets.push_back(makeResultSet(setQuery(i, stats)));
            }
            machine.fixture = fixture;
        }
        Backends::Fake::FakeManager *manager = machine.manager();
        failUnless(state, manager && manager->loadedDevice(udi), "the cycled device is missing");
        for (auto _ : state) {
            manager->unplug(udi);
            manager->plug(udi);
            // What the event loop would do next: records that hot-plug let go are deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
    state.counters["sets"] = setCount;
    state.counters["devices"] = devices;
    state.counters["plugin_sets"] = pluginSets ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Memory

void memoryPerDevice(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const QString path = machines().file(devices);
    releaseMachine();
    double rss = 0;
    double trimmed = 0;
    double heap = 0;
    double listed = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes(true);
        const qint64 heapBefore = heapInUse();
        auto *manager = new Backends::Fake::FakeManager(nullptr, path);
        rss = double(residentBytes(false) - before) / devices;
        heap = double(heapInUse() - heapBefore) / devices;
        trimmed = double(residentBytes(true) - before) / devices;
        failUnless(state, manager->allUdis().size() == devices, "wrong number of devices loaded");
        delete manager;

        // Through the registry, with a handle (record and backend copy) for every device.
        const qint64 beforeListing = residentBytes(true);
        MachineThread machine(path);
        machine.run([&] {
            const QList<Device> held = Device::allDevices();
            listed = double(residentBytes(true) - beforeListing) / devices;
        });
    }
    state.counters["devices"] = devices;
    state.counters["rss_per_device"] = rss;
    state.counters["rss_per_device_trimmed"] = trimmed;
    state.counters["heap_per_device"] = heap;
    state.counters["rss_per_device_listed"] = listed;
}

namespace
{
double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}
}

void registerBenchmarks()
{
    using benchmark::RegisterBenchmark;
    // The fastest repetition too: other processes only ever add time. A pair of a cost and its
    // baseline is timed by hand, both sides in turns.
    const auto timing = [](benchmark::internal::Benchmark *b, bool byHand) {
        b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
        return byHand ? b->UseManualTime() : b->UseRealTime();
    };
    const auto common = [&timing](benchmark::internal::Benchmark *b) { return timing(b, false); };
    const auto sizes = [](benchmark::internal::Benchmark *b) {
        for (const int64_t n : machineSizes) {
            b->Arg(n);
        }
        return b;
    };
    const auto sized = [&](benchmark::internal::Benchmark *b) { return timing(sizes(b), false); };
    const auto paired = [&](benchmark::internal::Benchmark *b) { return timing(sizes(b), true); };

    RegisterBenchmark("memory/per_device", memoryPerDevice)->Arg(100000)->Iterations(1)->Repetitions(1);

    paired(RegisterBenchmark("load/FakeManager_vs_QDomDocument", loadFakeManager));

    paired(RegisterBenchmark("allDevices/first_vs_2N_QObjects_N_inserts", allDevicesFirst));
    paired(RegisterBenchmark("allDevices/repeat_held_vs_2N_QObjects_N_inserts", allDevicesRepeat));

    sized(RegisterBenchmark("query/volume_property", queryVolumeProperty));
    // Fixed counts: each iteration also spends untimed milliseconds evicting the caches.
    const std::pair<int64_t, int64_t> evictedRuns[] = {{1000, 400}, {10000, 60}, {100000, 20}};
    for (const auto &run : evictedRuns) {
        common(RegisterBenchmark("query/volume_property_evicted", queryVolumePropertyEvicted)
                   ->Arg(run.first)
                   ->Iterations(run.second));
    }
    sized(RegisterBenchmark("query/drives_in_use", queryDrivesInUse));
    sized(RegisterBenchmark("query/drives_in_use_cold", queryDrivesInUseCold))->Iterations(3)->Repetitions(1);

    timing(RegisterBenchmark("parse/Predicate_fromString_vs_QJsonDocument", parsePredicates), true);

    common(RegisterBenchmark("hotplug/cycle", hotPlugCycle)->Arg(0)->Arg(10)->Arg(100)->Arg(1000));
}
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerBenchmarks();
    benchmark::AddCustomContext("machine_seed", std::to_string(MachineGenerator::defaultSeed));
    benchmark::AddCustomContext("hardel_build_type", HARDEL_BENCH_BUILD_TYPE);
    benchmark::AddCustomContext("qt_version", qVersion());
    benchmark::AddCustomContext("query_sets",
                                pluginSets ? "DevicesQueryPrivate" : "DeviceNotifier + Predicate::matches");
    benchmark::RunSpecifiedBenchmarks();
    releaseMachine();
    benchmark::Shutdown();

    if (unexpectedMessages > 0) {
        std::fprintf(stderr, "hardel_bench: %d unexpected messages\n", unexpectedMessages);
        return 1;
    }
    return 0;
}
