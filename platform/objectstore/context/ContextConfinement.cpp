// The confinement check of object contexts: the switch, the queue test, and the report that stops the
// process on a use from the wrong thread.
#include "platform/objectstore/context/ContextConfinement.h"
#include "platform/objectstore/context/ContextConfinementCheck.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
#define QM_CONFINEMENT_SANITIZER_STACK 1
#endif

#ifndef QM_CONTEXT_CONFINEMENT_BY_DEFAULT
// Without a build setting the check stays off until the environment or a test turns it on.
#define QM_CONTEXT_CONFINEMENT_BY_DEFAULT 0
#endif

namespace platform {

namespace {

constexpr bool builtIn =
#if defined(QM_CONTEXT_CONFINEMENT_CHECKS) && QM_CONTEXT_CONFINEMENT_CHECKS
    true;
#else
    false;
#endif

// Called once, to initialise contextConfinementOn, so later changes to the environment have no
// effect. Only exactly "1" or "0" decides; any other value, such as "true", falls through to the
// build's default.
bool checkedAtStart()
{
    if (!builtIn)
        return false;
    const QByteArray value = qgetenv("QM_CONTEXT_CONFINEMENT");
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return QM_CONTEXT_CONFINEMENT_BY_DEFAULT != 0;
}

int currentThreadID()
{
    // Cached per thread, so the system call is made once for each.
    thread_local const int id = int(gettid());
    return id;
}

// "name (tid N)", the main thread marked as such.
QByteArray describeThread(int tid)
{
    QByteArray name;
    if (tid == currentThreadID()) {
        char buffer[32] = {};
        if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) == 0)
            name = buffer;
    } else {
        // Another thread's name has to come from /proc. If that thread has ended the open fails,
        // and the report shows an empty name with the tid.
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly))
            name = comm.readAll().trimmed();
    }
    QByteArray text = "thread \"" + name + "\" (tid " + QByteArray::number(tid) + ")";
    // On Linux the main thread's tid equals the process ID.
    if (tid == int(getpid()))
        text += " [main thread]";
    return text;
}

void printStack()
{
#ifdef QM_CONFINEMENT_SANITIZER_STACK
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor without allocating memory.
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
#endif
}

} // namespace

namespace detail {
std::atomic<bool> contextConfinementOn { checkedAtStart() };
} // namespace detail

bool contextConfinementBuiltIn()
{
    return builtIn;
}

bool contextConfinementChecked()
{
    return detail::contextConfinementOn.load(std::memory_order_relaxed);
}

void setContextConfinementChecked(bool checked)
{
    // Masked with builtIn, so the flag can never read true in a build without the check.
    detail::contextConfinementOn.store(builtIn && checked, std::memory_order_relaxed);
}

int ManagedObjectContext::confinementThreadID()
{
    return currentThreadID();
}

// Returns only when the context's queue is current; otherwise it ends the process.
void ManagedObjectContext::checkConfinement(const char* operation) const
{
    if (m_queue.isCurrent())
        return;
    const bool main = m_type == ManagedObjectContextConcurrencyType::MainQueue;
    QByteArray owner;
    if (main) {
        // Zero means no block is running. The owner may enter or leave a block meanwhile, so this
        // is read once and describes that moment only.
        owner = "the main thread";
    } else if (const int tid = m_performingThread.load(std::memory_order_relaxed)) {
        owner = describeThread(tid) + ", inside its perform block now";
    } else {
        owner = "its perform and performAndWait blocks (none running now)";
    }
    const QByteArray message = "Object context confinement violated: " + QByteArray(operation) + " on context \""
        + (m_name.isEmpty() ? QByteArray("(unnamed)") : m_name.toUtf8()) + "\" ("
        + QByteArray::number(quintptr(this), 16) + ", " + (main ? "main queue" : "private queue") + ") from "
        + describeThread(currentThreadID()) + "; the context belongs to " + owner + ".";
    // Printed here as well as by qFatal, so that the message stands directly above its stack.
    std::fprintf(stderr, "%s\nStack of the offending use:\n", message.constData());
    printStack();
    std::fflush(stderr);
    // Comes last because it does not return; "%s" keeps a percent sign in the context's name
    // literal.
    qFatal("%s", message.constData());
}

} // namespace platform
