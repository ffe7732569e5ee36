// The notification observer token: ending delivery, keeping the sender filter, and main-thread
// delivery.
#include "QMXKit/Foundation/QMXNotificationObserver.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

namespace {
// Checks the observer token against notification centers local to each test, so registrations
// don't leak from one test to another. The handlers only count or set flags in local variables.
// The first two tests pass an empty fourth argument and read the counts right after posting, so
// they expect delivery before post() returns. The last uses the shorter call and has to run the
// main queue before its handler is seen.
const QString kName = QStringLiteral("QMXNotificationObserverTestNotification");
}

TEST(QMXNotificationObserver, dropping_or_stopping_the_token_ends_delivery)
{
    platform::NotificationCenter center;
    int calls = 0;
    auto dropped
        = addQmxNotificationObserver(center, kName, nullptr, {}, [&](const platform::Notification&) { ++calls; });
    center.post(kName);
    EXPECT_EQ(calls, 1);
    dropped.reset();
    center.post(kName);
    EXPECT_EQ(calls, 1) << "a released token still delivered";

    int stoppedCalls = 0;
    auto stopped = addQmxNotificationObserver(
        center, kName, nullptr, {}, [&](const platform::Notification&) { ++stoppedCalls; });
    EXPECT_EQ(stopped->center(), &center);
    EXPECT_TRUE(stopped->isObserving());
    stopped->stopObserving();
    EXPECT_EQ(stopped->center(), nullptr);
    EXPECT_FALSE(stopped->isObserving());
    // A second stop, and the later reset of a stopped token, must both be harmless.
    stopped->stopObserving();
    center.post(kName);
    stopped.reset();
    center.post(kName);
    EXPECT_EQ(stoppedCalls, 0);
}

TEST(QMXNotificationObserver, the_sender_filter_and_the_other_observers_are_kept)
{
    platform::NotificationCenter center;
    // Only the addresses of these two integers matter; they serve as sender identities.
    int sender = 0;
    int other = 0;
    int fromSender = 0;
    int any = 0;
    auto filtered
        = addQmxNotificationObserver(center, kName, &sender, {}, [&](const platform::Notification&) { ++fromSender; });
    auto unfiltered
        = addQmxNotificationObserver(center, kName, nullptr, {}, [&](const platform::Notification&) { ++any; });
    center.post(kName, &sender);
    center.post(kName, &other);
    EXPECT_EQ(fromSender, 1);
    // A null sender filter takes both posts, while the filtered observer counted one.
    EXPECT_EQ(any, 2);
    filtered.reset();
    center.post(kName, &sender);
    EXPECT_EQ(any, 3) << "stopping one token removed another registration";
}

TEST(QMXNotificationObserver, the_short_form_delivers_on_the_main_thread)
{
    platform::NotificationCenter center;
    std::atomic<int> calls { 0 };
    std::atomic<bool> onMainThread { false };
    QThread* mainThread = QThread::currentThread();
    auto token = addQmxNotificationObserver(center, kName, nullptr, [&](const platform::Notification& note) {
        // The flag is stored before the count rises, so a waiter that sees calls at 1 also sees
        // the final flag.
        onMainThread = QThread::currentThread() == mainThread && note.userInfo.value(QStringLiteral("k")) == 7;
        ++calls;
    });
    // Posted from a second thread, because direct delivery there would leave onMainThread false.
    std::thread poster([&] { center.post(kName, nullptr, { { QStringLiteral("k"), 7 } }); });
    // The main thread is blocked in this join, so post() must not wait for the handler.
    poster.join();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return calls.load() == 1; }, std::chrono::seconds(30)));
    EXPECT_TRUE(onMainThread.load());
}
