// The stack controller: newest blocks first, empty operations, blocks adding blocks, and the
// controller kept by pending work.
#include "core/foundation/Scheduling/QMStackController.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <mutex>

using namespace timing_test;

namespace {

// Gives each test a controller on a serial queue that starts suspended, so blocks pile up and
// their order is settled before anything runs. Blocks made by block() append their name to a
// shared list under the mutex, and ran() returns a copy of it. Tests add blocks, resume the queue
// and compare the names.
struct StackControllerFixture {
    std::shared_ptr<platform::OperationQueue> queue = std::make_shared<platform::OperationQueue>();
    std::shared_ptr<QMStackController> controller;
    std::mutex mutex;
    QStringList order;

    StackControllerFixture()
    {
        queue->setMaxConcurrentOperationCount(1);
        queue->setSuspended(true);
        controller = QMStackController::create(queue);
    }
    std::function<void()> block(const QString& name)
    {
        return [this, name] {
            std::lock_guard lock(mutex);
            order << name;
        };
    }
    QStringList ran()
    {
        std::lock_guard lock(mutex);
        return order;
    }
};

TEST(QMStackController, blocks_waiting_on_a_serial_queue_run_newest_first)
{
    StackControllerFixture f;
    for (const QString name : { "A", "B", "C" })
        f.controller->addBlock(f.block(name));
    // One operation per block, but none is tied to its block: each takes whatever is on top when
    // it runs, hence C, B, A.
    EXPECT_EQ(f.queue->operationCount(), 3);
    f.queue->setSuspended(false);
    f.queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(f.ran(), (QStringList { "C", "B", "A" }));
}

TEST(QMStackController, run_next_block_takes_the_top_block_and_leaves_one_operation_with_nothing)
{
    StackControllerFixture f;
    f.controller->addBlock(f.block("A"));
    f.controller->addBlock(f.block("B"));
    // Runs B on the calling thread although the queue is suspended. Two operations now remain for
    // one block: the first takes A, the second finds the stack empty and must do nothing.
    f.controller->runNextBlock();
    EXPECT_EQ(f.ran(), QStringList { "B" });
    f.queue->setSuspended(false);
    f.queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(f.ran(), (QStringList { "B", "A" }));
    f.controller->runNextBlock(); // empty stack: nothing
    EXPECT_EQ(f.ran().size(), 2);
}

TEST(QMStackController, a_block_may_add_blocks_and_pending_operations_keep_the_controller)
{
    StackControllerFixture f;
    auto controller = f.controller;
    // The block owns the controller it is stored in, a cycle that ends only once the block has
    // been run and released.
    controller->addBlock([&f, controller] {
        f.block("outer")();
        controller->addBlock(f.block("inner"));
    });
    std::weak_ptr<QMStackController> weak = f.controller;
    f.controller.reset();
    controller.reset();
    EXPECT_FALSE(weak.expired());
    f.queue->setSuspended(false);
    // Waits for both names, since inner is added only while outer is already running.
    ASSERT_TRUE(waitFor([&] { return f.ran().size() == 2; }));
    EXPECT_EQ(f.ran(), (QStringList { "outer", "inner" }));
}

} // namespace
