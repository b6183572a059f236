/* Preloaded into the ARM test programs that run under qemu-arm (scripts/arm-build.sh).
 *
 * QProcess starts children through forkfd, which uses pidfds when the kernel has them: it asks
 * with waitid(P_PIDFD, ...) and then clones with CLONE_PIDFD. qemu-arm 7.2 passes the question to
 * the host kernel, which says yes, but cannot emulate that clone, so no child ever starts. Saying
 * "no pidfds" makes forkfd fall back to a plain fork, which qemu emulates. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

long syscall(long number, ...)
{
    static long (*real)(long, ...);
    long a[6];
    va_list ap;
    int i;

    va_start(ap, number);
    for (i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);

    if (number == SYS_waitid && a[0] == P_PIDFD) {
        errno = ENOSYS;
        return -1;
    }
    if (!real)
        real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
