#ifndef HARDEL_BENCH_MACHINETHREAD_H
#define HARDEL_BENCH_MACHINETHREAD_H

#include <QtCore/QString>

#include <functional>
#include <memory>

class QObject;
class QThread;

namespace Hardel
{
namespace Backends
{
namespace Fake
{
class FakeManager;
}
}

namespace Bench
{
/**
 * A thread with its own device registry for one machine file. Registries are per thread and
 * live until their thread ends, so each measured machine gets a thread of its own and loses
 * every record and backend object when the thread is released.
 */
class MachineThread
{
public:
    /// Loads @p machineFile in a new thread. With @p settleHeap, the memory the parse left
    /// behind goes back to the system first, so that measured loops start from a steady heap.
    /// Without @p loadNow the thread has no registry yet: the first call into the library in
    /// run() makes it and loads the file.
    explicit MachineThread(const QString &machineFile, bool settleHeap = true, bool loadNow = true);
    ~MachineThread();

    /// Runs @p work in the machine's thread and waits for it.
    void run(const std::function<void()> &work);

    /// The simulated manager of the thread's registry; use it only inside run().
    Backends::Fake::FakeManager *manager() const { return m_manager; }

    /// State a benchmark keeps between its runs (result sets, held lists); dropped in the thread.
    std::shared_ptr<void> fixture;

private:
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    Backends::Fake::FakeManager *m_manager = nullptr;
};
}
}

#endif
