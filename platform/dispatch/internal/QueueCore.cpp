// The queue core's shared parts: reentrant sync, the current-queue test, running inline, and
// reported deadlocks and over-resumes.
#include "platform/dispatch/internal/QueueCore.h"

#include "platform/dispatch/internal/ExecutionContext.h"

#include <QtGlobal>

#include <cstdlib>

namespace platform::detail {

void QueueCore::syncReentrant(const Block& block)
{
    if (threadHolds(this))
        runInline(block);
    else
        sync(block);
}

bool QueueCore::isCurrent() const
{
    return threadRunsOn(this);
}

void QueueCore::runInline(const Block& block) const
{
    FrameScope frame(this);
    block();
}

void QueueCore::reportDeadlock(const char* operation) const
{
    qFatal("DispatchQueue::%s onto queue \"%s\" from code already running on it would deadlock", operation,
        qUtf8Printable(m_label));
    std::abort();
}

void QueueCore::reportOverResume() const
{
    qFatal("DispatchQueue::resume of queue \"%s\" that is not suspended", qUtf8Printable(m_label));
    std::abort();
}

} // namespace platform::detail
