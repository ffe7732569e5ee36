// The operation queue: cancellation, dependencies across queues, concurrency limits, async
// operations, suspension, order, target queues, and outliving the queue.
#include "platform/dispatch/OperationQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using dispatchtest::ConcurrencyProbe;
using dispatchtest::Counter;
using dispatchtest::kHangGuard;
using dispatchtest::ManualOperation;
using platform::AsyncOperation;
using platform::BlockOperation;
using platform::DispatchQueue;
using platform::Operation;
using platform::OperationQueue;

namespace {

// Records the order in which operations start and finish.
class Timeline {
public:
    // Each event takes the next number under the lock, so events from different threads fall into
    // one order. Recording the same name again would replace its earlier position.
    void record(const QString& event)
    {
        std::lock_guard lock(m_mutex);
        m_position[event] = m_next++;
    }
    // An event that was not recorded gives -1, which compares as earlier than every recorded one.
    int position(const QString& event) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_position.find(event);
        return it == m_position.end() ? -1 : it->second;
    }

private:
    // Mutable so that the const position() can take the lock too.
    mutable std::mutex m_mutex;
    std::map<QString, int> m_position;
    int m_next = 0;
};

// Waits (bounded) until `queue` is empty.
bool drains(OperationQueue& queue)
{
    // The result is false when the wait does not return in time. Callers assert on it, because the
    // checks after it read what the operations wrote.
    return dispatchtest::returnsWithin([&queue] { queue.waitUntilAllOperationsAreFinished(); });
}

// Waits (bounded) until `operation` has finished.
bool finishes(std::shared_ptr<Operation> operation)
{
    // The lambda holds its own reference, so the operation stays alive for as long as something is
    // still waiting on it.
    return dispatchtest::returnsWithin([operation] { operation->waitUntilFinished(); });
}

// For the name "top" this records "top:start" from the block and "top:end" from the completion
// block, so the end marks the operation's completion and not just the last line of its block. Both
// lambdas keep a reference to the timeline, which must therefore outlive the operation.
std::shared_ptr<BlockOperation> recordingOperation(Timeline& timeline, const QString& name)
{
    auto operation = BlockOperation::create([&timeline, name] {
        timeline.record(name + QStringLiteral(":start"));
        // The pause leaves a gap between start and end, in which a dependent started too early
        // would record its own start and be noticed.
        testsupport::letTimePassBlocked(1ms);
    });
    operation->setName(name);
    operation->setCompletionBlock([&timeline, name] { timeline.record(name + QStringLiteral(":end")); });
    return operation;
}

} // namespace

TEST(OperationQueue, cancelled_queued_operations_never_run_finish_and_let_dependents_proceed)
{
    OperationQueue queue;
    // Suspending first guarantees that cancel() below reaches an operation that has not started.
    // On a running queue the block could win the race.
    queue.setSuspended(true);
    std::atomic<int> cancelledRuns { 0 };
    std::atomic<bool> dependentRan { false };
    std::atomic<bool> bystanderRan { false };
    std::atomic<int> cancelledCompletions { 0 };

    auto cancelled = BlockOperation::create([&] { cancelledRuns.fetch_add(1); });
    // A cancelled operation still completes: its block is skipped, yet this completion block is
    // expected to run exactly once.
    cancelled->setCompletionBlock([&] { cancelledCompletions.fetch_add(1); });
    auto dependent = BlockOperation::create([&] { dependentRan = true; });
    dependent->addDependency(cancelled);
    auto bystander = BlockOperation::create([&] { bystanderRan = true; });
    std::weak_ptr<Operation> watch = cancelled;

    // The false means not waiting for the three to finish. Waiting here would block, since the
    // queue is suspended.
    queue.addOperations({ cancelled, dependent, bystander }, false);
    EXPECT_EQ(queue.operationCount(), 3);
    cancelled->cancel();
    // Drops the test's own reference, so that the weak pointer below shows who else still owns the
    // operation.
    cancelled.reset();
    queue.setSuspended(false);
    ASSERT_TRUE(drains(queue));

    EXPECT_EQ(cancelledRuns.load(), 0);
    EXPECT_EQ(cancelledCompletions.load(), 1);
    EXPECT_TRUE(dependentRan.load());
    EXPECT_TRUE(bystanderRan.load());
    EXPECT_EQ(queue.operationCount(), 0);
    // The queue let go of it; only the dependent's dependency list holds it.
    auto held = watch.lock();
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->isFinished());
    // Both remaining owners have to go before the weak pointer can expire: this temporary
    // reference, and the dependent with its dependency list.
    held.reset();
    dependent.reset();
    // The pool job that ran it may take a moment to let go.
    EXPECT_TRUE(testsupport::waitUntil([&] { return watch.expired(); }));
}

TEST(OperationQueue, cancelling_a_waiting_operation_finishes_it_while_others_run)
{
    OperationQueue queue;
    // With a single slot taken by the busy operation, the waiting one has no way to start in the
    // ordinary manner.
    queue.setMaxConcurrentOperationCount(1);
    auto busy = std::make_shared<ManualOperation>();
    std::atomic<bool> waitingRan { false };
    auto waiting = BlockOperation::create([&] { waitingRan = true; });
    queue.addOperation(busy);
    queue.addOperation(waiting);
    // Cancelling before this point could find the slot still free, and the test would no longer
    // show that a waiting operation finishes without one.
    ASSERT_TRUE(busy->started.waitFor(1));

    waiting->cancel();
    ASSERT_TRUE(finishes(waiting)); // must not need the busy slot
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_FALSE(waitingRan.load());
    // The count falls from 2 to 1 while the busy operation is still running, so a cancelled
    // operation leaves the queue without waiting its turn.
    EXPECT_EQ(queue.operationCount(), 1);

    busy->finish();
    ASSERT_TRUE(drains(queue));
    EXPECT_FALSE(waitingRan.load());
}

TEST(OperationQueue, cancel_all_operations_spares_none_that_have_not_started)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto busy = std::make_shared<ManualOperation>();
    queue.addOperation(busy);
    // From here on the one slot is taken, so the twenty blocks added below are all still waiting
    // when everything is cancelled.
    ASSERT_TRUE(busy->started.waitFor(1));
    std::atomic<int> ran { 0 };
    for (int i = 0; i < 20; ++i)
        queue.addOperation([&] { ran.fetch_add(1); });
    queue.cancelAllOperations();
    EXPECT_TRUE(busy->isCancelled()) << "the running one is told too";
    busy->finish();
    ASSERT_TRUE(drains(queue));
    EXPECT_EQ(ran.load(), 0);
}

// The first queue holds top and bottom, the second left and right, so each of the four
// dependencies crosses from one queue to the other. Neither queue could get the order right by
// looking at its own operations alone.
TEST(OperationQueue, diamond_across_two_queues_runs_each_operation_after_its_dependencies)
{
    // The interleaving of threads differs from round to round, so repeating the diamond gives a
    // wrong order more chances to show.
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        OperationQueue first(QStringLiteral("first"));
        OperationQueue second(QStringLiteral("second"));
        // Each queue gets two operations and has four slots, so the limit holds nothing back and
        // the dependencies alone decide the order.
        first.setMaxConcurrentOperationCount(4);
        second.setMaxConcurrentOperationCount(4);
        Timeline timeline;
        auto top = recordingOperation(timeline, QStringLiteral("top"));
        auto left = recordingOperation(timeline, QStringLiteral("left"));
        auto right = recordingOperation(timeline, QStringLiteral("right"));
        auto bottom = recordingOperation(timeline, QStringLiteral("bottom"));
        left->addDependency(top);
        right->addDependency(top);
        bottom->addDependency(left);
        bottom->addDependency(right);
        // Added in the worst order: dependents first.
        first.addOperation(bottom);
        second.addOperation(right);
        second.addOperation(left);
        first.addOperation(top);
        ASSERT_TRUE(finishes(bottom));

        const auto at = [&](const char* event) { return timeline.position(QString::fromLatin1(event)); };
        EXPECT_LT(at("top:end"), at("left:start"));
        EXPECT_LT(at("top:end"), at("right:start"));
        EXPECT_LT(at("left:end"), at("bottom:start"));
        EXPECT_LT(at("right:end"), at("bottom:start"));
        // A position of 0 or more shows that top's block really ran, as a missing event would read
        // -1.
        EXPECT_GE(at("top:start"), 0);
        // The recording lambdas refer to the timeline, which is declared after the queues and so
        // destroyed before them. Both queues must be empty before the round ends.
        ASSERT_TRUE(drains(first));
        ASSERT_TRUE(drains(second));
    }
}

// Operation i depends on i - 1, and odd indices go to queue a, even ones to b, so each link
// crosses queues: 59 in a waits for 58 in b, and so on down to 0. That one waits for nothing, is
// added last and sets the whole chain off.
TEST(OperationQueue, chain_alternating_between_queues_runs_in_chain_order)
{
    OperationQueue a;
    OperationQueue b;
    a.setMaxConcurrentOperationCount(3);
    b.setMaxConcurrentOperationCount(3);
    constexpr int kLength = 60;
    std::vector<int> order;
    std::mutex orderMutex;
    std::vector<std::shared_ptr<Operation>> chain;
    for (int i = 0; i < kLength; ++i) {
        auto operation = BlockOperation::create([&, i] {
            std::lock_guard lock(orderMutex);
            order.push_back(i);
        });
        if (!chain.empty())
            operation->addDependency(chain.back());
        chain.push_back(operation);
    }
    // Added from the end so no operation is ever ready when it arrives.
    for (int i = kLength - 1; i >= 0; --i)
        (i % 2 ? a : b).addOperation(chain[i]);
    // The last operation depends on all the others through the chain, so once it has finished
    // every index has been pushed and the vector can be read without the lock.
    ASSERT_TRUE(finishes(chain.back()));
    std::vector<int> expected(kLength);
    for (int i = 0; i < kLength; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
}

TEST(OperationQueue, never_runs_more_than_max_concurrent_operations_and_reaches_it)
{
    for (int limit : { 1, 2, 3, 5 }) {
        SCOPED_TRACE(limit);
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(limit);
        EXPECT_EQ(queue.maxConcurrentOperationCount(), limit);
        ConcurrencyProbe probe;
        for (int i = 0; i < 30; ++i) {
            // The limit is captured by value, while the probe is shared by all thirty blocks and
            // has to stay alive until the queue has drained.
            queue.addOperation([&probe, limit] {
                probe.enter();
                // Stay until `limit` run together, which a queue that allows
                // fewer never achieves (bounded, so that failure does not hang).
                probe.waitForInside(limit, 2s);
                // Staying a little longer gives an operation started beyond the limit time to
                // enter and raise the peak.
                testsupport::letTimePassBlocked(1ms);
                probe.leave();
            });
        }
        ASSERT_TRUE(drains(queue));
        // Equality checks both directions: a higher peak means the limit was exceeded, a lower one
        // that the slots were not all used at once.
        EXPECT_EQ(probe.peak(), limit);
    }
}

TEST(OperationQueue, async_operations_hold_their_slot_and_dependents_until_finish)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto manual = std::make_shared<ManualOperation>();
    std::atomic<bool> dependentRan { false };
    std::atomic<bool> unrelatedRan { false };
    auto dependent = BlockOperation::create([&] { dependentRan = true; });
    dependent->addDependency(manual);
    queue.addOperation(manual);
    queue.addOperation(dependent);
    // This block has no dependency, so nothing but the occupied slot can hold it back. The
    // dependent above is held by its dependency as well.
    queue.addOperation([&] { unrelatedRan = true; });
    ASSERT_TRUE(manual->started.waitFor(1));

    // That something does not happen cannot be waited for, so the test gives wrongly started
    // operations some time to show themselves.
    testsupport::letTimePassBlocked(30ms);
    EXPECT_TRUE(manual->isExecuting());
    EXPECT_FALSE(manual->isFinished());
    EXPECT_FALSE(dependentRan.load());
    EXPECT_FALSE(unrelatedRan.load()) << "the only slot is still taken";
    EXPECT_EQ(queue.operationCount(), 3);

    // Finishing comes from a thread other than the one that ran main(). The join makes sure the
    // call has returned before the test goes on.
    std::thread([&] { manual->finish(); }).join();
    ASSERT_TRUE(drains(queue));
    EXPECT_TRUE(dependentRan.load());
    EXPECT_TRUE(unrelatedRan.load());
    EXPECT_EQ(manual->mainRuns.load(), 1);
}

TEST(OperationQueue, cancelled_async_operation_that_has_not_started_never_runs_main)
{
    OperationQueue queue;
    queue.setSuspended(true);
    auto manual = std::make_shared<ManualOperation>();
    queue.addOperation(manual);
    manual->cancel();
    queue.setSuspended(false);
    // Nobody calls finish() on this operation. The queue empties all the same, so cancelling
    // before the start is enough to finish an async operation.
    ASSERT_TRUE(drains(queue));
    EXPECT_EQ(manual->mainRuns.load(), 0);
    EXPECT_TRUE(manual->isFinished());
}

TEST(OperationQueue, suspended_queue_starts_nothing_and_counts_its_operations)
{
    OperationQueue queue;
    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    std::atomic<int> ran { 0 };
    for (int i = 0; i < 5; ++i)
        queue.addOperation([&] { ran.fetch_add(1); });
    testsupport::letTimePassBlocked(50ms);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(queue.operationCount(), 5);
    EXPECT_EQ(queue.operations().size(), 5u);
    queue.setSuspended(false);
    ASSERT_TRUE(drains(queue));
    EXPECT_EQ(ran.load(), 5);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, serial_queue_runs_operations_in_the_order_added)
{
    OperationQueue queue(QStringLiteral("serial"));
    queue.setMaxConcurrentOperationCount(1);
    // The vector needs no lock because one slot means no two blocks push at the same time, and the
    // test reads it after the drain. With a higher limit this would be a data race.
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        queue.addOperation([&order, i] { order.push_back(i); });
    ASSERT_TRUE(drains(queue));
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(OperationQueue, add_operations_can_wait_for_just_those_operations)
{
    OperationQueue queue;
    auto other = std::make_shared<ManualOperation>();
    // This operation stays unfinished until the end of the test, so a call that waited for the
    // whole queue would not return.
    queue.addOperation(other);
    std::atomic<int> ran { 0 };
    std::vector<std::shared_ptr<Operation>> batch;
    for (int i = 0; i < 10; ++i)
        batch.push_back(BlockOperation::create([&] { ran.fetch_add(1); }));
    // With true the call blocks until the ten operations of the batch have finished, which is why
    // the counter can be checked on the next line without a drain.
    queue.addOperations(batch, true);
    EXPECT_EQ(ran.load(), 10);
    EXPECT_FALSE(other->isFinished());
    ASSERT_TRUE(other->started.waitFor(1));
    other->finish();
    ASSERT_TRUE(drains(queue));
}

TEST(OperationQueue, an_operation_is_added_only_once)
{
    OperationQueue first;
    OperationQueue second;
    // While suspended, the operation is still queued and has not run when it is added again. The
    // repeat on the same queue and the attempt on the second one are both ignored, which leaves
    // counts of 1 and 0.
    first.setSuspended(true);
    std::atomic<int> runs { 0 };
    auto operation = BlockOperation::create([&] { runs.fetch_add(1); });
    first.addOperation(operation);
    first.addOperation(operation);
    second.addOperation(operation);
    EXPECT_EQ(first.operationCount(), 1);
    EXPECT_EQ(second.operationCount(), 0);
    first.setSuspended(false);
    ASSERT_TRUE(drains(first));
    EXPECT_EQ(runs.load(), 1);
}

TEST(OperationQueue, current_is_the_queue_running_the_operation)
{
    OperationQueue queue(QStringLiteral("current"));
    std::promise<OperationQueue*> seen;
    queue.addOperation([&] { seen.set_value(OperationQueue::current()); });
    // The block may have set the value already. That does no harm, because a promise keeps its
    // result until the future is fetched.
    auto future = seen.get_future();
    ASSERT_EQ(future.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(future.get(), &queue);
    EXPECT_EQ(OperationQueue::current(), &OperationQueue::main()) << "on the main thread";
    // Starts out non-null, so the nullptr expected below has to come from the call. A plain thread
    // runs no queue's operation.
    OperationQueue* onThread = &queue;
    std::thread([&] { onThread = OperationQueue::current(); }).join();
    EXPECT_EQ(onThread, nullptr);
}

TEST(OperationQueue, runs_on_the_underlying_queue_or_the_global_queue_of_its_quality_of_service)
{
    const DispatchQueue underlying = DispatchQueue::serial(QStringLiteral("test.op.underlying"));
    OperationQueue custom;
    custom.setUnderlyingQueue(underlying);
    ASSERT_TRUE(custom.underlyingQueue().has_value());
    EXPECT_EQ(*custom.underlyingQueue(), underlying);

    OperationQueue utility;
    utility.setQualityOfService(platform::QualityOfService::Utility);

    OperationQueue plain;
    auto initiated = BlockOperation::create();
    initiated->setQualityOfService(platform::QualityOfService::UserInitiated);

    // The queue is held by reference because two cases share the same one.
    struct Case {
        const char* name;
        OperationQueue& queue;
        std::shared_ptr<BlockOperation> operation;
        QString expected;
    };
    // The last two cases use the same queue and differ in the operation alone: one with its own
    // quality of service lands on the high-priority global queue, one without on the default one.
    Case cases[] = {
        { "underlying queue", custom, BlockOperation::create(), QStringLiteral("test.op.underlying") },
        { "queue quality of service", utility, BlockOperation::create(),
            QStringLiteral("com.apple.root.low-priority") },
        { "operation quality of service", plain, initiated, QStringLiteral("com.apple.root.high-priority") },
        { "default", plain, BlockOperation::create(), QStringLiteral("com.apple.root.default-priority") },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString label;
        // The block stores the label of the dispatch queue it runs on. It is added before the
        // operation is queued, and the label is read after the operation has finished.
        c.operation->addExecutionBlock([&label] { label = DispatchQueue::currentLabel(); });
        c.queue.addOperation(c.operation);
        ASSERT_TRUE(finishes(c.operation));
        EXPECT_EQ(label, c.expected);
    }

    // Changing the underlying queue of a busy queue is refused.
    custom.setSuspended(true);
    // The queue is suspended, so this block is sure to be still waiting when the change is tried
    // on the next line.
    custom.addOperation([] {});
    custom.setUnderlyingQueue(std::nullopt);
    EXPECT_TRUE(custom.underlyingQueue().has_value());
    custom.setSuspended(false);
    ASSERT_TRUE(drains(custom));
}

TEST(OperationQueue, main_queue_runs_operations_one_at_a_time_in_order_on_the_main_thread)
{
    OperationQueue& main = OperationQueue::main();
    EXPECT_EQ(main.maxConcurrentOperationCount(), 1);
    ASSERT_TRUE(main.underlyingQueue().has_value());
    EXPECT_EQ(*main.underlyingQueue(), DispatchQueue::main());
    std::vector<int> order; // main thread only
    // Like the vector above it, this counter has no lock: the blocks change it on the main thread,
    // and the test reads it there too.
    int offMain = 0;
    std::atomic<int> done { 0 };
    std::thread producer([&] {
        for (int i = 0; i < 50; ++i) {
            main.addOperation([&, i] {
                if (!DispatchQueue::isMainThread() || OperationQueue::current() != &OperationQueue::main())
                    ++offMain;
                order.push_back(i);
                done.fetch_add(1);
            });
        }
    });
    // The join blocks the main thread, so no block runs until all fifty have been added.
    producer.join();
    // The test itself is on the main thread and has to run the main queue from here. A plain
    // blocking wait would keep the operations from running at all.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return done.load() == 50; }, kHangGuard));
    EXPECT_EQ(offMain, 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(OperationQueue, executor_adds_blocks_as_operations)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    // Each call of the executor adds its block to the queue as an operation, so the single slot
    // keeps the blocks in order and the drain below covers them.
    const platform::Executor executor = queue.executor();
    std::vector<int> order;
    for (int i = 0; i < 10; ++i)
        executor([&order, i] { order.push_back(i); });
    ASSERT_TRUE(drains(queue));
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST(OperationQueue, operations_outlive_a_destroyed_queue)
{
    // Declared outside the inner scope because the blocks count on it after the queue object is
    // gone.
    Counter ran;
    auto first = std::make_shared<ManualOperation>();
    {
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperation(first);
        for (int i = 0; i < 5; ++i)
            queue.addOperation([&] { ran.increment(); });
    }
    // The queue may have been destroyed before the first operation began, and it is still expected
    // to start. The five blocks behind it then need the slot that finish() gives back.
    ASSERT_TRUE(first->started.waitFor(1));
    first->finish();
    EXPECT_TRUE(ran.waitFor(5));
}

TEST(OperationQueueDeathTest, waiting_for_the_queue_from_its_own_operation_is_reported)
{
    // The threadsafe style runs the death test in a freshly started process instead of continuing
    // from a plain fork, which matters in a program that already has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The queued block runs on another thread, so the pause at the end keeps the process alive
    // until the wait has been reported. The queue's name is part of the expected message.
    EXPECT_DEATH(
        {
            dispatchtest::armHangAlarm();
            OperationQueue queue(QStringLiteral("self-wait"));
            queue.addOperation([&queue] { queue.waitUntilAllOperationsAreFinished(); });
            testsupport::letTimePassBlocked(2 * kHangGuard);
        },
        "OperationQueue \"self-wait\": waitUntilAllOperationsAreFinished from one of its own operations");
}

TEST(OperationQueue, destroying_a_suspended_queue_cancels_what_has_not_started)
{
    std::atomic<bool> ran { false };
    auto waiting = BlockOperation::create([&] { ran = true; });
    std::atomic<bool> dependentRan { false };
    auto dependent = BlockOperation::create([&] { dependentRan = true; });
    dependent->addDependency(waiting);
    OperationQueue other;
    // The dependent sits in a queue that is running, so its dependency is all that holds it back.
    other.addOperation(dependent);
    std::weak_ptr<Operation> watch = waiting;
    {
        OperationQueue queue;
        queue.setSuspended(true);
        queue.addOperation(waiting);
    }
    // Destroying the suspended queue must finish the waiting operation, not just drop it.
    // Otherwise its dependent in the other queue would wait for good.
    ASSERT_TRUE(finishes(waiting));
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_FALSE(ran.load());
    ASSERT_TRUE(finishes(dependent));
    EXPECT_TRUE(dependentRan.load());
}

TEST(OperationQueue, start_numbers_count_every_started_operation_cancelled_ones_included)
{
    OperationQueue queue(QStringLiteral("numbered"));
    queue.setMaxConcurrentOperationCount(1);
    queue.setSuspended(true);
    std::vector<std::shared_ptr<BlockOperation>> operations;
    // Sized in advance so that each block writes its own element. A zero left at the end means
    // that the block did not run.
    std::vector<quint64> seenInside(5, 0);
    for (int i = 0; i < 5; ++i) {
        auto operation = BlockOperation::create(
            [&seenInside, i] { seenInside[size_t(i)] = Operation::current()->queueStartNumber(); });
        operations.push_back(operation);
        queue.addOperation(operation);
    }
    operations[2]->cancel();
    // The number is given at the start and not when the operation is queued, so it is still 0
    // here.
    EXPECT_EQ(operations[0]->queueStartNumber(), 0u);
    queue.setSuspended(false);
    ASSERT_TRUE(drains(queue));

    // Every operation got a number, each one more than the one before.
    std::vector<quint64> numbers;
    for (const auto& operation : operations)
        numbers.push_back(operation->queueStartNumber());
    // Sorting a copy checks that the numbers are exactly 1 to 5 without fixing which one the
    // cancelled operation gets, since it may finish out of turn.
    std::vector<quint64> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<quint64> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(seenInside[2], 0u); // cancelled: main never ran
    for (int i : { 0, 1, 3, 4 })
        EXPECT_EQ(seenInside[size_t(i)], numbers[size_t(i)]) << i;

    // A later operation continues the count; one started directly has none.
    auto later = BlockOperation::create([] {});
    queue.addOperation(later);
    ASSERT_TRUE(finishes(later));
    EXPECT_EQ(later->queueStartNumber(), 6u);
    auto direct = BlockOperation::create([] {});
    // Started by hand and not through a queue, the operation keeps the number 0.
    direct->start();
    EXPECT_EQ(direct->queueStartNumber(), 0u);
}
