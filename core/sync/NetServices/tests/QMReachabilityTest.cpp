// The reachability object against a stand-in platform target.

#include "core/sync/NetServices/Network/QMNetworkMonitor.h"
#include "core/sync/NetServices/Network/QMReachability.h"
#include "core/sync/NetServices/tests/QMNetworkPathTestDoubles.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

namespace network_path_test {

// Runs the real reachability object on a fake target. The test and the fake share one record: the
// test sets flags or a refusal in it and reads back the callback and queue that monitoring
// registered.
class QMReachabilityTest : public ::testing::Test {
protected:
    // Must stay above the reachability member: members are initialised in declaration order, and
    // the next initialiser passes this record to the fake.
    std::shared_ptr<FakeReachabilityTarget::Record> target = std::make_shared<FakeReachabilityTarget::Record>();
    std::shared_ptr<QMReachability> reachability
        = QMReachability::withTarget(std::make_unique<FakeReachabilityTarget>(target));
    // The platform's callback with new flags, on the queue it was given.
    void platformReports(quint32 flags)
    {
        // Callback and queue are copied under the lock and used after it is released, so the mutex
        // is not held while the callback runs. The sync call returns once the callback has
        // finished. The flags go to the callback alone; the flags stored in the record stay as
        // they were.
        FakeReachabilityTarget::Callback callback;
        std::optional<platform::DispatchQueue> queue;
        {
            std::lock_guard lock(target->mutex);
            callback = target->callback;
            queue = target->queue;
        }
        // Fails if nothing is registered, so this helper can be used only while monitoring is on.
        ASSERT_TRUE(callback && queue);
        queue->sync([&] { callback(flags); });
    }
    // Waits for work already on the object's queue, by running an empty block behind it. Counts
    // taken after a start are dependable only after this call.
    void settle()
    {
        reachability->queue().sync([] {});
    }

    PostCounter posts { QMReachabilityStatusDidChangeNotification };
};

TEST_F(QMReachabilityTest, flags_decide_reachability)
{
    // Reachable needs the reachable flag set and the intervention flag clear, and other bits make
    // no difference. An empty flags value stands for a query the platform fails, which reads as
    // not reachable.
    struct Case {
        const char* name;
        std::optional<quint32> flags;
        bool reachable;
        bool logsIntervention;
    };
    const QList<Case> cases {
        { "reachable", QMReachabilityFlagReachable, true, false },
        { "reachable with other bits", QMReachabilityFlagReachable | 0x40000, true, false },
        { "not reachable", 0x4, false, false },
        { "reachable, intervention required", QMReachabilityFlagReachable | QMReachabilityFlagInterventionRequired,
            false, true },
        { "the platform cannot tell", std::nullopt, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(target->mutex);
            target->flags = c.flags;
        }
        // A new capture for each row, so that a message logged for one row is not taken for
        // another's.
        storeside::LogCapture log;
        EXPECT_EQ(reachability->isReachable(), c.reachable);
        EXPECT_EQ(reachability->isReachableViaWiFi(), c.reachable);
        EXPECT_FALSE(reachability->isReachableViaWWAN());
        const QStringList messages = log.messages();
        // Pins the whole message with the combined value: the row that sets both named flags gives
        // 0x12. In the other rows the message must be absent.
        EXPECT_EQ(messages.contains(QStringLiteral("Reporting network not reachable because user-intervention-required "
                                                   "flag is set. Full flags: 0x12")),
            c.logsIntervention)
            << messages.join('\n').toStdString();
        if (!c.flags) {
            // A failed query gives flags of 0 and logs the error, so a caller sees it as
            // unreachable and not as an error.
            EXPECT_EQ(reachability->reachabilityFlags(), 0u);
            EXPECT_TRUE(log.messages().contains(
                QStringLiteral("QMReachability reachabilityFlags SCError: Operation not permitted")))
                << log.messages().join('\n').toStdString();
        }
    }
}

TEST_F(QMReachabilityTest, monitoring_posts_the_current_state_once_then_only_changes)
{
    reachability->startMonitoring();
    EXPECT_TRUE(reachability->isMonitoring());
    settle();
    EXPECT_EQ(posts.count(), 1);
    // A second start does nothing.
    reachability->startMonitoring();
    settle();
    EXPECT_EQ(posts.count(), 1);

    platformReports(QMReachabilityFlagReachable);
    // The count stays at 1 because the state posted at the start was already reachable. The report
    // of 0 then makes it 2, and repeating 0 leaves it there.
    EXPECT_EQ(posts.count(), 1);
    platformReports(0);
    EXPECT_EQ(posts.count(), 2);
    EXPECT_FALSE(reachability->isReachable());
    platformReports(0);
    EXPECT_EQ(posts.count(), 2);

    // Stopped, the cached flags go; a new start posts the state again.
    reachability->stopMonitoring();
    EXPECT_FALSE(reachability->isMonitoring());
    {
        std::lock_guard lock(target->mutex);
        // Stopping must take both the callback and the queue off the target, so that the platform
        // has nothing left to call.
        EXPECT_FALSE(target->callback);
        EXPECT_FALSE(target->queue);
    }
    reachability->startMonitoring();
    settle();
    EXPECT_EQ(posts.count(), 3);
    EXPECT_EQ(reachability->queue().label(), QStringLiteral("com.fernwright.reachability"));
}

TEST_F(QMReachabilityTest, a_refused_callback_leaves_it_not_monitoring_and_logged)
{
    {
        // The refusal has to be in place before monitoring starts, because that is when the
        // callback is registered.
        std::lock_guard lock(target->mutex);
        target->refuseCallback = true;
    }
    storeside::LogCapture log;
    reachability->startMonitoring();
    // Waiting on the queue gives a wrongly scheduled first post time to show up before the count
    // is checked.
    settle();
    EXPECT_FALSE(reachability->isMonitoring());
    EXPECT_EQ(posts.count(), 0);
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("QMReachability startMonitoring SCError: Operation not permitted")))
        << log.messages().join('\n').toStdString();
}

TEST(QMReachabilityHost, the_platform_target_needs_a_host_name)
{
    EXPECT_EQ(QMReachabilityTarget::platform(QString()), nullptr);
    // Only creation is checked. No flags are queried, so the result does not depend on the network
    // of the machine running the test.
    EXPECT_NE(QMReachability::withHostname(QStringLiteral("sync.example.com")), nullptr);
}

} // namespace network_path_test
