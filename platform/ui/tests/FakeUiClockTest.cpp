// The fake clock fires due timers in time order, and never cancelled, dropped or orphaned ones.
#include "platform/ui/testing/FakeUiClock.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

// Exercises a clock whose time moves only through advance(), so timers are tested without waiting.
// A scheduled timer lives as long as the handle that schedule() returns, which is why the tests
// keep handles in locals even when they never read them.
TEST(FakeUiClock, fires_due_timers_in_time_order_during_advance)
{
    uitest::FakeUiClock clock;
    QStringList fired;
    const auto start = clock.now();
    auto late = clock.schedule(300ms, nullptr, [&] { fired << QStringLiteral("late"); });
    auto early = clock.schedule(100ms, nullptr, [&] {
        fired << QStringLiteral("early");
        EXPECT_EQ(clock.now() - start, 100ms);
    });
    auto same = clock.schedule(100ms, nullptr, [&] { fired << QStringLiteral("same time, set later"); });
    std::unique_ptr<UiClock::Timer> chained;
    // Fires at 150 ms and sets a 50 ms timer, due at 200 ms and so still within the advance to 250
    // ms. `chained` lives outside the callback, or the new timer would be dropped as the callback
    // returns.
    auto setter = clock.schedule(150ms, nullptr,
        [&] { chained = clock.schedule(50ms, nullptr, [&] { fired << QStringLiteral("set while advancing"); }); });
    clock.advance(250ms);
    EXPECT_EQ(fired, (QStringList { "early", "same time, set later", "set while advancing" }));
    EXPECT_EQ(clock.pendingTimers(), 1);
    EXPECT_TRUE(late->isActive());
    clock.advance(50ms);
    EXPECT_EQ(fired.last(), QStringLiteral("late"));
    EXPECT_EQ(clock.now() - start, 300ms);
}

TEST(FakeUiClock, a_cancelled_dropped_or_orphaned_timer_never_fires)
{
    uitest::FakeUiClock clock;
    int fired = 0;
    auto cancelled = clock.schedule(10ms, nullptr, [&] { ++fired; });
    cancelled->cancel();
    clock.schedule(10ms, nullptr, [&] { ++fired; }); // dropped at once
    auto* context = new QObject;
    auto orphaned = clock.schedule(10ms, context, [&] { ++fired; });
    delete context;
    clock.advance(1s);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(clock.pendingTimers(), 0);
}
