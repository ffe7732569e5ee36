// The dispatch group: waits across threads, notify firing once, empty groups, timeouts, and shared
// copies.
#include "platform/dispatch/DispatchGroup.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatchtest::Counter;
using dispatchtest::kHangGuard;
using platform::DispatchGroup;
using platform::DispatchQueue;

// Drives a group from many threads and queues and checks when wait() returns and when a notify
// block runs. A member counts from enter() to the matching leave(), while group.async is expected
// to do both around its block. The tests settle the group's state before judging it: they join the
// threads, or sync on the serial queue that receives the notify, so that a late or repeated block
// would already have been seen.
TEST(DispatchGroup, wait_returns_once_every_member_of_many_threads_has_left)
{
    const DispatchGroup group;
    constexpr int kThreads = 16;
    constexpr int kPerThread = 400;
    std::atomic<int> finished { 0 };
    const DispatchQueue queues[] = { DispatchQueue::global(), DispatchQueue::serial(QStringLiteral("test.group.s")),
        DispatchQueue::concurrent(QStringLiteral("test.group.c")) };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Even rounds enter by hand before queuing the block; entering inside it would let
                // wait() find the group empty while the block is still queued. The queue rotates
                // with t + i: thread 1 in round 4 takes index 5 % 3 = 2, the concurrent one.
                if (i % 2 == 0) {
                    group.enter();
                    queues[(t + i) % 3].async([&] {
                        finished.fetch_add(1);
                        group.leave();
                    });
                } else {
                    group.async(queues[(t + i) % 3], [&] { finished.fetch_add(1); });
                }
            }
        });
    }
    // After the joins every member has entered, so wait() cannot catch the group empty between two
    // of them.
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(group.wait(kHangGuard));
    EXPECT_EQ(finished.load(), kThreads * kPerThread);
}

TEST(DispatchGroup, notify_fires_exactly_once_after_the_last_leave)
{
    const DispatchGroup group;
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.group.notify"));
    std::atomic<int> notified { 0 };
    constexpr int kMembers = 3;
    for (int i = 0; i < kMembers; ++i)
        group.enter();
    // Registered while three members are inside, so it has to wait for the third leave.
    group.notify(queue, [&] { notified.fetch_add(1); });

    for (int i = 0; i < kMembers - 1; ++i)
        group.leave();
    queue.sync([] {}); // a notify queued by now would have run
    EXPECT_EQ(notified.load(), 0);

    group.leave();
    // If the last leave queues the notify block on this serial queue, the empty sync comes after
    // it and the count is final.
    queue.sync([] {});
    EXPECT_EQ(notified.load(), 1);

    // Emptying the group again does not repeat an earlier notify.
    group.enter();
    group.leave();
    queue.sync([] {});
    EXPECT_EQ(notified.load(), 1);
}

TEST(DispatchGroup, notify_after_contended_leaves_fires_once)
{
    for (int round = 0; round < 20; ++round) {
        const DispatchGroup group;
        constexpr int kMembers = 64;
        // All 64 enter before the notify is registered, so the group can empty only at the last of
        // the racing leaves, whichever thread makes it.
        for (int i = 0; i < kMembers; ++i)
            group.enter();
        std::atomic<int> notified { 0 };
        Counter notifiedSignal;
        group.notify(DispatchQueue::global(), [&] {
            notified.fetch_add(1);
            notifiedSignal.increment();
        });
        std::vector<std::thread> leavers;
        for (int i = 0; i < kMembers; ++i)
            leavers.emplace_back([&] { group.leave(); });
        for (auto& leaver : leavers)
            leaver.join();
        ASSERT_TRUE(notifiedSignal.waitFor(1));
        ASSERT_TRUE(group.wait(kHangGuard));
        EXPECT_EQ(notified.load(), 1) << "round " << round;
    }
}

TEST(DispatchGroup, notify_on_an_empty_group_is_scheduled_at_once)
{
    const DispatchGroup group;
    Counter notified;
    // The serial queue is a temporary handle, and its block must still run after that handle is
    // gone.
    group.notify(DispatchQueue::serial(QStringLiteral("test.group.empty")), [&] { notified.increment(); });
    EXPECT_TRUE(notified.waitFor(1));
}

TEST(DispatchGroup, wait_times_out_while_members_remain)
{
    const DispatchGroup group;
    EXPECT_TRUE(group.wait(0ms)) << "an empty group";
    group.enter();
    // A zero timeout only polls the state, while 30ms also goes through a real wait that runs out.
    EXPECT_FALSE(group.wait(0ms));
    EXPECT_FALSE(group.wait(30ms));
    std::thread leaver([&] {
        testsupport::letTimePassBlocked(20ms);
        group.leave();
    });
    EXPECT_TRUE(group.wait(kHangGuard));
    leaver.join();
}

TEST(DispatchGroup, copies_share_one_group)
{
    const DispatchGroup group;
    const DispatchGroup copy = group;
    // Enters through one copy and leaves through the other; separate counts would make the first
    // check fail.
    copy.enter();
    EXPECT_FALSE(group.wait(0ms));
    group.leave();
    EXPECT_TRUE(copy.wait(0ms));
}

TEST(DispatchGroupDeathTest, leave_without_enter_is_reported)
{
    // The threadsafe style runs the test program afresh for the dying child, which suits a process
    // that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DispatchGroup().leave(), "DispatchGroup::leave without a matching enter");
}
