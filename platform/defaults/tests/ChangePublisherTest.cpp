// The change publisher: main-thread sends reach subscribers at once, other threads' later, and a
// destroyed publisher's queued event is dropped.
#include "platform/defaults/ChangePublisher.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

// Sends events from the main thread and from short-lived background threads, and counts callback
// runs in captured variables. A background send only queues an event, so the tests must pump the
// main queue with runMainQueueUntil before its subscribers can run. A subscription lasts as long
// as its ObserverToken.
TEST(ChangePublisher, send_on_the_main_thread_reaches_subscribers_before_it_returns)
{
    ChangePublisher publisher;
    int first = 0;
    int second = 0;
    auto a = publisher.subscribe([&] { ++first; });
    auto b = publisher.subscribe([&] { ++second; });
    publisher.send();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // Resetting the token unsubscribes at once: first stays at 1 while second goes on to 2.
    a.reset();
    publisher.send();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(publisher.subscriberCount(), 1);
}

TEST(ChangePublisher, send_from_another_thread_is_delivered_later_on_the_main_thread)
{
    ChangePublisher publisher;
    std::atomic<int> calls { 0 };
    std::atomic<bool> onMain { false };
    auto token = publisher.subscribe([&] {
        onMain = DispatchQueue::isMainThread();
        ++calls;
    });
    // -1 is no possible count, so the 0 expected below also proves that the background thread
    // stored its reading.
    std::atomic<int> callsWhenSendReturned { -1 };
    std::thread background([&] {
        publisher.send();
        callsWhenSendReturned = calls.load();
    });
    background.join();
    EXPECT_EQ(callsWhenSendReturned.load(), 0) << "the background send must not run the subscriber itself";
    ASSERT_TRUE(runMainQueueUntil([&] { return calls.load() == 1; }, std::chrono::seconds(60)));
    EXPECT_TRUE(onMain.load());
}

TEST(ChangePublisher, a_queued_event_of_a_destroyed_publisher_is_dropped)
{
    std::atomic<int> calls { 0 };
    ObserverToken token;
    {
        // The publisher dies at the end of this block with its event still queued, since nothing
        // has pumped the main queue yet.
        ChangePublisher publisher;
        token = publisher.subscribe([&] { ++calls; });
        std::thread([&] { publisher.send(); }).join();
    }
    bool drained = false;
    // Queued behind the publisher's event, so once drained is true that event has had its turn.
    DispatchQueue::main().async([&] { drained = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return drained; }, std::chrono::seconds(60)));
    EXPECT_EQ(calls.load(), 0);
    token.reset(); // outliving the publisher is harmless
}

} // namespace
