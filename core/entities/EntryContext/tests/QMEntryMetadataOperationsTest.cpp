// The operation building blocks on their own: the callback operation and
// the operation that ignores cancellation.

#include "core/entities/Entries/Metadata/QMEntryMetadataOperations.h"

#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Runs the two operation types apart from any real metadata work. One goes through an operation
// queue, with and without an earlier cancel, and must still run its block; the other is started by
// hand and must hand on its recorded error and then have run its hooks.
TEST(QMUncancellableAsynchronousOperationTest, runs_its_block_once_even_when_cancelled)
{
    for (const bool cancelledFirst : { false, true }) {
        SCOPED_TRACE(cancelledFirst ? "cancelled before it starts" : "started");
        // Atomic because the queue may run the block on another thread.
        std::atomic<int> runs = 0;
        auto operation = std::make_shared<QMUncancellableAsynchronousOperation>([&] { ++runs; });
        if (cancelledFirst)
            std::static_pointer_cast<platform::Operation>(operation)->cancel();
        platform::OperationQueue queue;
        queue.addOperation(operation);
        // The block captures the counter by reference, so the test has to wait here before it
        // reads it or leaves the scope.
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(runs.load(), 1);
        EXPECT_TRUE(operation->isFinished());
        EXPECT_FALSE(operation->isExecuting());
    }
}

// The callback runs first, then the error-passing callback with the error
// the waited-for work recorded; every completion hook runs once.
TEST(QMEntryMetadataCallbackOperationTest, passes_the_recorded_error_and_runs_every_hook)
{
    const struct {
        const char* what;
        std::optional<QMError> error;
    } cases[] = { { "no error", std::nullopt }, { "an error", QMError::fromRecord(QStringLiteral("Weather"), 4) } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<QMError> received;
        int calls = 0;
        auto operation
            = QMEntryMetadataCallbackOperation::withErrorPassingCallback([&](const std::optional<QMError>& error) {
                  received = error;
                  ++calls;
              });
        int hooks = 0;
        operation->addCompletionHook([&] { ++hooks; });
        // Adding 10 where the first hook adds 1 tells them apart: 11 means both ran, while 1 or 10
        // would name the one that did.
        operation->addCompletionHook([&] { hooks += 10; });
        // The error has to be recorded before the start, since the callback reads it while the
        // operation runs.
        operation->setError(c.error);
        // Called directly, without a queue; the counts are checked on the next lines, so the work
        // must be over when start returns.
        operation->start();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(received.has_value(), c.error.has_value());
        if (received) {
            EXPECT_EQ(received->code(), 4);
        }
        EXPECT_EQ(hooks, 11);
    }
}

} // namespace
