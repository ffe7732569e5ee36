// Operations on their own, started directly.

#include "platform/dispatch/Operation.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using dispatchtest::ManualOperation;
using platform::AsyncOperation;
using platform::BlockOperation;
using platform::Operation;

// Drives single operations by hand through start(), without a queue, and checks how the ready,
// executing, cancelled and finished states follow one another. A BlockOperation does its work
// inside start(), so its end state can be checked on the next line. A ManualOperation stays
// executing until a test calls finish(), which makes the time between start and finish visible.
// The blocks write to locals of the test by reference, so what they did is read back directly once
// the operation has finished.
TEST(Operation, block_operation_runs_its_blocks_in_order_then_finishes)
{
    std::vector<int> order;
    const auto operation = BlockOperation::create([&] { order.push_back(1); });
    operation->addExecutionBlock([&] { order.push_back(2); });
    int completions = 0;
    // Captures the shared_ptr by reference. A copy held in the operation's own completion block
    // would make the operation own itself for as long as the block is kept.
    operation->setCompletionBlock([&] {
        EXPECT_TRUE(operation->isFinished());
        ++completions;
    });
    EXPECT_TRUE(operation->isReady());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_FALSE(operation->isFinished());

    operation->start();
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(operation->completionBlock()) << "released once run";

    operation->start(); // a second start only warns
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(completions, 1);
}

TEST(Operation, cancelled_before_start_skips_main_but_finishes_and_completes)
{
    std::atomic<bool> ran { false };
    const auto operation = BlockOperation::create([&] { ran = true; });
    bool completed = false;
    operation->setCompletionBlock([&] { completed = true; });
    operation->cancel();
    EXPECT_TRUE(operation->isCancelled());
    // Cancelling leaves the operation ready, so the start below is accepted and moves it to
    // finished without running the block.
    EXPECT_TRUE(operation->isReady());
    operation->start();
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(completed);
}

TEST(Operation, async_operation_finishes_on_finish_not_when_main_returns)
{
    const auto operation = std::make_shared<ManualOperation>();
    bool completed = false;
    operation->setCompletionBlock([&] { completed = true; });
    // main() has run by the time start() returns, but here it only counts, so the operation is
    // left executing.
    operation->start();
    EXPECT_EQ(operation->mainRuns.load(), 1);
    EXPECT_TRUE(operation->isExecuting());
    EXPECT_FALSE(operation->isFinished());
    EXPECT_FALSE(completed);

    // The join orders the helper's writes before the reads below, which is why completed can be a
    // plain bool.
    std::thread([&] { operation->finish(); }).join();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(completed);
    operation->finish(); // later calls do nothing
    EXPECT_TRUE(operation->isFinished());
}

TEST(Operation, finish_before_start_is_ignored)
{
    const auto operation = std::make_shared<ManualOperation>();
    // The early call is not remembered: after start() the operation is still unfinished and needs
    // a second finish().
    operation->finish();
    EXPECT_FALSE(operation->isFinished());
    operation->start();
    EXPECT_FALSE(operation->isFinished());
    operation->finish();
    EXPECT_TRUE(operation->isFinished());
}

TEST(Operation, is_ready_only_once_every_dependency_has_finished)
{
    const auto first = BlockOperation::create([] {});
    const auto second = std::make_shared<ManualOperation>();
    const auto dependent = BlockOperation::create([] {});
    dependent->addDependency(first);
    dependent->addDependency(second);
    dependent->addDependency(first); // once only
    EXPECT_EQ(dependent->dependencies().size(), 2u);
    EXPECT_FALSE(dependent->isReady());

    dependent->start(); // not ready: refused
    EXPECT_FALSE(dependent->isFinished());

    first->start();
    // One of two dependencies is done now; this one has been started but is still executing, so
    // the dependent stays blocked.
    second->start();
    EXPECT_FALSE(dependent->isReady()) << "an executing async dependency is not finished";
    second->finish();
    EXPECT_TRUE(dependent->isReady());

    const auto other = BlockOperation::create([] {});
    const auto waiting = BlockOperation::create([] {});
    waiting->addDependency(other);
    // The other operation is never started, so readiness can only come from removing it.
    waiting->removeDependency(other);
    EXPECT_TRUE(waiting->isReady());
}

TEST(Operation, wait_until_finished_returns_after_the_completion_block)
{
    const auto operation = std::make_shared<ManualOperation>();
    std::atomic<bool> completed { false };
    operation->setCompletionBlock([&] {
        // The pause widens the gap between finishing and the end of this block. A wait released
        // too early would return while completed is still false.
        testsupport::letTimePassBlocked(10ms);
        completed = true;
    });
    operation->start();
    // Created only after start(), because a finish() that came first would be ignored and the wait
    // below would have nothing to end it.
    std::thread finisher([&] {
        testsupport::letTimePassBlocked(10ms);
        operation->finish();
    });
    operation->waitUntilFinished();
    EXPECT_TRUE(completed.load());
    finisher.join();
}

TEST(Operation, names_and_quality_of_service_are_kept)
{
    const auto operation = BlockOperation::create();
    EXPECT_TRUE(operation->name().isEmpty());
    EXPECT_EQ(operation->qualityOfService(), platform::QualityOfService::Default);
    operation->setName(QStringLiteral("fetch"));
    operation->setQualityOfService(platform::QualityOfService::Utility);
    EXPECT_EQ(operation->name(), QStringLiteral("fetch"));
    EXPECT_EQ(operation->qualityOfService(), platform::QualityOfService::Utility);
}

TEST(OperationDeathTest, waiting_for_itself_from_main_is_reported)
{
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of carrying on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            dispatchtest::armHangAlarm();
            std::shared_ptr<BlockOperation> operation = BlockOperation::create();
            operation->addExecutionBlock([&operation] { operation->waitUntilFinished(); });
            operation->start();
        },
        "waits for itself to finish from its own main");
}
