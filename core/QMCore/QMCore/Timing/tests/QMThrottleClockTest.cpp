// The throttles on a clock moved by hand: their delays are measured and
// their timers fired by the clock they were given, never by the wall clock.

#include "QMCore/Timing/QMBlockThrottle.h"
#include "QMCore/Timing/QMDeferredBlockThrottle.h"
#include "QMCore/Timing/QMTimingClock.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using platform::DispatchQueue;

namespace {

// Runs each block on the calling thread when its time comes (the queue is
// the one the throttle asked for; a serial queue is entered synchronously).
class HandMovedClock final : public QMTimingClock {
public:
    QDateTime now() const override { return m_now; }
    void runAfter(double seconds, const DispatchQueue& queue, std::function<void()> block) override
    {
        m_timers.push_back({ m_now.addMSecs(qint64(std::max(0.0, seconds) * 1000)), queue, std::move(block) });
    }
    void advance(double seconds)
    {
        const QDateTime end = m_now.addMSecs(qint64(seconds * 1000));
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->due <= end && (next == m_timers.end() || it->due < next->due))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            Timer timer = std::move(*next);
            m_timers.erase(next);
            m_now = std::max(m_now, timer.due);
            timer.queue.sync([&] { timer.block(); });
        }
        m_now = end;
    }
    size_t pending() const { return m_timers.size(); }

private:
    struct Timer {
        QDateTime due;
        DispatchQueue queue;
        std::function<void()> block;
    };
    QDateTime m_now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    std::vector<Timer> m_timers;
};

TEST(QMTimingClock, a_block_throttle_spaces_its_runs_by_the_clock_it_was_given)
{
    auto clock = std::make_shared<HandMovedClock>();
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.clock.block"));
    std::vector<QDateTime> runs;
    auto throttle = QMBlockThrottle::create(queue, 4.0, [&] { runs.push_back(clock->now()); }, clock);

    throttle->scheduleWork();
    clock->advance(0);
    ASSERT_EQ(runs.size(), 1u); // the first request runs at once
    clock->advance(1);
    throttle->scheduleWork();
    clock->advance(2.9);
    EXPECT_EQ(runs.size(), 1u); // 3.9 s after the run: still held back
    clock->advance(0.1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].msecsTo(runs[1]), 4000);
    EXPECT_EQ(throttle->lastRun(), runs[1]);
}

TEST(QMTimingClock, a_deferred_throttle_runs_once_a_full_interval_after_the_last_request)
{
    auto clock = std::make_shared<HandMovedClock>();
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.clock.deferred"));
    std::vector<QDateTime> runs;
    const QDateTime start = clock->now();
    auto throttle = QMDeferredBlockThrottle::create(10.0, queue, [&] { runs.push_back(clock->now()); }, clock);

    throttle->scheduleDeferredWork();
    clock->advance(6);
    throttle->scheduleDeferredWork();
    clock->advance(9.5);
    queue.sync([] {});
    EXPECT_TRUE(runs.empty()); // the first wait was pushed back
    clock->advance(0.5);
    queue.sync([] {}); // the handler is handed to its queue
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(start.msecsTo(runs[0]), 16000);
    EXPECT_EQ(clock->pending(), 0u);
}

} // namespace
