// The kit's clock over a window clock: everything it runs waits for the
// window clock, never for the wall clock.

#include "QMXKit/EditController/QMXUiClock.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

// Runs QMXUiClock over a fake window clock that the tests move by hand with advance, so delays,
// order and cancelling are checked without real waiting. Blocks and timers record that they ran in
// local variables, which the tests read after each step in time.
TEST(QMXUiClock, blocks_and_timers_run_when_the_window_clock_reaches_them)
{
    // Locals are destroyed in reverse order, so the window clock outlives the clock built over it.
    platform::uitest::FakeUiClock windowClock;
    QMXUiClock clock(windowClock);
    const QDateTime start = clock.now();
    std::vector<QString> runs;

    // The four are set up for 300, 200, 100 and 400 ms, so the order expected below follows the
    // due times and not the order of the calls.
    clock.schedule(clock.monotonicNow() + 300ms, [&] { runs.push_back(QStringLiteral("scheduled")); });
    clock.runAfter(0.2, platform::DispatchQueue::main(), [&] { runs.push_back(QStringLiteral("main")); });
    const platform::DispatchQueue serial = platform::DispatchQueue::serial(QStringLiteral("test.uiclock"));
    clock.runAfter(0.1, serial, [&] { runs.push_back(QStringLiteral("serial")); });
    auto timer = clock.makeTimer([&] { runs.push_back(QStringLiteral("timer")); });
    timer->setFireDate(start.addMSecs(400));

    // One millisecond short of the earliest block, due at 100 ms.
    windowClock.advance(99ms);
    EXPECT_TRUE(runs.empty());
    // This brings the total to 499 ms, past the last due time of 400 ms, so a single step has to
    // run all four in order.
    windowClock.advance(400ms);
    EXPECT_EQ(runs,
        (std::vector<QString> {
            QStringLiteral("serial"), QStringLiteral("main"), QStringLiteral("scheduled"), QStringLiteral("timer") }));
    EXPECT_EQ(start.msecsTo(clock.now()), 499);
}

TEST(QMXUiClock, a_timer_fires_once_per_date_and_not_while_suspended_or_cancelled)
{
    platform::uitest::FakeUiClock windowClock;
    QMXUiClock clock(windowClock);
    int fired = 0;
    auto timer = clock.makeTimer([&] { ++fired; });

    timer->setFireDate(clock.now().addSecs(1));
    timer->suspend();
    windowClock.advance(2s);
    EXPECT_EQ(fired, 0);
    timer->resume(); // its date has passed: it fires at once
    // A step of zero gives due work a chance to run without moving the time.
    windowClock.advance(0ms);
    EXPECT_EQ(fired, 1);
    windowClock.advance(5s);
    EXPECT_EQ(fired, 1); // one shot

    timer->setFireDate(clock.now().addSecs(1));
    timer->setFireDate(clock.now().addSecs(3)); // moved: the first date is gone
    // Two seconds on, the replaced date at 1 s has passed and the new one at 3 s has not.
    windowClock.advance(2s);
    EXPECT_EQ(fired, 1);
    windowClock.advance(1s);
    EXPECT_EQ(fired, 2);

    timer->setFireDate(clock.now().addSecs(1));
    timer->cancel();
    windowClock.advance(2s);
    EXPECT_EQ(fired, 2);
}

TEST(QMXUiClock, cancelling_all_drops_the_pending_blocks)
{
    platform::uitest::FakeUiClock windowClock;
    QMXUiClock clock(windowClock);
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    // The pointer is moved into the block, which leaves the block as its owner; the weak pointer
    // then shows whether the block still exists.
    clock.runAfter(1, platform::DispatchQueue::main(), [held = std::move(held)] { ++*held; });
    EXPECT_FALSE(watch.expired());
    clock.cancelAll();
    // The block must be destroyed by cancelAll itself, not merely skipped when its time comes, so
    // that what it captured is released at once.
    EXPECT_TRUE(watch.expired());
    windowClock.advance(2s);
}
