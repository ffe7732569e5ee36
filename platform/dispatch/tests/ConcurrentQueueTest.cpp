// The concurrent queue: side-by-side blocks, barriers, barrier syncs, inline syncs from its own
// blocks, and suspension.
#include "platform/dispatch/DispatchQueue.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatchtest::ConcurrencyProbe;
using dispatchtest::Counter;
using dispatchtest::kHangGuard;
using platform::DispatchQueue;

// Queues blocks on concurrent queues and lets the blocks themselves record what they saw of each
// other through atomics. The test thread then waits on a Counter or a barrier sync before it reads
// those atomics, since the blocks hold references to its locals. Order is proved by counts rather
// than by timing: a barrier knows how many blocks must have finished before it, and a plain block
// knows how many barriers must have.
TEST(ConcurrentQueue, runs_blocks_side_by_side)
{
    const DispatchQueue queue = DispatchQueue::concurrent(QStringLiteral("test.concurrent.parallel"));
    ConcurrencyProbe probe;
    Counter done;
    constexpr int kBlocks = 4;
    std::atomic<int> sawAllInside { 0 };
    for (int i = 0; i < kBlocks; ++i) {
        queue.async([&] {
            probe.enter();
            // Each block stays until all of them are inside at once, which a
            // queue running them one after another never achieves.
            if (probe.waitForInside(kBlocks, 10s))
                ++sawAllInside;
            probe.leave();
            done.increment();
        });
    }
    ASSERT_TRUE(done.waitFor(kBlocks));
    EXPECT_EQ(sawAllInside.load(), kBlocks);
}

TEST(ConcurrentQueue, barrier_waits_for_earlier_blocks_runs_alone_and_holds_back_later_ones)
{
    const DispatchQueue queue = DispatchQueue::concurrent(QStringLiteral("test.concurrent.barrier"));
    constexpr int kRounds = 10;
    constexpr int kBlocksPerRound = 20;
    std::atomic<int> inside { 0 };
    std::atomic<int> finishedPlain { 0 };
    std::atomic<int> barriersDone { 0 };
    std::atomic<int> faults { 0 };
    Counter allDone;

    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kBlocksPerRound; ++i) {
            // The round is captured by value because the loop moves on while blocks still wait;
            // the counters are shared by reference.
            queue.async([&, round] {
                inside.fetch_add(1);
                // Blocks queued after barrier `round - 1` start only after it.
                if (barriersDone.load() != round)
                    ++faults;
                std::this_thread::yield();
                inside.fetch_sub(1);
                finishedPlain.fetch_add(1);
                allDone.increment();
            });
        }
        queue.barrierAsync([&, round] {
            if (inside.load() != 0)
                ++faults;
            // In round 2 the barrier must find exactly 3 * 20 = 60 plain blocks finished. Fewer
            // means it overtook one, more means a later block slipped past it.
            if (finishedPlain.load() != (round + 1) * kBlocksPerRound)
                ++faults;
            // Holds the barrier open for a moment, so that a later block let in too early is
            // likely to show up in the second look at inside.
            testsupport::letTimePassBlocked(1ms);
            if (inside.load() != 0)
                ++faults;
            barriersDone.fetch_add(1);
            allDone.increment();
        });
    }
    // Ten rounds of 20 plain blocks and one barrier each: 210 in all.
    ASSERT_TRUE(allDone.waitFor(kRounds * (kBlocksPerRound + 1)));
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(barriersDone.load(), kRounds);
}

TEST(ConcurrentQueue, barrier_sync_sees_every_earlier_block_finished)
{
    const DispatchQueue queue = DispatchQueue::concurrent(QStringLiteral("test.concurrent.barrier-sync"));
    std::atomic<int> finished { 0 };
    for (int i = 0; i < 64; ++i) {
        queue.async([&] {
            std::this_thread::sleep_for(100us);
            finished.fetch_add(1);
        });
    }
    // The short sleeps make it likely that blocks are still pending when this call comes in, so a
    // barrier that did not wait would read less than 64.
    const int seen = queue.barrierSync([&] { return finished.load(); });
    EXPECT_EQ(seen, 64);
}

TEST(ConcurrentQueue, sync_from_its_own_block_runs_inline_even_with_a_barrier_waiting)
{
    const DispatchQueue queue = DispatchQueue::concurrent(QStringLiteral("test.concurrent.reentry"));
    std::atomic<bool> barrierQueued { false };
    std::atomic<bool> innerRanOnSameThread { false };
    Counter done;
    queue.async([&] {
        // Wait until a barrier sits behind this block: an inner sync that
        // queued up behind it would deadlock.
        while (!barrierQueued.load())
            std::this_thread::yield();
        const auto outer = std::this_thread::get_id();
        queue.sync([&] { innerRanOnSameThread = std::this_thread::get_id() == outer; });
        done.increment();
    });
    queue.barrierAsync([&] { done.increment(); });
    // Set only after barrierAsync has returned, so the first block cannot reach its inner sync
    // before the barrier is queued.
    barrierQueued = true;
    ASSERT_TRUE(done.waitFor(2));
    EXPECT_TRUE(innerRanOnSameThread.load());
}

TEST(ConcurrentQueue, suspended_queue_starts_nothing_until_resumed)
{
    const DispatchQueue queue = DispatchQueue::concurrent(QStringLiteral("test.concurrent.suspend"));
    std::atomic<int> ran { 0 };
    // Suspended before anything is queued, so no block can slip through first.
    queue.suspend();
    for (int i = 0; i < 8; ++i)
        queue.async([&] { ++ran; });
    testsupport::letTimePassBlocked(100ms);
    EXPECT_EQ(ran.load(), 0);
    queue.resume();
    // Queued behind the eight blocks, the barrier returns only once they have run, so the count
    // can be read without polling.
    queue.barrierSync([] {});
    EXPECT_EQ(ran.load(), 8);
}
