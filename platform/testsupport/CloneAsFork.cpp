// Under ThreadSanitizer, a child that would share the test's memory until it execs is forked instead.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs
// in this process's memory, on the starting thread's state, until it execs.
// The sanitizer's clone interceptor does its after-fork bookkeeping in that
// child, so the bookkeeping lands in the parent: with other threads running
// the parent is taken for a forked child and dies at its next new thread;
// alone, its own locks are no longer seen and every access it makes under
// one is then reported as a race. A fork is what the sanitizer makes of a
// vfork too; the child gets a memory of its own, and its process file
// descriptor (CLONE_PIDFD, which QProcess waits on) is opened after it.
// Every other clone goes on to the sanitizer's interceptor unchanged.

#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

constexpr int kSharedUntilExec = CLONE_VM | CLONE_VFORK | SIGCHLD;

} // namespace

// Exported, so it comes before the sanitizer's definition for Qt's calls.
extern "C" __attribute__((visibility("default"))) int clone(
    int (*function)(void*), void* stack, int flags, void* argument, ...) noexcept
{
    va_list rest;
    va_start(rest, argument);
    auto* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);

    if ((flags & kSharedUntilExec) != kSharedUntilExec || (flags & ~(kSharedUntilExec | CLONE_PIDFD)) != 0) {
        static const auto next = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
        return next(function, stack, flags, argument, parentTid, tls, childTid);
    }
    const pid_t pid = fork();
    if (pid == 0)
        _exit(function(argument));
    if (pid > 0 && (flags & CLONE_PIDFD) != 0) {
        const long pidfd = syscall(SYS_pidfd_open, pid, 0);
        if (pidfd < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        *reinterpret_cast<int*>(parentTid) = static_cast<int>(pidfd);
    }
    return pid;
}

#endif
