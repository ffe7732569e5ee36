// The dispatch helpers: seconds to nanoseconds without overflow, delayed blocks, running operations
// to the end and queue waits.
#include "core/foundation/Scheduling/QMDispatchAfter.h"
#include "core/foundation/Scheduling/tests/TimingTestSupport.h"

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <cmath>
#include <limits>

using namespace timing_test;

namespace {

// Checks the conversion of seconds and the helpers that delay a block, run an operation to its end
// or wait for a queue. The asynchronous tests use real queues and capture locals by reference, so
// each one waits for its work before those locals go out of scope. Where a helper has a blocking
// form and one taking a continuation, the tests cover both.
TEST(QMDispatchAfter, seconds_convert_to_truncated_nanoseconds_and_never_overflow)
{
    struct Case {
        double seconds;
        std::chrono::nanoseconds expected;
    };
    // 1e-10 s is 0.1 ns and truncates to 0. A 64-bit nanosecond count ends near 9.2e9 s, so 1e300
    // and infinity clamp to the largest value and -1e300 to the smallest; NaN, which has no order
    // to clamp by, gives 0.
    const Case cases[] = {
        { 0.01, std::chrono::nanoseconds(10000000) },
        { 1.5, std::chrono::nanoseconds(1500000000) },
        { 1e-10, std::chrono::nanoseconds(0) },
        { -2, std::chrono::nanoseconds(-2000000000) },
        { 1e300, std::chrono::nanoseconds::max() },
        { -1e300, std::chrono::nanoseconds::min() },
        { std::numeric_limits<double>::infinity(), std::chrono::nanoseconds::max() },
        { std::nan(""), std::chrono::nanoseconds(0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(QMNanosecondsFromSeconds(c.seconds), c.expected);
    }
}

TEST(QMDispatchAfter, dispatch_after_seconds_runs_the_block_on_the_queue_once_the_delay_has_passed)
{
    const auto queue = platform::DispatchQueue::serial(QStringLiteral("test.after"));
    std::atomic<bool> ran { false }, onQueue { false };
    Clock::time_point ranAt;
    // Taken before the call, so time spent submitting can only lengthen the measured delay and the
    // 0.1 s bound needs no slack.
    const Clock::time_point submitted = Clock::now();
    dispatch_after_seconds(0.1, queue, [&] {
        onQueue = queue.isCurrent();
        ranAt = Clock::now();
        // Stored last: ranAt is not atomic, and the test reads it only after seeing this flag.
        ran = true;
    });
    ASSERT_TRUE(waitFor([&] { return ran.load(); }));
    EXPECT_TRUE(onQueue);
    EXPECT_GE(secondsBetween(submitted, ranAt), 0.1);
}

TEST(QMDispatchAfter, run_async_calls_the_earlier_completion_block_before_continuing)
{
    for (const bool blocking : { false, true }) {
        SCOPED_TRACE(blocking ? "blocking" : "continuation");
        std::mutex mutex;
        QStringList order;
        auto note = [&](const char* what) {
            std::lock_guard lock(mutex);
            order << what;
        };
        auto operation = platform::BlockOperation::create([&] { note("work"); });
        // Installed before runAsync(), which must keep this block and let it finish before the
        // caller goes on.
        operation->setCompletionBlock([&] { note("earlier completion"); });
        if (blocking) {
            runAsync(operation);
            note("continued");
        } else {
            platform::DispatchSemaphore done;
            runAsync(operation, [&] {
                note("continued");
                done.signal();
            });
            // The continuation writes to locals of this loop pass, so the pass may not end before
            // it has signalled.
            ASSERT_TRUE(done.wait(kHangGuard));
        }
        EXPECT_EQ(order, (QStringList { "work", "earlier completion", "continued" }));
    }
}

TEST(QMDispatchAfter, run_async_continues_once_an_asynchronous_operation_finishes_elsewhere)
{
    // main() returns at once and the operation ends only when finish() is called about 50 ms later
    // on a global queue. A runAsync() that took the return of main() for the end would come back
    // with the flag still false.
    struct Finisher : platform::AsyncOperation {
        std::atomic<bool>* finishedByOtherThread;
        void main() override
        {
            // The captured self keeps the operation alive until the delayed block has run.
            platform::DispatchQueue::global().after(std::chrono::milliseconds(50), [this, self = shared_from_this()] {
                *finishedByOtherThread = true;
                // Comes after the flag is set, so whoever finish() releases already finds it true.
                finish();
            });
        }
    };
    std::atomic<bool> finishedElsewhere { false };
    auto operation = std::make_shared<Finisher>();
    operation->finishedByOtherThread = &finishedElsewhere;
    runAsync(operation);
    EXPECT_TRUE(finishedElsewhere);
    EXPECT_TRUE(operation->isFinished());
}

TEST(QMDispatchAfter, waiting_for_a_serial_queue_returns_after_everything_added_before)
{
    platform::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::atomic<int> done { 0 };
    for (int i = 0; i < 5; ++i)
        queue.addOperation([&] {
            // Five blocks of 10 ms on a serial queue take at least 50 ms, so a wait that returned
            // early would find done below 5.
            testsupport::letTimePassBlocked(std::chrono::milliseconds(10));
            ++done;
        });
    waitUntilAllOperationsAreFinished(queue);
    EXPECT_EQ(done, 5);

    // An empty queue: the marker runs at once.
    waitUntilAllOperationsAreFinished(queue);
}

TEST(QMDispatchAfter, cancelling_the_queue_does_not_strand_the_waiter)
{
    platform::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    // Suspended so that the block is still waiting when the queue is cancelled; otherwise it might
    // already have run.
    queue.setSuspended(true);
    std::atomic<int> ran { 0 };
    queue.addOperation([&] { ++ran; });
    platform::DispatchSemaphore resumed;
    // Asked for before the cancel, so the cancel also meets whatever this wait has put on the
    // queue; the continuation must come all the same.
    waitUntilAllOperationsAreFinished(queue, [&] { resumed.signal(); });
    queue.cancelAllOperations();
    queue.setSuspended(false);
    ASSERT_TRUE(resumed.wait(kHangGuard));
    EXPECT_EQ(ran, 0);
}

} // namespace
