// The timer source: one-shot timing, cancelled or unstarted timers, cancelling from its queue or
// elsewhere, last-copy release, and zero-delay starts.
#include "platform/dispatch/DispatchTimer.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatchtest::Counter;
using dispatchtest::kHangGuard;
using platform::DispatchQueue;
using platform::DispatchTimer;

namespace {

// Returns once a block queued on `queue` `delay` from now has run. Deadlines
// are served in order and the queue is serial, so by then every tick due
// before it has run as well.
void waitPast(const DispatchQueue& queue, std::chrono::milliseconds delay)
{
    std::promise<void> reached;
    queue.after(delay, [&] { reached.set_value(); });
    // A failed ASSERT ends only this helper and is recorded as a failure; the calling test goes
    // on.
    ASSERT_EQ(reached.get_future().wait_for(kHangGuard), std::future_status::ready);
}

} // namespace

TEST(DispatchTimer, one_shot_fires_exactly_once_no_earlier_than_its_delay)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.timer.once"));
    using Clock = std::chrono::steady_clock;
    std::atomic<int> fired { 0 };
    std::atomic<bool> onQueue { false };
    // A plain value is enough: the handler writes it on the queue, and the test reads it after
    // waitPast has run a later block on that same serial queue.
    Clock::time_point firedAt {};
    const DispatchTimer timer = DispatchTimer::oneShot(queue, 20ms, [&] {
        firedAt = Clock::now();
        onQueue = queue.isCurrent();
        fired.fetch_add(1);
    });
    // Taken before start(), so the measured span includes the whole delay and a slow machine can
    // only lengthen it.
    const Clock::time_point start = Clock::now();
    timer.start();
    timer.start(); // no second arming
    // 120ms is six times the delay, which leaves room for a wrong second shot to show up in the
    // count.
    waitPast(queue, 120ms);
    EXPECT_EQ(fired.load(), 1);
    EXPECT_TRUE(onQueue.load());
    EXPECT_GE(firedAt - start, 20ms);
    // Having fired does not count as being cancelled.
    EXPECT_FALSE(timer.isCancelled());
}

TEST(DispatchTimer, cancelled_or_never_started_timer_never_fires)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.timer.cancelled"));
    std::atomic<int> fired { 0 };
    // Each case acts on a fresh one-shot and a fresh repeating timer. Both add to the same count,
    // which must stay at zero through all three cases.
    const struct {
        const char* name;
        std::function<void(const DispatchTimer&)> act;
    } cases[] = {
        { "cancelled after start",
            [](const DispatchTimer& t) {
                t.start();
                t.cancel();
            } },
        { "cancelled before start",
            [](const DispatchTimer& t) {
                t.cancel();
                t.start();
            } },
        { "never started", [](const DispatchTimer&) {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DispatchTimer oneShot = DispatchTimer::oneShot(queue, 10ms, [&] { fired.fetch_add(1); });
        const DispatchTimer repeating = DispatchTimer::repeating(queue, 5ms, [&] { fired.fetch_add(1); });
        c.act(oneShot);
        c.act(repeating);
        // Time enough for the 10ms shot and about a dozen 5ms ticks, had either timer been live.
        waitPast(queue, 60ms);
        EXPECT_EQ(fired.load(), 0);
    }
}

TEST(DispatchTimer, repeating_timer_cancelled_from_its_own_queue_stops_at_once)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.timer.repeat"));
    constexpr int kTicks = 5;
    int ticks = 0; // queue only
    // Declared ahead of the timer so that the handler can capture it by reference and cancel
    // through it. It is filled before start(), so the handler never finds it empty.
    std::unique_ptr<DispatchTimer> timer;
    Counter reached;
    timer = std::make_unique<DispatchTimer>(DispatchTimer::repeating(queue, 2ms, [&] {
        if (++ticks == kTicks) {
            // Long enough for the next tick to be queued behind this one.
            testsupport::letTimePassBlocked(20ms);
            timer->cancel();
            reached.increment();
        }
    }));
    timer->start(0ms);
    ASSERT_TRUE(reached.waitFor(1));
    EXPECT_TRUE(timer->isCancelled());
    // Twenty more intervals pass here; a tick that was already queued when cancel() came would
    // raise the count to 6.
    waitPast(queue, 40ms);
    // The count is a plain int owned by the queue, so it is read there and not from this thread.
    EXPECT_EQ(queue.sync([&] { return ticks; }), kTicks);
}

TEST(DispatchTimer, repeating_timer_cancelled_from_another_thread_stops)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.timer.cross"));
    std::atomic<int> ticks { 0 };
    Counter progress;
    const DispatchTimer timer = DispatchTimer::repeating(queue, 1ms, [&] {
        ticks.fetch_add(1);
        progress.increment();
    });
    timer.start();
    // Three ticks show that the timer really repeats before it is cancelled.
    ASSERT_TRUE(progress.waitFor(3));
    timer.cancel();
    queue.sync([] {}); // a handler that was running when cancel() came has ended
    // Read after the sync, not right after cancel(), because a handler still running at that
    // moment may add one more tick.
    const int atCancel = ticks.load();
    waitPast(queue, 30ms);
    EXPECT_EQ(ticks.load(), atCancel);
}

TEST(DispatchTimer, releasing_the_last_copy_stops_it_and_frees_the_handler)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.timer.release"));
    std::atomic<int> ticks { 0 };
    Counter progress;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        // The handler captures the token by value, so the token lives as long as the handler does.
        const DispatchTimer timer = DispatchTimer::repeating(queue, 1ms, [&, token] {
            ticks.fetch_add(1);
            progress.increment();
        });
        // Drops the test's own reference. From here only the handler keeps the token alive, and
        // the weak pointer expires when the handler is destroyed.
        token.reset();
        const DispatchTimer copy = timer;
        // Starts through the copy, which also shows that both handles drive one timer. Both go out
        // of scope at the end of this block.
        copy.start();
        ASSERT_TRUE(progress.waitFor(2));
    }
    // Lets a handler that was running at the release finish, so that the count read next is final.
    queue.sync([] {});
    const int atRelease = ticks.load();
    waitPast(queue, 30ms);
    EXPECT_EQ(ticks.load(), atRelease);
    EXPECT_TRUE(watch.expired());
}

TEST(DispatchTimer, start_with_zero_delay_fires_at_once_then_every_interval)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.timer.now"));
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> at; // queue only
    Counter progress;
    const DispatchTimer timer = DispatchTimer::repeating(queue, 15ms, [&] {
        at.push_back(Clock::now());
        progress.increment();
    });
    const Clock::time_point start = Clock::now();
    timer.start(0ms);
    ASSERT_TRUE(progress.waitFor(3));
    timer.cancel();
    // The vector belongs to the queue, so it is copied there. Ticks between the third one and the
    // cancel may have made it longer than three.
    const auto times = queue.sync([&] { return at; });
    ASSERT_GE(times.size(), 3u);
    // Lower bounds only: the third tick is due two intervals after the start.
    EXPECT_GE(times[2] - start, 30ms);
}
