// Notification observers: observing until released with name and sender filters, and blocks run on
// a queue.
#include "core/foundation/Support/QMNotificationObserver.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace timing_test;

namespace {

// Each test builds its own notification center, registers an observer for this name and posts to
// it, so no observer carries over between tests. The first test passes no queue and reads the
// result right after the post returns; the second passes a queue and has to wait for it before
// reading. The blocks capture locals by reference, so those locals are declared before the
// observer and outlive it.
const QString kName = QStringLiteral("QMTimingTestNotification");

TEST(QMNotificationObserver, observes_until_released_with_name_and_sender_filters)
{
    platform::NotificationCenter center;
    int sender = 0, otherSender = 0;
    QStringList seen;
    auto observer = QMNotificationObserver::observer(center, kName, &sender, nullptr,
        [&](const platform::Notification& n) { seen << n.userInfo.value(QStringLiteral("k")).toString(); });
    ASSERT_TRUE(observer->isObserving());
    center.post(kName, &sender, { { QStringLiteral("k"), QStringLiteral("1") } });
    // Right name but wrong sender here, then right sender but wrong name, so each filter is tested
    // by itself.
    center.post(kName, &otherSender, { { QStringLiteral("k"), QStringLiteral("2") } });
    center.post(QStringLiteral("Other"), &sender, { { QStringLiteral("k"), QStringLiteral("3") } });
    EXPECT_EQ(seen, QStringList { "1" });

    // Destroying the observer object ends the observation, so the fourth post must leave the list
    // at "1".
    observer.reset();
    center.post(kName, &sender, { { QStringLiteral("k"), QStringLiteral("4") } });
    EXPECT_EQ(seen, QStringList { "1" });
}

TEST(QMNotificationObserver, a_queue_runs_the_block_off_the_posting_thread)
{
    platform::NotificationCenter center;
    platform::OperationQueue queue;
    // Atomic because the block writes these on the queue's thread while the test thread reads
    // them.
    std::atomic<bool> onQueue { false };
    std::atomic<int> calls { 0 };
    auto observer
        = QMNotificationObserver::observer(center, kName, nullptr, &queue, [&](const platform::Notification&) {
              onQueue = platform::OperationQueue::current() == &queue;
              ++calls;
          });
    center.post(kName);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onQueue);
}

} // namespace
