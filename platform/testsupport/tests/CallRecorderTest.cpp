// The call recorder: calls from many threads in order, taking them, matching, and waiting for a
// count.
#include "platform/testsupport/CallRecorder.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QString>

#include <thread>
#include <vector>

using testsupport::CallRecorder;
using namespace std::chrono_literals;

// Drives a CallRecorder from one thread and from several, and checks what it hands back: the whole
// list, the list taken and emptied, a filtered list, and the answer of a wait for a count. The
// tests with threads join them before the recorder goes, since the threads hold it by reference.
TEST(CallRecorder, calls_from_many_threads_are_all_kept_in_each_threads_order)
{
    CallRecorder<int> recorder;
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                recorder.record(t * kEach + i);
        });
    for (std::thread& thread : threads)
        thread.join();

    const QList<int> calls = recorder.calls();
    ASSERT_EQ(calls.size(), kThreads * kEach);
    // -1 lies below every recorded value, so the first call of thread 0, which is 0, passes too.
    std::vector<int> lastSeen(kThreads, -1);
    for (int call : calls) {
        // Values are t * kEach + i, so the division gives the thread back: 1203 / 500 is 2. Calls
        // of different threads may interleave, so order is checked within each thread only.
        const int thread = call / kEach;
        EXPECT_GT(call, lastSeen[thread]) << "a thread's calls out of order";
        lastSeen[thread] = call;
    }
}

TEST(CallRecorder, take_hands_over_the_calls_and_starts_empty)
{
    CallRecorder<QString> recorder;
    recorder.record(QStringLiteral("a"));
    recorder.record(QStringLiteral("b"));
    EXPECT_EQ(recorder.take(), (QList<QString> { "a", "b" }));
    // A second take must not hand over the same calls again.
    EXPECT_EQ(recorder.count(), 0);
    recorder.record(QStringLiteral("c"));
    EXPECT_EQ(recorder.calls(), QList<QString> { "c" });
    recorder.clear();
    EXPECT_TRUE(recorder.calls().isEmpty());
}

TEST(CallRecorder, matching_keeps_order_and_only_what_passes)
{
    CallRecorder<QString> recorder;
    for (const char* call : { "feed.start", "make upload", "feed.stop", "make download" })
        recorder.record(QString::fromLatin1(call));
    const auto isFeed = [](const QString& call) { return call.startsWith(QStringLiteral("feed.")); };
    EXPECT_EQ(recorder.matching(isFeed), (QList<QString> { "feed.start", "feed.stop" }));
    EXPECT_TRUE(recorder.matching([](const QString&) { return false; }).isEmpty());
}

TEST(CallRecorder, waiting_ends_when_the_count_arrives_and_reports_a_timeout)
{
    CallRecorder<int> recorder;
    EXPECT_FALSE(recorder.waitForCount(1, 20ms));

    std::thread late([&] {
        // The pause lets the wait below begin before the calls arrive.
        testsupport::letTimePassBlocked(20ms);
        recorder.record(1);
        recorder.record(2);
    });
    EXPECT_TRUE(recorder.waitForCount(2));
    late.join();
    EXPECT_FALSE(recorder.waitForCount(3, 20ms));
    // Zero calls are reached from the start, so even a wait without time succeeds.
    EXPECT_TRUE(recorder.waitForCount(0, 0ms));
}
