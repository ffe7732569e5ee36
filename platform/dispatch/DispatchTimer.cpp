// The timer source: one-shot and repeating ticks on a queue, merged when overdue, until cancelled
// or its last copy goes.
#include "platform/dispatch/DispatchTimer.h"

#include "platform/dispatch/internal/DelayScheduler.h"

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

using Clock = detail::DelayScheduler::Clock;

constexpr std::chrono::nanoseconds kShortestRepeatInterval = std::chrono::milliseconds(1);

} // namespace

// Shared with the scheduler and the queued ticks; the user's copies reach it
// through Owner, whose end cancels the timer.
struct DispatchTimer::State : std::enable_shared_from_this<State> {
    State(DispatchQueue queue, std::chrono::nanoseconds interval, Mode mode, std::function<void()> handler)
        : queue(std::move(queue))
        , interval(interval)
        , mode(mode)
        , handler(std::make_shared<std::function<void()>>(std::move(handler)))
    {
    }

    void arm(Clock::time_point deadline)
    {
        detail::DelayScheduler::shared().schedule(
            deadline, [self = shared_from_this(), deadline] { self->fire(deadline); });
    }

    // On the scheduler thread at `deadline`.
    void fire(Clock::time_point deadline)
    {
        std::unique_lock lock(mutex);
        if (cancelled || fired)
            return;
        if (!tickPending) {
            tickPending = true;
            queue.async([self = shared_from_this()] { self->tick(); });
        }
        if (mode == Mode::OneShot)
            return;
        // Keep the cadence; deadlines missed while the process was busy are
        // skipped rather than fired in a burst.
        Clock::time_point next = deadline + interval;
        const Clock::time_point now = Clock::now();
        if (next <= now)
            next += ((now - next) / interval + 1) * interval;
        lock.unlock();
        arm(next);
    }

    // On the timer's queue.
    void tick()
    {
        std::shared_ptr<std::function<void()>> current;
        {
            std::lock_guard lock(mutex);
            tickPending = false;
            if (cancelled || fired)
                return;
            current = handler;
            if (mode == Mode::OneShot) {
                // The timer is done and lets go of the handler.
                fired = true;
                handler.reset();
            }
        }
        if (current && *current)
            (*current)();
    }

    void start(std::chrono::nanoseconds initialDelay)
    {
        {
            std::lock_guard lock(mutex);
            if (started || cancelled)
                return;
            started = true;
        }
        arm(dispatchDeadline(initialDelay));
    }

    void cancel()
    {
        std::shared_ptr<std::function<void()>> released;
        {
            std::lock_guard lock(mutex);
            cancelled = true;
            released = std::move(handler);
        }
        // `released` dies here, outside the lock: the handler's captures may
        // do anything in their destructors.
    }

    mutable std::mutex mutex;
    const DispatchQueue queue;
    const std::chrono::nanoseconds interval;
    const Mode mode;
    std::shared_ptr<std::function<void()>> handler;
    bool started = false;
    bool cancelled = false;
    // A one-shot timer whose tick has run.
    bool fired = false;
    bool tickPending = false;
};

struct DispatchTimer::Owner {
    explicit Owner(std::shared_ptr<State> state)
        : state(std::move(state))
    {
    }
    ~Owner() { state->cancel(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    const std::shared_ptr<State> state;
};

DispatchTimer::DispatchTimer(
    DispatchQueue queue, std::chrono::nanoseconds interval, Mode mode, std::function<void()> handler)
{
    if (mode == Mode::Repeating)
        interval = std::max(interval, kShortestRepeatInterval);
    else
        interval = std::max(interval, std::chrono::nanoseconds::zero());
    m_owner = std::make_shared<Owner>(std::make_shared<State>(std::move(queue), interval, mode, std::move(handler)));
}

DispatchTimer DispatchTimer::oneShot(DispatchQueue queue, std::chrono::nanoseconds delay, std::function<void()> handler)
{
    return DispatchTimer(std::move(queue), delay, Mode::OneShot, std::move(handler));
}

DispatchTimer DispatchTimer::repeating(
    DispatchQueue queue, std::chrono::nanoseconds interval, std::function<void()> handler)
{
    return DispatchTimer(std::move(queue), interval, Mode::Repeating, std::move(handler));
}

void DispatchTimer::start() const
{
    m_owner->state->start(m_owner->state->interval);
}

void DispatchTimer::start(std::chrono::nanoseconds initialDelay) const
{
    m_owner->state->start(initialDelay);
}

void DispatchTimer::cancel() const
{
    m_owner->state->cancel();
}

bool DispatchTimer::isCancelled() const
{
    std::lock_guard lock(m_owner->state->mutex);
    return m_owner->state->cancelled;
}

DispatchQueue DispatchTimer::queue() const
{
    return m_owner->state->queue;
}

std::chrono::nanoseconds DispatchTimer::interval() const
{
    return m_owner->state->interval;
}

DispatchTimer::Mode DispatchTimer::mode() const
{
    return m_owner->state->mode;
}

} // namespace platform
