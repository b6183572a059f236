// Preloaded into the ThreadSanitizer runs (scripts/sanitize.sh thread); never installed.
//
// Debian's Qt is not built with ThreadSanitizer, and QThread::wait() learns that a thread has
// finished through a QMutex that ThreadSanitizer cannot see. When the thread is already done
// before wait() is called, nothing tells ThreadSanitizer that wait() comes after the thread's last
// writes (its thread-local clean-up included), and any later read of them is reported as a race.
//
// This library gives that edge back: every thread that QThread starts runs through a trampoline
// that, once the thread's start routine (and so QThread's whole clean-up) has returned, removes
// the thread from a table under a pthread mutex, which ThreadSanitizer does see. QThread::wait()
// returns only after the thread has left the table, taking the same mutex.
//
// QMutex itself locks and unlocks inside Qt: its lock(), tryLock() and unlock(), when called from
// instrumented code, are annotated as the acquire and release they are.
//
// Queued calls between threads stay out of reach (Qt posts and delivers them inside its own
// library); scripts/sanitizers/tsan.supp covers them.
//
// Nothing is instrumented here and Qt is not linked: the real functions are looked up at run time.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>

namespace {

pthread_mutex_t tableLock = PTHREAD_MUTEX_INITIALIZER;

// QThreads still running their start routine. Few at a time: a small linked list will do.
struct Running {
    const void *thread;
    Running *next;
};
Running *running = nullptr;

bool isRunning(const void *thread)
{
    pthread_mutex_lock(&tableLock);
    bool found = false;
    for (Running *r = running; r && !found; r = r->next)
        found = r->thread == thread;
    pthread_mutex_unlock(&tableLock);
    return found;
}

void addRunning(const void *thread)
{
    Running *entry = static_cast<Running *>(std::malloc(sizeof(Running)));
    if (!entry)
        std::abort();
    pthread_mutex_lock(&tableLock);
    entry->thread = thread;
    entry->next = running;
    running = entry;
    pthread_mutex_unlock(&tableLock);
}

void removeRunning(const void *thread)
{
    pthread_mutex_lock(&tableLock);
    for (Running **r = &running; *r; r = &(*r)->next) {
        if ((*r)->thread == thread) {
            Running *gone = *r;
            *r = gone->next;
            std::free(gone);
            break;
        }
    }
    pthread_mutex_unlock(&tableLock);
}

template<typename F>
F next(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f)
        std::abort();
    F result;
    std::memcpy(&result, &f, sizeof f);
    return result;
}

// QThread starts its threads from libQt5Core with the QThread as the argument.
bool startsQThread(void *(*routine)(void *))
{
    Dl_info info;
    void *address;
    std::memcpy(&address, &routine, sizeof address);
    return dladdr(address, &info) && info.dli_fname && std::strstr(info.dli_fname, "libQt5Core.so");
}

struct Start {
    void *(*routine)(void *);
    void *arg;
};

void leave(void *thread)
{
    removeRunning(thread);
}

void *trampoline(void *p)
{
    const Start start = *static_cast<Start *>(p);
    std::free(p);
    void *result = nullptr;
    // Also when the thread is cancelled (QThread::terminate).
    pthread_cleanup_push(leave, start.arg);
    result = start.routine(start.arg);
    pthread_cleanup_pop(1);
    return result;
}

// After a successful wait the thread may still be between QThread's clean-up and the end of its
// start routine: let it get there.
bool afterWait(const QThread *thread, bool waited)
{
    if (waited) {
        while (isRunning(thread))
            sched_yield();
    }
    return waited;
}

} // namespace

extern "C" int pthread_create(pthread_t *id, const pthread_attr_t *attr, void *(*routine)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create realCreate = next<Create>("pthread_create");
    if (!startsQThread(routine))
        return realCreate(id, attr, routine, arg);
    Start *start = static_cast<Start *>(std::malloc(sizeof(Start)));
    if (!start)
        return realCreate(id, attr, routine, arg);
    start->routine = routine;
    start->arg = arg;
    addRunning(arg);
    const int result = realCreate(id, attr, trampoline, start);
    if (result != 0) {
        removeRunning(arg);
        std::free(start);
    }
    return result;
}

namespace {
// ThreadSanitizer's annotations, when it is loaded (ctest and the shell inherit the preload too).
using Annotation = void (*)(void *);
Annotation annotation(const char *name)
{
    void *f = dlsym(RTLD_DEFAULT, name);
    Annotation result = nullptr;
    std::memcpy(&result, &f, sizeof f);
    return result;
}

void acquire(void *address)
{
    static const Annotation f = annotation("__tsan_acquire");
    if (f)
        f(address);
}

void release(void *address)
{
    static const Annotation f = annotation("__tsan_release");
    if (f)
        f(address);
}
} // namespace

// QMutex takes and gives up its lock inside Qt, out of ThreadSanitizer's sight.
void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    using Lock = void (*)(QMutex *);
    static const Lock real = next<Lock>("_ZN6QMutex4lockEv");
    real(this);
    acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    using TryLock = bool (*)(QMutex *, int);
    static const TryLock real = next<TryLock>("_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked)
        acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    using Unlock = void (*)(QMutex *);
    static const Unlock real = next<Unlock>("_ZN6QMutex6unlockEv");
    release(this);
    real(this);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread *, QDeadlineTimer);
    static const Wait realWait = next<Wait>("_ZN7QThread4waitE14QDeadlineTimer");
    return afterWait(this, realWait(this, deadline));
}

bool QThread::wait(unsigned long time)
{
    using Wait = bool (*)(QThread *, unsigned long);
    static const Wait realWait = next<Wait>("_ZN7QThread4waitEm");
    return afterWait(this, realWait(this, time));
}
