// The async queue: buffered elements in order then the end, consumers waiting on other threads, and
// callback consumers.
#include "core/foundation/Scheduling/AsyncQueue.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <thread>
#include <vector>

using namespace timing_test;

namespace {

// Drives the queue through both ways of consuming it: next() that returns an optional, and next()
// that takes a callback. An empty optional stands for the end in both. The tests cover elements
// buffered ahead of the consumer, a consumer already waiting, and the order that has to survive a
// hand-over between threads.
TEST(AsyncQueue, yields_buffered_elements_in_order_then_ends)
{
    AsyncQueue<int> queue;
    queue.enqueue(1);
    queue.enqueue(2);
    queue.enqueue(3);
    queue.finish();
    queue.enqueue(4); // after the end: dropped
    auto iterator = queue.makeAsyncIterator();
    std::vector<int> seen;
    while (std::optional<int> value = iterator.next())
        seen.push_back(*value);
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3 }));
    // The end is lasting: asking again after it answers empty at once instead of waiting.
    EXPECT_FALSE(iterator.next());
}

TEST(AsyncQueue, a_waiting_consumer_receives_what_producers_on_other_threads_send)
{
    AsyncQueue<int> queue;
    std::vector<int> seen;
    std::thread consumer([iterator = queue.makeAsyncIterator(), &seen]() mutable {
        while (std::optional<int> value = iterator.next())
            seen.push_back(*value);
    });
    // The producer captures a copy of the queue, so the test also relies on copies sharing their
    // elements and end with the iterator made from the original.
    std::thread producer([queue]() mutable {
        for (int i = 0; i < 100; ++i)
            queue.enqueue(i);
        queue.finish();
    });
    // The consumer fills seen without a lock, so it may be read here only after both joins.
    producer.join();
    consumer.join();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(AsyncQueue, callback_consumer_is_called_once_an_element_or_the_end_arrives)
{
    AsyncQueue<QString> queue;
    auto iterator = queue.makeAsyncIterator();
    std::vector<std::optional<QString>> seen;
    iterator.next([&](std::optional<QString> value) { seen.push_back(value); });
    EXPECT_TRUE(seen.empty());
    queue.enqueue(QStringLiteral("a"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QStringLiteral("a"));

    queue.enqueue(QStringLiteral("b"));
    // The reverse order: "b" is already buffered, so the callback has run by the time next()
    // returns.
    iterator.next([&](std::optional<QString> value) { seen.push_back(value); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QStringLiteral("b"));

    iterator.next([&](std::optional<QString> value) { seen.push_back(value); });
    queue.finish();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[2].has_value());
}

} // namespace
