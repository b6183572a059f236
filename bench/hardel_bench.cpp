// Costs that grow with the machine, each measured beside a baseline in the same run.
// bench/run builds this in release mode, runs it and turns the results into results.md (in the
// build directory; bench/results.md with --update).

#include "machinegenerator.h"
#include "machinethread.h"
#include "querycorpus.h"

#include <Hardel/device.h>
#include <Hardel/devicenotifier.h>
#include <Hardel/predicate.h>
#include <Hardel/private/fakemachinefile.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/private/storageaccessindex_p.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QXmlStreamReader>

#ifdef HARDEL_BENCH_QML_DIR
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fcntl.h>
#ifdef __linux__
#include <sched.h>
#endif
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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

    /// A machine of @p mounts mounted file systems at <dir>/mnt/NNNNN, each directory made, for
    /// the path look-up. @p probes receives a file below each of 16 mount points spread over
    /// them, made as well: the same number at every size, so that the file system's own caches
    /// see the same work.
    QString mountsFile(int mounts, QStringList *probes)
    {
        const QString path = m_dir.filePath(QStringLiteral("mounts-%1.xml").arg(mounts));
        const QString root = m_dir.filePath(QStringLiteral("mnt"));
        QByteArray xml = "<machine>\n";
        for (int i = 0; i < mounts; ++i) {
            const QString name = QString::number(i).rightJustified(5, QLatin1Char('0'));
            const QString mountPoint = root + QLatin1Char('/') + name;
            if (i % qMax(1, mounts / 16) == 0 && probes->size() < 16) {
                const QString probe = mountPoint + QStringLiteral("/data/file");
                QDir().mkpath(mountPoint + QStringLiteral("/data"));
                probes->append(probe);
                QFile(probe).open(QIODevice::WriteOnly);
            } else {
                QDir().mkpath(mountPoint);
            }
            xml += "<device udi=\"" + fakePrefix.toUtf8() + "/mnt" + name.toUtf8() + "\">"
                   "<property key=\"interfaces\">Block,StorageVolume,StorageAccess</property>"
                   "<property key=\"usage\">filesystem</property>"
                   "<property key=\"isMounted\">true</property>"
                   "<property key=\"mountPoint\">" + mountPoint.toUtf8() + "</property></device>\n";
        }
        xml += "</machine>\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
            std::fprintf(stderr, "hardel_bench: cannot write %s\n", qPrintable(path));
            std::exit(2);
        }
        return path;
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
// Loading and memory also at a million devices: about 4 GB while it is loaded.
const std::vector<int64_t> loadSizes = {1000, 10000, 100000, 1000000};

// The UTF-8 bytes of the property keys and values of a machine file, per device: the text a
// loaded device holds, whatever the form the loader keeps it in.
double propertyTextPerDevice(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    QXmlStreamReader reader(&file);
    qint64 bytes = 0;
    qint64 devices = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (reader.name() == QLatin1String("device")) {
            ++devices;
        } else if (reader.name() == QLatin1String("property")) {
            bytes += reader.attributes().value(QLatin1String("key")).toUtf8().size();
            bytes += reader.readElementText().toUtf8().size();
        }
    }
    return devices > 0 ? double(bytes) / double(devices) : 0;
}

// ---------------------------------------------------------------------------------------------
// A cost and its baseline, in turns

using Clock = std::chrono::steady_clock;

double nanoseconds(Clock::time_point from, Clock::time_point to)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count());
}

// Runs @p cost and @p baseline alternately, each iteration both, in changing order, so that what
// else the machine is doing slows both alike. Each returns the nanoseconds of its own measured
// part, which covers @p costUnits and @p baselineUnits units of work. The counters give both
// per unit and their ratio over the run.
template<class Cost, class Baseline>
void runPaired(benchmark::State &state, Cost cost, Baseline baseline, int costUnits = 1, int baselineUnits = 1)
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
    const double measured = costTotal / iterations / costUnits;
    const double base = baselineTotal / iterations / baselineUnits;
    state.counters["measured_ns"] = measured;
    state.counters["baseline_ns"] = base;
    state.counters["ratio"] = base > 0 ? measured / base : 0;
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

// The processor time of the whole process (every thread), in nanoseconds.
double processorTime()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// What reading a machine file at least costs: every token of its bytes, nothing kept. The reader
// and the file are made inside the timing and destroyed after it, as the listing's registry is.
// @p processor receives the processor time it took.
double timedTokenise(benchmark::State &state, const QString &path, double *processor)
{
    settleHeap();
    std::unique_ptr<QFile> file;
    std::unique_ptr<QXmlStreamReader> reader;
    const double processorStart = processorTime();
    const Clock::time_point start = Clock::now();
    file.reset(new QFile(path));
    bool ok = file->open(QIODevice::ReadOnly);
    if (ok) {
        reader.reset(new QXmlStreamReader(file.get()));
        while (!reader->atEnd()) {
            reader->readNext();
        }
        ok = !reader->hasError();
    }
    const Clock::time_point end = Clock::now();
    *processor += processorTime() - processorStart;
    failUnless(state, ok, "machine file does not tokenise");
    return nanoseconds(start, end);
}

// The true first Device::allDevices() of an application: in a thread that has no registry yet,
// so that the call makes it and loads the file. The thread is started before the timing and the
// list, registry and thread are destroyed after it; @p teardown receives that part, @p processor
// the processor time of the listing (the loader may read in a second thread: both count).
double timedFirstListing(benchmark::State &state, const QString &path, int devices, double *teardown, double *processor)
{
    settleHeap();
    auto machine = std::make_unique<MachineThread>(path, false, false);
    std::unique_ptr<QList<Device>> listed;
    double ns = 0;
    machine->run([&] {
        const double processorStart = processorTime();
        const Clock::time_point start = Clock::now();
        listed.reset(new QList<Device>(Device::allDevices()));
        ns = nanoseconds(start, Clock::now());
        *processor += processorTime() - processorStart;
    });
    failUnless(state, listed->size() == devices, "wrong number of devices listed");
    const Clock::time_point start = Clock::now();
    machine->run([&] { listed.reset(); });
    machine.reset();
    *teardown += nanoseconds(start, Clock::now());
    return ns;
}

void firstListing(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const QString path = machines().file(devices);
    releaseMachine();
    double teardown = 0;
    double processor = 0;
    double baselineProcessor = 0;
    runPaired(
        state, [&] { return timedFirstListing(state, path, devices, &teardown, &processor); },
        [&] { return timedTokenise(state, path, &baselineProcessor); });
    state.counters["devices"] = devices;
    state.counters["teardown_ns"] = teardown / double(state.iterations());
    state.counters["processor_ns"] = processor / double(state.iterations());
    state.counters["baseline_processor_ns"] = baselineProcessor / double(state.iterations());
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}

// ---------------------------------------------------------------------------------------------
// Device::allDevices()

// What one listing at least has to do: a record per device, made and destroyed, and entered
// into a hash under its UDI (a record makes its backend object when it is first asked, which a
// listing does not do). It runs in the listing's machine thread, in turns with it: the same
// heap, the same allocator arena.
double timedObjectBaseline(const QStringList &udis)
{
    const Clock::time_point start = Clock::now();
    {
        QHash<QString, QObject *> registry;
        std::vector<QObject *> objects;
        objects.reserve(size_t(udis.size()));
        for (const QString &udi : udis) {
            auto *record = new QObject;
            objects.push_back(record);
            registry.insert(udi, record);
        }
        benchmark::DoNotOptimize(registry.size());
        for (QObject *object : objects) {
            delete object;
        }
    }
    return nanoseconds(start, Clock::now());
}

// One Device::allDevices(), the list destroyed inside the timing.
double timedListing()
{
    const Clock::time_point start = Clock::now();
    {
        const QList<Device> list = Device::allDevices();
        benchmark::DoNotOptimize(list.size());
    }
    return nanoseconds(start, Clock::now());
}

// Listing with nothing held: every record is made, and dropped again with the list, against the
// objects and hash entries that needs at least.
void allDevicesDropped(benchmark::State &state)
{
    const int devices = int(state.range(0));
    MachineThread &machine = machineFor("allDevicesDropped", devices);
    machine.run([&] {
        const QStringList udis = machine.manager()->allUdis();
        failUnless(state, Device::allDevices().size() == devices, "wrong number of devices listed");
        runPaired(
            state,
            timedListing,
            [&] { return timedObjectBaseline(udis); });
    });
    state.counters["devices"] = devices;
}

// Listing again while the first list is held: every record exists, so a listing is a look-up
// and a handle per device, against N hash look-ups and N list appends (both lists made and
// destroyed inside the timing).
void allDevicesRepeat(benchmark::State &state)
{
    const int devices = int(state.range(0));
    MachineThread &machine = machineFor("allDevicesRepeat", devices);
    machine.run([&] {
        const QStringList udis = machine.manager()->allUdis();
        const QList<Device> held = Device::allDevices();
        failUnless(state, held.size() == devices, "wrong number of devices listed");
        QHash<QString, const void *> registry;
        registry.reserve(udis.size());
        for (int i = 0; i < udis.size(); ++i) {
            registry.insert(udis.at(i), &held.at(i));
        }
        runPaired(
            state,
            timedListing,
            [&] {
                const Clock::time_point start = Clock::now();
                {
                    QList<const void *> list;
                    list.reserve(udis.size());
                    for (const QString &udi : udis) {
                        list.append(registry.value(udi));
                    }
                    benchmark::DoNotOptimize(list.size());
                }
                return nanoseconds(start, Clock::now());
            });
    });
    state.counters["devices"] = devices;
}

// ---------------------------------------------------------------------------------------------
// Queries

// This VM's processors change speed, up to twofold, for a second or more at a time, each on its
// own and with no other process of the VM busy. Measurements compared with each other (a cost
// and its baseline, one query on machines of several sizes) run in turns on one processor, so
// that each meets the same states: the threads of @p machines are moved to the processor the
// calling thread runs on.
void runOnThisProcessor(const std::vector<MachineThread *> &machines)
{
#ifdef __linux__
    const int processor = sched_getcpu();
    if (processor < 0) {
        return;
    }
    for (MachineThread *machine : machines) {
        machine->run([processor] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(processor, &set);
            sched_setaffinity(0, sizeof set, &set);
        });
    }
#else
    Q_UNUSED(machines)
#endif
}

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

// Times the sizes of one cost in turns, each turn in another order, so that each meets the same
// states of the processor and the heap. A turn gives size i largest / sizes[i] runs, so that each
// size is timed about as long: @p time makes them and returns their nanoseconds. An iteration is
// a turn; returns each size's time per run, averaged over the iterations.
std::vector<double> timeSizesInTurns(benchmark::State &state, const std::vector<int> &sizes,
                                     const std::function<double(size_t size, int runs)> &time)
{
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    std::vector<double> perRun(sizes.size(), 0.0);
    size_t first = 0;
    for (auto _ : state) {
        double turn = 0;
        for (size_t k = 0; k < sizes.size(); ++k) {
            const size_t i = (first + k) % sizes.size();
            const int runs = qMax(1, largest / sizes[i]);
            const double ns = time(i, runs);
            perRun[i] += ns / runs;
            turn += ns;
        }
        first = (first + 1) % sizes.size();
        state.SetIterationTime(turn / 1e9);
    }
    for (double &total : perRun) {
        total /= double(state.iterations());
    }
    return perRun;
}

// One query on machines of the given sizes, each loaded in its own thread and listed once first
// (the records and interfaces later listings find made), then listed in turns. With @p evict, every listing starts with the caches evicted, untimed. The
// counters give each size's time per listing and per device.
void queryInTurns(benchmark::State &state, const QString &query, const std::vector<int> &sizes, bool evict)
{
    releaseMachine();
    std::vector<std::unique_ptr<MachineThread>> threads;
    std::vector<MachineThread *> pinned;
    for (const int devices : sizes) {
        threads.emplace_back(new MachineThread(machines().file(devices)));
        pinned.push_back(threads.back().get());
    }
    runOnThisProcessor(pinned);
    for (const std::unique_ptr<MachineThread> &machine : threads) {
        int matches = 0;
        machine->run([&] { matches = Device::listFromQuery(query).size(); });
        failUnless(state, matches > 0, "the query matches nothing");
    }
    const std::vector<double> perCall = timeSizesInTurns(state, sizes, [&](size_t i, int calls) {
        double ns = 0;
        threads[i]->run([&] {
            for (int call = 0; call < calls; ++call) {
                if (evict) {
                    evictCaches();
                }
                const Clock::time_point start = Clock::now();
                const QList<Device> list = Device::listFromQuery(query);
                benchmark::DoNotOptimize(list.size());
                ns += nanoseconds(start, Clock::now());
            }
        });
        return ns;
    });
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string n = std::to_string(sizes[i]);
        state.counters["ns_per_call_" + n] = perCall[i];
        state.counters["ns_per_device_" + n] = perCall[i] / sizes[i];
    }
}

void queryVolumePropertyEvicted(benchmark::State &state)
{
    queryInTurns(state, QStringLiteral("StorageVolume.fsType == 'ext4'"), {1000, 10000, 100000}, true);
}

void queryDrivesInUse(benchmark::State &state)
{
    queryInTurns(state, QStringLiteral("StorageDrive.inUse == true"), {10000, 100000}, false);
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

#ifdef HARDEL_BENCH_QML_DIR
// Result sets as an application holds them: Devices elements of the QML plug-in, made by a QML
// engine in the machine's thread. Each new query attaches its element to its set at once.
class QmlResultSets
{
public:
    QmlResultSets()
        : m_engine(new QQmlEngine)
    {
        m_engine->addImportPath(QStringLiteral(HARDEL_BENCH_QML_DIR));
        m_component.reset(new QQmlComponent(m_engine.get()));
        m_component->setData("import org.brunto.hardel 1.0\nDevices {}\n", QUrl(QStringLiteral("sets.qml")));
    }
    ~QmlResultSets()
    {
        for (QObject *element : m_elements) {
            delete element;
        }
        m_component.reset();
    }

    /// Adds an element for @p query; its number of devices, or -1 when it cannot be made.
    int add(const QString &query)
    {
        QObject *element = m_component->create();
        if (!element) {
            std::fprintf(stderr, "hardel_bench: %s\n", qPrintable(m_component->errorString()));
            return -1;
        }
        m_elements.push_back(element);
        element->setProperty("query", query);
        return element->property("count").toInt();
    }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    std::vector<QObject *> m_elements;
};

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

const QString cycledUdi = fakePrefix + QStringLiteral("/host00000/disk0000/part01");
// Cycles in a turn of the side with sets; the side without runs as many more as make its turn
// last as long.
constexpr int cyclesPerTurn = 50;

// The times the calling thread was made to give up its processor, from /proc.
long long involuntarySwitches()
{
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("nonvoluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return 0;
}

// The ticks the hypervisor gave processor @p processor to others ("steal" of /proc/stat).
long long stolenTicks(int processor)
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = "cpu" + QByteArray::number(processor) + ' ';
    for (const QByteArray &line : stat.readAll().split('\n')) {
        if (line.startsWith(name)) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            return fields.size() > 8 ? fields.at(8).toLongLong() : 0;
        }
    }
    return 0;
}

// Unplugs and plugs the cycled volume back @p cycles times in @p machine's thread; the
// nanoseconds of the whole turn. @p switches, when given, receives the times the thread was made
// to give up its processor during the turn.
double timedCycles(benchmark::State &state, MachineThread &machine, int cycles, long long *switches = nullptr)
{
    double ns = 0;
    machine.run([&] {
        Backends::Fake::FakeManager *manager = machine.manager();
        if (!manager || !manager->loadedDevice(cycledUdi)) {
            state.SkipWithError("the cycled device is missing");
            return;
        }
        const long long switchesBefore = switches ? involuntarySwitches() : 0;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < cycles; ++i) {
            manager->unplug(cycledUdi);
            manager->plug(cycledUdi);
            // What the event loop would do next: records that hot-plug let go are deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ns = nanoseconds(start, Clock::now());
        if (switches)
            *switches = involuntarySwitches() - switchesBefore;
    });
    return ns;
}

// A hot-plug cycle on a machine whose thread holds result sets, in turns with the same cycle on
// the same machine loaded in a second thread that holds none.
//
// This VM's processors change speed, up to twofold, for a second or more at a time, each on its
// own and with no other process of the VM busy: the two sides slow alike only on one processor,
// and only when each is timed about as long. So both threads run on one processor, and as a turn
// with sets lasts up to a few hundred times one without, the side without runs as many more
// cycles; the time budget is the real time of the turns.
void hotPlugPaired(benchmark::State &state, int devices, const std::function<int(QmlResultSets &)> &makeSets)
{
    releaseMachine();
    MachineThread withSets(machines().file(devices));
    MachineThread withoutSets(machines().file(devices));
    int held = 0;
    withSets.run([&] {
        auto sets = std::make_shared<QmlResultSets>();
        held = makeSets(*sets);
        withSets.fixture = sets;
    });
    failUnless(state, held >= 0, "a result set cannot be made");
    runOnThisProcessor({&withSets, &withoutSets});

    // The second turn of each, once the first has made what a cycle keeps, sets the proportion.
    double perCycle = 0;
    double perCycleWithout = 0;
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        perCycle = timedCycles(state, withSets, cyclesPerTurn) / cyclesPerTurn;
        perCycleWithout = timedCycles(state, withoutSets, cyclesPerTurn) / cyclesPerTurn;
    }
    const int cyclesWithout =
        cyclesPerTurn * int(qBound(1.0, perCycleWithout > 0 ? perCycle / perCycleWithout : 1.0, 200.0) + 0.5);

    // HARDEL_BENCH_TURNS=FILE appends each turn there: the side, its time per cycle and how often
    // its thread lost the processor; and per call (Google Benchmark calls once to size a
    // repetition, then once for each) the time stolen from the processor.
    static const QByteArray turnLogPath = qgetenv("HARDEL_BENCH_TURNS");
    std::unique_ptr<FILE, int (*)(FILE *)> turnLog(
        turnLogPath.isEmpty() ? nullptr : std::fopen(turnLogPath.constData(), "a"), &std::fclose);
    static int call = 0;
    ++call;
    int turn = 0;
    int processor = -1;
    withSets.run([&] { processor = sched_getcpu(); });
    const long long stolenBefore = turnLog ? stolenTicks(processor) : 0;
    const auto logged = [&](MachineThread &machine, int cycles, const char *side) {
        long long switches = 0;
        const double ns = timedCycles(state, machine, cycles, turnLog ? &switches : nullptr);
        if (turnLog)
            std::fprintf(turnLog.get(), "arg %lld call %d turn %d %s %.1f ns/cycle, %lld switches\n", (long long)state.range(0),
                         call, turn++ / 2, side, ns / cycles, switches);
        return ns;
    };
    runPaired(
        state, [&] { return logged(withSets, cyclesPerTurn, "sets"); },
        [&] { return logged(withoutSets, cyclesWithout, "none"); }, cyclesPerTurn, cyclesWithout);
    if (turnLog)
        std::fprintf(turnLog.get(), "arg %lld call %d processor %d stolen %lld ticks\n", (long long)state.range(0), call,
                     processor, stolenTicks(processor) - stolenBefore);
    state.counters["cycles_without"] = cyclesWithout;
    state.counters["devices"] = devices;
    state.counters["held_udis"] = held;
}

// One set holding every volume: about 80% of the machine.
void hotPlugLargeSet(benchmark::State &state)
{
    hotPlugPaired(state, int(state.range(0)),
                  [](QmlResultSets &sets) { return sets.add(QStringLiteral("IS StorageVolume")); });
}

// K small sets, each its own query.
void hotPlugManySets(benchmark::State &state)
{
    const int devices = 10000;
    const int setCount = int(state.range(0));
    const MachineStats stats = machines().stats(devices);
    hotPlugPaired(
        state, devices,
        [&](QmlResultSets &sets) {
            int held = 0;
            for (int i = 0; i < setCount; ++i) {
                const int count = sets.add(setQuery(i, stats));
                if (count < 0) {
                    return -1;
                }
                held += count;
            }
            return held;
        });
    state.counters["sets"] = setCount;
}
#endif

// ---------------------------------------------------------------------------------------------
// Path look-up

void storageAccessFromPath(benchmark::State &state, bool walk)
{
    const int mounts = int(state.range(0));
    QStringList probes;
    const QString path = machines().mountsFile(mounts, &probes);
    releaseMachine();
    MachineThread machine(path);
    machine.run([&] {
        // The answer is the mount the probe lies in; the first call also builds the index.
        const QString expected = fakePrefix + QStringLiteral("/mnt00000");
        failUnless(state, Device::storageAccessFromPath(probes.first()).udi() == expected, "wrong device found");
        QStringList withSeparator;
        for (const QString &probe : qAsConst(probes)) {
            withSeparator.append(probe + QLatin1Char('/'));
        }
        int i = 0;
        for (auto _ : state) {
            const Device found = walk ? StorageAccessIndex::walk(withSeparator.at(i))
                                      : Device::storageAccessFromPath(probes.at(i));
            benchmark::DoNotOptimize(found.udi().size());
            i = (i + 1) % probes.size();
        }
    });
    state.counters["mounts"] = mounts;
}

void storageAccessFromPathIndexed(benchmark::State &state)
{
    storageAccessFromPath(state, false);
}

void storageAccessFromPathWalk(benchmark::State &state)
{
    storageAccessFromPath(state, true);
}

// ---------------------------------------------------------------------------------------------
// Building a predicate

// An OR of N terms built the way application code writes it, p = p | q, for several N in turns
// (a build lasts well under a millisecond). The counters give each size's time per build, and
// the growth from the smallest to the largest.
void buildOrInTurns(benchmark::State &state)
{
    const std::vector<int> sizes = {500, 1000, 2000};
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    std::vector<Predicate> parts;
    for (int i = 0; i < largest; ++i) {
        parts.emplace_back(DeviceInterface::Processor, QStringLiteral("number"), i);
    }
    const std::vector<double> perBuild = timeSizesInTurns(state, sizes, [&](size_t i, int builds) {
        double ns = 0;
        for (int build = 0; build < builds; ++build) {
            const Clock::time_point start = Clock::now();
            {
                Predicate p = parts.front();
                for (int term = 1; term < sizes[i]; ++term) {
                    p = p | parts[size_t(term)];
                }
                benchmark::DoNotOptimize(p.isValid());
            }
            ns += nanoseconds(start, Clock::now());
        }
        return ns;
    });
    for (size_t i = 0; i < sizes.size(); ++i) {
        state.counters["ns_per_build_" + std::to_string(sizes[i])] = perBuild[i];
    }
    // The growth within the repetition, its turns having met the same states: judged on its median.
    state.counters["growth"] = perBuild.back() / perBuild.front();
}

// ---------------------------------------------------------------------------------------------
// The hardel tool

struct ChildRun {
    double ns = 0;
    double peakBytes = 0;
    int status = -1;
};

// Runs @p program with @p args, output discarded, input empty; wall time and peak memory. The
// peak comes from GNU time, which runs the program in a child of its own: a child spawned from
// here would carry this process's own peak over into its count.
ChildRun runChild(const QString &program, const QStringList &args, const QString &machineFile)
{
    static const QString timeProgram = QStringLiteral("/usr/bin/time");
    static const bool haveTime = QFileInfo(timeProgram).isExecutable();
    QTemporaryFile peakFile;
    std::vector<QByteArray> storage;
    if (haveTime && peakFile.open()) {
        for (const QString &arg : {timeProgram, QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("%M"),
                                   QStringLiteral("-o"), peakFile.fileName()}) {
            storage.push_back(QFile::encodeName(arg));
        }
    }
    storage.push_back(QFile::encodeName(program));
    for (const QString &arg : args) {
        storage.push_back(arg.toLocal8Bit());
    }
    std::vector<char *> argv;
    for (QByteArray &arg : storage) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    qputenv("HARDEL_FAKEHW", QFile::encodeName(machineFile));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    settleHeap();
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            run.ns = nanoseconds(start, Clock::now());
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    if (peakFile.isOpen()) {
        peakFile.seek(0);
        run.peakBytes = peakFile.readAll().trimmed().toDouble() * 1024; // GNU time counts KiB
    }
    return run;
}

QString selfPath;

// A hardel command at 100,000 devices in turns with a process that only loads the machine (this
// program with --load-only): both start, load, do their part and exit, timed whole.
void toolCommand(benchmark::State &state, const QStringList &args, int expectedStatus)
{
#ifdef HARDEL_BENCH_TOOL
    const int devices = int(state.range(0));
    const QString path = machines().file(devices);
    releaseMachine();
    QStringList expanded;
    for (const QString &arg : args) {
        expanded.append(arg == QLatin1String("@FILE@") ? path : arg);
    }
    double peak = 0;
    double basePeak = 0;
    runPaired(
        state,
        [&] {
            const ChildRun run = runChild(QStringLiteral(HARDEL_BENCH_TOOL), expanded, path);
            failUnless(state, run.status == expectedStatus, "the command ended with another status");
            peak = qMax(peak, run.peakBytes);
            return run.ns;
        },
        [&] {
            const ChildRun run = runChild(selfPath, {QStringLiteral("--load-only")}, path);
            failUnless(state, run.status == 0, "the bare load failed");
            basePeak = qMax(basePeak, run.peakBytes);
            return run.ns;
        });
    state.counters["devices"] = devices;
    state.counters["peak_bytes"] = peak;
    state.counters["baseline_peak_bytes"] = basePeak;
#else
    Q_UNUSED(args)
    Q_UNUSED(expectedStatus)
    state.SkipWithError("the hardel tool is not built");
#endif
}

// The bare load of a child process: make the registry, which loads the machine, and leave at
// once, without tearing it down: a floor for any command, whichever way it exits.
int loadOnly()
{
    const bool loaded = DeviceNotifier::instance() != nullptr;
    std::fflush(nullptr);
    _exit(loaded ? 0 : 1);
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
    state.counters["property_text_per_device"] = propertyTextPerDevice(path);
}

namespace
{
double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}
}

void registerBenchmarks()
{
    using benchmark::RegisterBenchmark;
    // The fastest repetition too: other processes only ever add time. A pair of a cost and its
    // baseline is timed by hand, both sides in turns.
    const auto timing = [](benchmark::internal::Benchmark *b, bool byHand) {
        // The largest too, for the spread of a ratio over the repetitions.
        b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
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

    // First, on the heap as the process starts: the rows after it leave the heap a million
    // devices took, freed and trimmed, and a build's nodes then lie scattered over it, further
    // apart the more of them there are.
    timing(RegisterBenchmark("predicate/or_of_N_terms_in_turns", buildOrInTurns), true);

    for (const int64_t n : {int64_t(100000), int64_t(1000000)}) {
        RegisterBenchmark("memory/per_device", memoryPerDevice)->Arg(n)->Iterations(1)->Repetitions(1);
    }

    // A turn at a million devices lasts half a minute, and this VM's processors change speed for
    // seconds at a time: the median of five repetitions there as well, not of three.
    for (const int64_t n : loadSizes) {
        timing(RegisterBenchmark("load/first_allDevices_vs_QXmlStreamReader", firstListing)->Arg(n), true)
            ->Repetitions(5);
    }

    paired(RegisterBenchmark("allDevices/dropped_vs_N_QObjects_N_inserts", allDevicesDropped));
    paired(RegisterBenchmark("allDevices/repeat_held_vs_N_lookups_N_appends", allDevicesRepeat));

    sized(RegisterBenchmark("query/volume_property", queryVolumeProperty));
    // The sizes in turns. A fixed count: each listing with the caches evicted also spends untimed
    // milliseconds evicting them (a turn takes about 0.3 s); the repeated one has the budget.
    timing(RegisterBenchmark("query/volume_property_evicted_in_turns", queryVolumePropertyEvicted), true)
        ->Iterations(10);
    timing(RegisterBenchmark("query/drives_in_use_in_turns", queryDrivesInUse), true)->MinTime(2.0);
    sized(RegisterBenchmark("query/drives_in_use_cold", queryDrivesInUseCold))->Iterations(3)->Repetitions(1);

    timing(RegisterBenchmark("parse/Predicate_fromString_vs_QJsonDocument", parsePredicates), true);

#ifdef HARDEL_BENCH_QML_DIR
    // An iteration is a turn of each side, timed as it runs: a repetition lasts its budget, a
    // second of cycles, dozens of turns of each side at the least.
    const auto hotPlugBudget = [](benchmark::internal::Benchmark *b) { return b->MinTime(1.0); };
    hotPlugBudget(timing(RegisterBenchmark("hotplug/large_set_vs_no_set", hotPlugLargeSet)->Arg(100000), true));
    // The processor runs up to three times slower for a second or more at a time, the side with a
    // thousand sets (the more memory it touches) slowing more than the other: three seconds a
    // repetition, so that one rarely lies in such a stretch alone.
    timing(RegisterBenchmark("hotplug/K_sets_vs_no_set", hotPlugManySets)->Arg(10)->Arg(100)->Arg(1000), true)
        ->MinTime(3.0);
#endif

    common(RegisterBenchmark("path/storageAccessFromPath", storageAccessFromPathIndexed)->Arg(100)->Arg(1000)->Arg(10000));
    common(RegisterBenchmark("path/plain_walk", storageAccessFromPathWalk)->Arg(100)->Arg(1000)->Arg(10000));

    struct Command {
        const char *name;
        QStringList args;
        int status; // "storage": no volume of the generated machine is mounted where files exist
    };
    const Command commands[] = {
        {"list", {QStringLiteral("list")}, 0},
        {"list_json", {QStringLiteral("list"), QStringLiteral("--json")}, 0},
        {"query", {QStringLiteral("query"), QStringLiteral("IS StorageVolume")}, 0},
        {"details", {QStringLiteral("details"), cycledUdi}, 0},
        {"storage", {QStringLiteral("storage"), QStringLiteral("/")}, 1},
        {"check", {QStringLiteral("check"), QStringLiteral("@FILE@")}, 0},
        {"shell", {QStringLiteral("shell")}, 0},
    };
    for (const Command &command : commands) {
        const QStringList args = command.args;
        const int status = command.status;
        timing(RegisterBenchmark((std::string("tool/") + command.name + "_vs_bare_load").c_str(),
                                 [args, status](benchmark::State &state) { toolCommand(state, args, status); })
                   ->Arg(100000)
                   ->Iterations(1)
                   // Single pairs spread by a quarter either way on this VM, and the machine's
                   // speed drifts over a row's half minute: the median wants many.
                   ->Repetitions(21),
               true);
    }
}
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(messageHandler);
    if (argc == 2 && std::strcmp(argv[1], "--load-only") == 0) {
        QCoreApplication app(argc, argv);
        return loadOnly();
    }
    QCoreApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    registerBenchmarks();
    benchmark::AddCustomContext("machine_seed", std::to_string(MachineGenerator::defaultSeed));
    benchmark::AddCustomContext("hardel_build_type", HARDEL_BENCH_BUILD_TYPE);
    benchmark::AddCustomContext("qt_version", qVersion());
#ifdef HARDEL_BENCH_QML_DIR
    benchmark::AddCustomContext("query_sets", "Devices elements of the QML plug-in");
#else
    benchmark::AddCustomContext("query_sets", "none: the QML plug-in is not built");
#endif
    benchmark::RunSpecifiedBenchmarks();
    releaseMachine();
    benchmark::Shutdown();

    if (unexpectedMessages > 0) {
        std::fprintf(stderr, "hardel_bench: %d unexpected messages\n", unexpectedMessages);
        return 1;
    }
    return 0;
}
