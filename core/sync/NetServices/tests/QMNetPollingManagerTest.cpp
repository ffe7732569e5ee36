// The poll manager: accepted intervals, polling once per interval, imported keys, reachability
// nudges and extra-long mode.
#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace net_polling_manager_test {

using timing_test::FakeClock;

// Counts the poll notifications sent through the process-wide center. The observer captures this
// object's address, so the counter must stay where it was built.
class PollCounter {
public:
    PollCounter()
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(
            QMNetServicesPollNowNotification, nullptr, {}, [this](const platform::Notification&) { ++m_count; }))
    {
    }
    int count() const { return m_count; }

private:
    // Declared before the token, so the count exists before the observer can fire and is destroyed
    // after the token.
    std::atomic<int> m_count = 0;
    platform::ObserverToken m_token;
};

// Reachability is set by the test, and reset() is counted to show that starting the manager resets
// the monitor once.
class TestMonitor final : public QMNetworkMonitor {
public:
    bool reachable = true;
    int resets = 0;
    bool isReachableViaWiFi() const override { return reachable; }
    bool isLowDataModeEnabled() const override { return false; }
    void reset() override { ++resets; }
    void cancelPathMonitor() override { }
};

class TestVisibility final : public QMAppVisibility {
public:
    std::atomic<bool> visible = true;
    bool isAnyWindowVisible() const override { return visible; }
};

class QMNetPollingManagerTest : public ::testing::Test {
protected:
    // The shared monitor is global, so it is installed for each test and cleared afterwards. The
    // manager member is built before this runs, so the test monitor is in place just from here on.
    void SetUp() override { QMNetworkMonitor::setShared(monitor); }
    void TearDown() override { QMNetworkMonitor::setShared(nullptr); }
    void start() { manager->start(QMWebSession {}, {}); }

    std::shared_ptr<TestMonitor> monitor = std::make_shared<TestMonitor>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<QMNetPollingManager> manager = std::make_shared<QMNetPollingManager>(clock);
    PollCounter polls;
};

TEST(QMNetPollingInterval, from_seconds_accepts_only_the_three_intervals)
{
    // Values must match exactly: 30.5 is not rounded to 30, and 25, which is the threshold of the
    // short interval, is no interval itself.
    const std::vector<std::pair<double, std::optional<QMNetPollingInterval>>> cases = {
        { 30, QMNetPollingInterval::short_ },
        { 120, QMNetPollingInterval::long_ },
        { 180, QMNetPollingInterval::extraLong },
        { 0, std::nullopt },
        { 25, std::nullopt },
        { 30.5, std::nullopt },
        { -30, std::nullopt },
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(QMNetPollingIntervalFromSeconds(seconds), expected) << seconds;
    // Each threshold lies 5 seconds below its interval, so a tick that comes a little early still
    // posts, while one close after another post does not.
    EXPECT_EQ(QMNetPollingIntervalThreshold(QMNetPollingInterval::short_), 25);
    EXPECT_EQ(QMNetPollingIntervalThreshold(QMNetPollingInterval::long_), 115);
    EXPECT_EQ(QMNetPollingIntervalThreshold(QMNetPollingInterval::extraLong), 175);
}

TEST_F(QMNetPollingManagerTest, never_started_never_polls)
{
    // The handle has to be kept, since releasing it removes the criterion. A criterion that says
    // yes does not start the manager by itself.
    const auto handle = manager->addCriteria("always", [](const QMNetPollingManager&) { return true; });
    clock->advance(600.0);
    EXPECT_FALSE(manager->isRunning());
    EXPECT_FALSE(manager->hasTimer());
    EXPECT_EQ(polls.count(), 0);
}

TEST_F(QMNetPollingManagerTest, started_polls_once_per_interval_after_the_first_threshold)
{
    start();
    EXPECT_TRUE(manager->isRunning());
    EXPECT_EQ(monitor->resets, 1);
    // Advancing by zero runs what is already due without moving time. The manager counts from its
    // creation, so its age here is 0, below 25.
    clock->advance(0.0); // the immediate tick, too soon after creation
    EXPECT_EQ(polls.count(), 0);
    // Each row: seconds to move on, polls posted in total afterwards.
    const std::vector<std::pair<double, int>> steps = { { 29.0, 0 }, { 1.0, 1 }, { 29.0, 1 }, { 1.0, 2 }, { 30.0, 3 } };
    for (const auto& [seconds, total] : steps) {
        clock->advance(seconds);
        EXPECT_EQ(polls.count(), total) << "after " << seconds;
    }
    manager->stop({});
    EXPECT_FALSE(manager->hasTimer());
    clock->advance(120.0);
    EXPECT_EQ(polls.count(), 3);
}

TEST_F(QMNetPollingManagerTest, imported_keys_and_a_tick_within_the_threshold_post_once)
{
    start();
    clock->advance(0.0); // the immediate tick, too soon to post
    // At 26 seconds the threshold of 25 has passed but the tick at 30 has not come, so the post
    // that follows can be due just to the imported keys.
    clock->advance(26.0);
    platform::NotificationCenter::defaultCenter().post(QMImportedCryptoKeysNotification);
    clock->advance(0.0);
    EXPECT_EQ(polls.count(), 1);
    clock->advance(4.0); // the tick at 30 s finds the last post 4 s old
    EXPECT_EQ(polls.count(), 1);
    clock->advance(26.0); // no tick: next is at 60 s
    // Time is now 56 seconds and the last post was at 26, so 30 seconds have passed and the keys
    // may post again.
    platform::NotificationCenter::defaultCenter().post(QMImportedCryptoKeysNotification);
    clock->advance(0.0);
    EXPECT_EQ(polls.count(), 2);
}

TEST_F(QMNetPollingManagerTest, reachability_nudges_only_when_reachable)
{
    start();
    clock->advance(0.0);
    // 27 seconds is past the threshold, so reachability alone decides whether the nudge posts.
    clock->advance(27.0);
    monitor->reachable = false;
    platform::NotificationCenter::defaultCenter().post(QMReachabilityStatusDidChangeNotification);
    clock->advance(0.0);
    EXPECT_EQ(polls.count(), 0);
    // The clock has not moved since the refused nudge, which shows that the refusal did not count
    // as a post.
    monitor->reachable = true;
    platform::NotificationCenter::defaultCenter().post(QMReachabilityStatusDidChangeNotification);
    clock->advance(0.0);
    EXPECT_EQ(polls.count(), 1);
}

TEST_F(QMNetPollingManagerTest, extra_long_mode_and_restore)
{
    manager->restorePollingStateFromExtraLong(); // not extra long: nothing
    EXPECT_EQ(manager->pollInterval(), QMNetPollingInterval::short_);
    // Chosen before the start, the long interval must still hold once the manager runs.
    manager->useExtraLongPollingAndRememberState(); // held back: no timer built
    EXPECT_FALSE(manager->hasTimer());
    start();
    clock->advance(0.0);
    // Each row: seconds to move on, polls in total afterwards.
    const std::vector<std::pair<double, int>> steps = { { 30.0, 0 }, { 150.0, 1 }, { 30.0, 1 }, { 150.0, 2 } };
    for (const auto& [seconds, total] : steps) {
        clock->advance(seconds);
        EXPECT_EQ(polls.count(), total) << "after " << seconds;
    }
    clock->advance(20.0); // 20 s after the last post
    manager->restorePollingStateFromExtraLong();
    EXPECT_EQ(manager->pollInterval(), QMNetPollingInterval::short_);
    clock->advance(0.0); // the rebuilt timer ticks at once: 20 s is too soon
    // 45 seconds have passed since the last post, yet nothing is sent because the rebuilt timer
    // has no tick until 30 seconds after the restore.
    clock->advance(25.0);
    EXPECT_EQ(polls.count(), 2);
    clock->advance(5.0); // 30 s later: the short interval again
    EXPECT_EQ(polls.count(), 3);
}

TEST_F(QMNetPollingManagerTest, polls_only_while_a_window_is_visible)
{
    auto visibility = std::make_shared<TestVisibility>();
    start();
    const auto handle = manager->addVisibilityCriteria(visibility);
    clock->advance(30.0);
    EXPECT_EQ(polls.count(), 1);
    visibility->visible = false;
    // Changing the flag has no effect until the criteria are evaluated again, which this call
    // does.
    manager->checkToStartOrStop(); // the application reports the change
    EXPECT_FALSE(manager->isRunning());
    EXPECT_FALSE(manager->hasTimer());
    clock->advance(90.0);
    EXPECT_EQ(polls.count(), 1);
    visibility->visible = true;
    manager->checkToStartOrStop();
    // The last post was at 30 seconds and it is now 120, so the immediate tick is well past the
    // threshold and posts without waiting for a full interval.
    clock->advance(0.0); // an immediate tick on showing a window again
    EXPECT_EQ(polls.count(), 2);
}

TEST_F(QMNetPollingManagerTest, releasing_a_blocking_criterion_restarts_on_the_main_queue)
{
    start();
    // Adding a criterion evaluates it at once, so one refusal stops a running manager before
    // addCriteria() returns.
    auto handle = manager->addCriteria("blocked", [](const QMNetPollingManager&) { return false; });
    EXPECT_FALSE(manager->isRunning());
    clock->advance(60.0);
    EXPECT_EQ(polls.count(), 0);
    handle.reset();
    EXPECT_FALSE(manager->isRunning()); // removal waits for the main queue
    platform::DispatchQueue::drainMainQueue();
    EXPECT_TRUE(manager->isRunning());
    // The manager was made 60 seconds ago and has not posted since, so the first tick after the
    // restart posts straight away.
    clock->advance(0.0);
    EXPECT_EQ(polls.count(), 1);
}

TEST_F(QMNetPollingManagerTest, releasing_a_handle_after_the_manager_is_gone_does_nothing)
{
    auto handle = manager->addCriteria("late", [](const QMNetPollingManager&) { return true; });
    // The handle now outlives its manager. Releasing it may still queue work, so the main queue is
    // drained to show that the work copes with the manager being gone.
    manager.reset();
    handle.reset();
    platform::DispatchQueue::drainMainQueue();
    clock->advance(60.0);
    EXPECT_EQ(polls.count(), 0);
}

} // namespace net_polling_manager_test
