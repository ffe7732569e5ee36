// The per-thread stack of running queues, including inherited frames, used to recognise syncs that
// deadlock.
#include "platform/dispatch/internal/ExecutionContext.h"

#include <algorithm>

#include <unistd.h>

namespace platform::detail {

namespace {

// Kept behind a plain pointer: exit handlers and static destructors run
// after the exiting thread's thread_local objects are destroyed, and
// they may still run blocks. The main thread's frames are never freed;
// another thread's go when it ends.
thread_local std::vector<ExecutionFrame>* t_framesStorage = nullptr;
thread_local bool t_framesReleased = false;

struct ThreadFramesRelease {
    ~ThreadFramesRelease()
    {
        delete t_framesStorage;
        t_framesStorage = nullptr;
        t_framesReleased = true;
    }
};
thread_local ThreadFramesRelease t_framesRelease;

std::vector<ExecutionFrame>& threadFrames()
{
    if (!t_framesStorage) {
        t_framesStorage = new std::vector<ExecutionFrame>;
        // Naming the release registers it for this thread; once it has
        // run, a thread that still runs blocks keeps its new frames.
        if (!isMainThread() && !t_framesReleased)
            static_cast<void>(&t_framesRelease);
    }
    return *t_framesStorage;
}

} // namespace

const std::vector<ExecutionFrame>& currentFrames()
{
    return threadFrames();
}

const QueueCore* currentQueue()
{
    const std::vector<ExecutionFrame>& frames = threadFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!it->inherited)
            return it->queue;
    }
    return nullptr;
}

bool threadRunsOn(const QueueCore* queue)
{
    const std::vector<ExecutionFrame>& frames = threadFrames();
    return std::any_of(frames.begin(), frames.end(),
        [queue](const ExecutionFrame& frame) { return frame.queue == queue && !frame.inherited; });
}

bool threadHolds(const QueueCore* queue)
{
    const std::vector<ExecutionFrame>& frames = threadFrames();
    return std::any_of(
        frames.begin(), frames.end(), [queue](const ExecutionFrame& frame) { return frame.queue == queue; });
}

bool isMainThread()
{
    // On Linux the initial thread's id equals the process id.
    static thread_local const bool isMain = ::gettid() == ::getpid();
    return isMain;
}

FrameScope::FrameScope(const QueueCore* queue)
{
    threadFrames().push_back({ queue, false });
}

FrameScope::~FrameScope()
{
    threadFrames().pop_back();
}

InheritedFramesScope::InheritedFramesScope(const std::vector<ExecutionFrame>& frames)
    : m_count(frames.size())
{
    std::vector<ExecutionFrame>& own = threadFrames();
    for (const ExecutionFrame& frame : frames)
        own.push_back({ frame.queue, true });
}

InheritedFramesScope::~InheritedFramesScope()
{
    std::vector<ExecutionFrame>& own = threadFrames();
    own.resize(own.size() - m_count);
}

} // namespace platform::detail
