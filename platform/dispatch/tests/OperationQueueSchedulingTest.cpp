// Which queued operation starts next: the earliest added that is ready,
// also with thousands waiting, dependencies added and removed after
// queuing, and cancellations.

#include "platform/dispatch/OperationQueue.h"

#include "platform/dispatch/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

using platform::BlockOperation;
using platform::OperationQueue;

namespace {

// A queue's operations by index; "a depends on b" pairs.
struct QueueSetup {
    int count = 0;
    // Set before the operations are queued.
    std::vector<std::pair<int, int>> dependencies;
    // Set on queued operations that have not started.
    std::vector<std::pair<int, int>> lateDependencies;
    // Set before queuing, removed after.
    std::vector<std::pair<int, int>> removedDependencies;
    std::set<int> cancelled;
};

struct QueueRun {
    // Indices in the order their main() started.
    std::vector<int> started;
    // Event number at which each operation's main() started and its
    // completion block ran (-1: never).
    std::vector<int> startEvent;
    std::vector<int> completionEvent;
    int peakRunning = 0;
};

// Queues the setup's operations on a suspended queue of `limit` slots, then
// lets it run until empty.
using Links = std::vector<std::pair<int, int>>;

QueueSetup queueSetup(
    int count, Links dependencies = {}, Links late = {}, Links removed = {}, std::set<int> cancelled = {})
{
    return QueueSetup { count, std::move(dependencies), std::move(late), std::move(removed), std::move(cancelled) };
}

QueueRun run(const QueueSetup& setup, int limit)
{
    QueueRun result;
    result.startEvent.assign(static_cast<size_t>(setup.count), -1);
    result.completionEvent.assign(static_cast<size_t>(setup.count), -1);
    std::mutex mutex;
    int nextEvent = 0;
    std::atomic<int> running { 0 };
    std::atomic<int> peak { 0 };

    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(limit);
    queue.setSuspended(true);
    std::vector<std::shared_ptr<BlockOperation>> operations;
    for (int i = 0; i < setup.count; ++i) {
        auto operation = BlockOperation::create([&, i] {
            const int now = running.fetch_add(1) + 1;
            int seen = peak.load();
            while (now > seen && !peak.compare_exchange_weak(seen, now)) { }
            {
                std::lock_guard lock(mutex);
                result.started.push_back(i);
                result.startEvent[static_cast<size_t>(i)] = nextEvent++;
            }
            running.fetch_sub(1);
        });
        operation->setCompletionBlock([&, i] {
            std::lock_guard lock(mutex);
            result.completionEvent[static_cast<size_t>(i)] = nextEvent++;
        });
        operations.push_back(std::move(operation));
    }
    const auto link = [&](const std::pair<int, int>& d) {
        operations[static_cast<size_t>(d.first)]->addDependency(operations[static_cast<size_t>(d.second)]);
    };
    for (const auto& d : setup.dependencies)
        link(d);
    for (const auto& d : setup.removedDependencies)
        link(d);
    for (const auto& operation : operations)
        queue.addOperation(operation);
    for (const auto& d : setup.lateDependencies)
        link(d);
    for (const auto& d : setup.removedDependencies)
        operations[static_cast<size_t>(d.first)]->removeDependency(operations[static_cast<size_t>(d.second)]);
    for (int i : setup.cancelled)
        operations[static_cast<size_t>(i)]->cancel();
    EXPECT_EQ(queue.operationCount(), setup.count);
    queue.setSuspended(false);
    EXPECT_TRUE(dispatchtest::returnsWithin([&queue] { queue.waitUntilAllOperationsAreFinished(); }));
    result.peakRunning = peak.load();
    return result;
}

// The order one slot runs them in: each time, the earliest added operation
// whose dependencies are done. Cancelled operations and those in `skipped`
// are left out (nothing else may depend on them).
std::vector<int> serialOrder(const QueueSetup& setup, const std::set<int>& skipped = {})
{
    std::vector<std::vector<int>> needs(static_cast<size_t>(setup.count));
    for (const auto& d : setup.dependencies)
        needs[static_cast<size_t>(d.first)].push_back(d.second);
    for (const auto& d : setup.lateDependencies)
        needs[static_cast<size_t>(d.first)].push_back(d.second);
    std::vector<bool> done(static_cast<size_t>(setup.count), false);
    std::vector<int> order;
    for (bool progressed = true; progressed;) {
        progressed = false;
        for (int i = 0; i < setup.count; ++i) {
            if (done[static_cast<size_t>(i)] || setup.cancelled.count(i) || skipped.count(i))
                continue;
            const auto& n = needs[static_cast<size_t>(i)];
            if (std::all_of(n.begin(), n.end(), [&](int j) { return done[static_cast<size_t>(j)]; })) {
                done[static_cast<size_t>(i)] = true;
                order.push_back(i);
                progressed = true;
                break;
            }
        }
    }
    return order;
}

// Thousands of operations: some wait for later ones, some get a dependency
// after queuing or lose one, some are cancelled and have a dependent.
struct LargeSpec {
    QueueSetup setup;
    // Dependents of cancelled operations: they start once the cancelled one
    // has finished, whenever that is.
    std::set<int> dependentsOfCancelled;
};

LargeSpec largeSpec(int count)
{
    LargeSpec large;
    QueueSetup& setup = large.setup;
    setup.count = count;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0 && i + 3 < count)
            setup.dependencies.emplace_back(i, i + 3);
        if (i % 10 == 5)
            setup.dependencies.emplace_back(i, i - 4);
        if (i % 100 == 40 && i + 5 < count)
            setup.lateDependencies.emplace_back(i, i + 5);
        if (i % 100 == 20 && i + 2 < count)
            setup.removedDependencies.emplace_back(i, i + 2);
        if (i % 50 == 7 && i + 1 < count) {
            setup.cancelled.insert(i);
            setup.dependencies.emplace_back(i + 1, i);
            large.dependentsOfCancelled.insert(i + 1);
        }
    }
    return large;
}

TEST(OperationQueueScheduling, one_slot_starts_the_earliest_added_ready_operation)
{
    struct Case {
        const char* name;
        QueueSetup setup;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "in the order added", queueSetup(4), { 0, 1, 2, 3 } },
        { "a waiting operation goes first once its dependency is done", queueSetup(5, { { 0, 2 } }),
            { 1, 2, 0, 3, 4 } },
        { "a chain backwards", queueSetup(4, { { 0, 1 }, { 1, 2 }, { 2, 3 } }), { 3, 2, 1, 0 } },
        { "a dependency added after queuing", queueSetup(4, {}, { { 0, 3 } }), { 1, 2, 3, 0 } },
        { "a removed dependency holds nothing", queueSetup(3, {}, {}, { { 0, 2 } }), { 0, 1, 2 } },
        { "cancelled operations never start", queueSetup(4, { { 3, 0 } }, {}, {}, { 1 }), { 0, 2, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serialOrder(c.setup), c.expected) << "the model itself";
        EXPECT_EQ(run(c.setup, 1).started, c.expected);
    }
}

TEST(OperationQueueScheduling, thousands_of_waiting_operations_start_in_order_with_one_slot)
{
    const LargeSpec large = largeSpec(3000);
    const QueueRun result = run(large.setup, 1);
    EXPECT_EQ(result.peakRunning, 1);
    // The dependents of cancelled operations start at a moment of their
    // own; the others keep the one-slot order around them.
    std::vector<int> others;
    for (int i : result.started) {
        if (!large.dependentsOfCancelled.count(i))
            others.push_back(i);
    }
    EXPECT_EQ(others, serialOrder(large.setup, large.dependentsOfCancelled));
    for (int i : large.dependentsOfCancelled) {
        SCOPED_TRACE(i);
        EXPECT_GT(result.startEvent[static_cast<size_t>(i)], result.completionEvent[static_cast<size_t>(i - 1)]);
    }
}

TEST(OperationQueueScheduling, thousands_of_operations_start_after_their_dependencies_within_the_limit)
{
    for (int limit : { 1, 4, OperationQueue::defaultMaxConcurrentOperationCount }) {
        SCOPED_TRACE(limit);
        const LargeSpec large = largeSpec(2000);
        const QueueSetup& setup = large.setup;
        const QueueRun result = run(setup, limit);
        if (limit > 0) {
            EXPECT_LE(result.peakRunning, limit);
        }
        EXPECT_EQ(result.started.size(), static_cast<size_t>(setup.count) - setup.cancelled.size());
        for (int i = 0; i < setup.count; ++i) {
            const bool cancelled = setup.cancelled.count(i) > 0;
            EXPECT_EQ(result.startEvent[static_cast<size_t>(i)] >= 0, !cancelled) << i;
            EXPECT_GE(result.completionEvent[static_cast<size_t>(i)], 0) << i << " finishes";
        }
        std::vector<std::pair<int, int>> holding = setup.dependencies;
        holding.insert(holding.end(), setup.lateDependencies.begin(), setup.lateDependencies.end());
        for (const auto& [dependent, dependency] : holding) {
            if (setup.cancelled.count(dependent))
                continue;
            EXPECT_GT(result.startEvent[static_cast<size_t>(dependent)],
                result.completionEvent[static_cast<size_t>(dependency)])
                << dependent << " waits for " << dependency;
        }
    }
}

} // namespace
