// MachineFileScope: the machine file a thread's first use reads, and the environment as it was
// afterwards, however the scope is left.

#include <Hardel/Device>
#include <Hardel/MachineFileScope>
#include <Hardel/SimulatedMachine>

#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <stdexcept>

namespace
{
const char variable[] = "HARDEL_FAKEHW";
const QString machineFile = QStringLiteral(HARDEL_TEST_DATA "/fake-tree.xml");
const QString otherFile = QStringLiteral(HARDEL_TEST_DATA "/battery.xml");

enum class Exit { End, EarlyReturn, Exception };

struct Seen {
    QByteArray inside;   ///< the variable inside the scope
    bool machine = false; ///< the thread's first use found a simulated machine
    int devices = 0;
};

// Opens a scope in a fresh thread, makes the thread's first use there and leaves by @p exit.
Seen useScope(Exit exit)
{
    Seen seen;
    QScopedPointer<QThread> thread(QThread::create([&seen, exit] {
        try {
            const Hardel::MachineFileScope scope(machineFile);
            seen.inside = qgetenv(variable);
            seen.machine = Hardel::SimulatedMachine().isValid();
            if (exit == Exit::EarlyReturn) {
                return;
            }
            if (exit == Exit::Exception) {
                throw std::runtime_error("leaving by an exception");
            }
            seen.devices = Hardel::Device::allDevices().size();
        } catch (const std::runtime_error &) {
        }
    }));
    thread->start();
    thread->wait();
    return seen;
}

// Sets the variable as a row wants it, and puts back what the process had when it goes.
class Environment
{
public:
    Environment(bool set, const QByteArray &value)
        : m_wasSet(qEnvironmentVariableIsSet(variable))
        , m_previous(qgetenv(variable))
    {
        set ? qputenv(variable, value) : qunsetenv(variable);
    }
    ~Environment() { m_wasSet ? qputenv(variable, m_previous) : qunsetenv(variable); }

private:
    bool m_wasSet;
    QByteArray m_previous;
};
}
Q_DECLARE_METATYPE(Exit)

class TestMachineFileScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoresOnEveryExit_data();
    void restoresOnEveryExit();
    void laterThreadsReadTheRestoredValue();
    void warnsWhenTheThreadHasItsRegistry();
};

void TestMachineFileScope::restoresOnEveryExit_data()
{
    QTest::addColumn<bool>("wasSet");
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<Exit>("exit");

    const struct {
        const char *name;
        bool set;
        QByteArray value;
    } before[] = {{"unset", false, {}}, {"set to another file", true, QFile::encodeName(otherFile)}, {"set but empty", true, {}}};
    const struct {
        const char *name;
        Exit exit;
    } exits[] = {{"end of scope", Exit::End}, {"early return", Exit::EarlyReturn}, {"exception", Exit::Exception}};
    for (const auto &b : before) {
        for (const auto &e : exits) {
            QTest::addRow("%s, %s", b.name, e.name) << b.set << b.value << e.exit;
        }
    }
}

void TestMachineFileScope::restoresOnEveryExit()
{
    QFETCH(bool, wasSet);
    QFETCH(QByteArray, previous);
    QFETCH(Exit, exit);
    const Environment environment(wasSet, previous);

    const Seen seen = useScope(exit);
    QCOMPARE(seen.inside, QFile::encodeName(machineFile));
    QVERIFY(seen.machine);
    if (exit == Exit::End) {
        QVERIFY(seen.devices > 1);
    }
    // Set but empty stays set, and unset stays unset.
    QCOMPARE(qEnvironmentVariableIsSet(variable), wasSet);
    QCOMPARE(qgetenv(variable), previous);
}

void TestMachineFileScope::laterThreadsReadTheRestoredValue()
{
    const Environment environment(false, {});
    QVERIFY(useScope(Exit::End).machine);
    // A thread that first uses the library after the scope has no machine.
    bool machine = true;
    QScopedPointer<QThread> thread(QThread::create([&machine] { machine = Hardel::SimulatedMachine().isValid(); }));
    thread->start();
    thread->wait();
    QVERIFY(!machine);
}

void TestMachineFileScope::warnsWhenTheThreadHasItsRegistry()
{
    const Environment environment(false, {});
    {
        const Hardel::MachineFileScope first(machineFile);
        QVERIFY(first.isEffective());
        QVERIFY(Hardel::SimulatedMachine().isValid());
    }
    const int devices = Hardel::Device::allDevices().size();

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Hardel::MachineFileScope::MachineFileScope\\(const QString&\\) This thread uses the "
                                                           "library already; its devices stay as they are and the machine file is not read: \".*/battery.xml\"$")));
    {
        const Hardel::MachineFileScope second(otherFile);
        QVERIFY(!second.isEffective());
        QCOMPARE(Hardel::Device::allDevices().size(), devices);
    }
    QVERIFY(!qEnvironmentVariableIsSet(variable));
}

QTEST_GUILESS_MAIN(TestMachineFileScope)

#include "tst_machinefilescope.moc"
