#include "platform/dispatch/internal/ExecutionContext.h"

#include <algorithm>

#include <unistd.h>

namespace platform::detail {

namespace {

    thread_local std::vector<ExecutionFrame> t_frames;

} // namespace

const std::vector<ExecutionFrame>& currentFrames() { return t_frames; }

const QueueCore* currentQueue()
{
    for (auto it = t_frames.rbegin(); it != t_frames.rend(); ++it) {
        if (!it->inherited)
            return it->queue;
    }
    return nullptr;
}

bool threadRunsOn(const QueueCore* queue)
{
    return std::any_of(t_frames.begin(), t_frames.end(),
        [queue](const ExecutionFrame& frame) { return frame.queue == queue && !frame.inherited; });
}

bool threadHolds(const QueueCore* queue)
{
    return std::any_of(
        t_frames.begin(), t_frames.end(), [queue](const ExecutionFrame& frame) { return frame.queue == queue; });
}

bool isMainThread()
{
    // On Linux the initial thread's id equals the process id.
    static thread_local const bool isMain = ::gettid() == ::getpid();
    return isMain;
}

FrameScope::FrameScope(const QueueCore* queue) { t_frames.push_back({ queue, false }); }

FrameScope::~FrameScope() { t_frames.pop_back(); }

InheritedFramesScope::InheritedFramesScope(const std::vector<ExecutionFrame>& frames)
    : m_count(frames.size())
{
    for (const ExecutionFrame& frame : frames)
        t_frames.push_back({ frame.queue, true });
}

InheritedFramesScope::~InheritedFramesScope() { t_frames.resize(t_frames.size() - m_count); }

} // namespace platform::detail
