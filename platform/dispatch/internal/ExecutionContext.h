#pragma once
// What the calling thread is executing on: a per-thread stack of the queues
// whose blocks are running on it, innermost last. A sync caller that runs its
// block on its own thread holds both the outer and the inner queue, which is
// how a sync back onto a held queue is recognised as a deadlock.

#include <vector>

namespace platform::detail {

class QueueCore;

struct ExecutionFrame {
    const QueueCore* queue;
    // Held on behalf of another thread that is blocked until this block ends
    // (a sync onto the main queue); counts for deadlock detection only.
    bool inherited;
};

const std::vector<ExecutionFrame>& currentFrames();

// The innermost queue running on this thread, or null.
const QueueCore* currentQueue();

// True when `queue` runs on this thread (inherited frames excluded).
bool threadRunsOn(const QueueCore* queue);

// True when `queue` runs on this thread or is held by a thread blocked on it.
bool threadHolds(const QueueCore* queue);

// True on the process's initial thread, which is where the main queue runs.
bool isMainThread();

class FrameScope {
public:
    explicit FrameScope(const QueueCore* queue);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};

// Pushes another thread's frames as inherited ones for the scope's lifetime.
class InheritedFramesScope {
public:
    explicit InheritedFramesScope(const std::vector<ExecutionFrame>& frames);
    ~InheritedFramesScope();
    InheritedFramesScope(const InheritedFramesScope&) = delete;
    InheritedFramesScope& operator=(const InheritedFramesScope&) = delete;

private:
    std::size_t m_count;
};

} // namespace platform::detail
