#include "machinethread.h"

#include <Hardel/devicenotifier.h>
#include <Hardel/private/fakemanager.h>
#include <Hardel/SimulatedMachine>

#include <QtCore/QFile>
#include <QtCore/QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Hardel
{
namespace Bench
{
MachineThread::MachineThread(const QString &machineFile, bool settleHeap, bool loadNow)
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_context->moveToThread(m_thread);
    m_thread->start();
    run([this, machineFile, settleHeap, loadNow] {
        // The registry reads the variable when it is made, which happens here, in this thread.
        qputenv("HARDEL_FAKEHW", QFile::encodeName(machineFile));
        if (!loadNow) {
            return;
        }
        m_manager = SimulatedMachine().manager();
#ifdef __GLIBC__
        // The parsed document's memory went to the allocator's free lists; the first large free
        // in a measured loop would otherwise sort them all out on the loop's time.
        if (settleHeap) {
            malloc_trim(0);
        }
#else
        Q_UNUSED(settleHeap)
#endif
    });
}

MachineThread::~MachineThread()
{
    run([this] { fixture.reset(); });
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

void MachineThread::run(const std::function<void()> &work)
{
    QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}
}
}
