// Which queue the calling code runs on: labels, isCurrent, and the handling
// of a blocking sync back onto a queue the caller already holds.

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include "platform/dispatch/tests/TestSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <ostream>
#include <thread>

using namespace std::chrono_literals;
using dispatchtest::kHangGuard;
using platform::DispatchQueue;

namespace {

// Runs `probe` as a block of `queue` and returns its result, waiting from
// the main thread (so main-queue blocks can run too).
template <typename F> auto runOn(const DispatchQueue& queue, F probe)
{
    // Empty until the block has run, so the probe's result type needs no default constructor.
    std::optional<decltype(probe())> result;
    std::atomic<bool> done { false };
    queue.async([&] {
        // The result is stored before the flag is set. A caller that sees done as true can
        // therefore read the result without a lock.
        result.emplace(probe());
        done = true;
    });
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return done.load(); }, kHangGuard));
    return *result;
}

} // namespace

TEST(QueueContext, current_label_inside_a_block_is_the_queues_label)
{
    const struct {
        const char* name;
        DispatchQueue queue;
        QString expected;
    } cases[] = {
        { "serial", DispatchQueue::serial(QStringLiteral("test.label.serial")), QStringLiteral("test.label.serial") },
        { "concurrent", DispatchQueue::concurrent(QStringLiteral("test.label.concurrent")),
            QStringLiteral("test.label.concurrent") },
        { "global", DispatchQueue::global(platform::QualityOfService::Utility),
            QStringLiteral("com.apple.root.low-priority") },
        { "main", DispatchQueue::main(), QStringLiteral("com.apple.main-thread") },
    };
    // Each queue is asked twice: for the label its handle reports, and for the label that code
    // running on it sees.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.queue.label(), c.expected);
        EXPECT_EQ(runOn(c.queue, [] { return DispatchQueue::currentLabel(); }), c.expected);
    }
}

TEST(QueueContext, current_label_outside_queues_is_main_on_the_main_thread_and_empty_elsewhere)
{
    // The checks below hold for the main thread only, so the test stops here if it runs elsewhere.
    ASSERT_TRUE(DispatchQueue::isMainThread());
    EXPECT_EQ(DispatchQueue::currentLabel(), platform::DispatchMainQueueLabel);
    // Both start values are the opposite of what is expected, so a thread that failed to write
    // them would fail the test.
    QString onThread = QStringLiteral("unset");
    bool threadIsMain = true;
    std::thread([&] {
        onThread = DispatchQueue::currentLabel();
        threadIsMain = DispatchQueue::isMainThread();
    }).join();
    EXPECT_TRUE(onThread.isEmpty());
    EXPECT_FALSE(threadIsMain);
}

TEST(QueueContext, nested_sync_reports_the_inner_label_and_restores_the_outer_one)
{
    const DispatchQueue outer = DispatchQueue::serial(QStringLiteral("test.nest.outer"));
    const DispatchQueue inner = DispatchQueue::serial(QStringLiteral("test.nest.inner"));
    const auto labels = outer.sync([&] {
        const QString during = inner.sync([] { return DispatchQueue::currentLabel(); });
        // The inner block runs while the outer one is still waiting for it, so both queues count
        // as current.
        const bool bothCurrent = inner.sync([&] { return inner.isCurrent() && outer.isCurrent(); });
        // Evaluated after both inner syncs have returned: the label is the outer one again and the
        // inner queue is no longer current.
        return std::make_tuple(during, DispatchQueue::currentLabel(), bothCurrent, inner.isCurrent());
    });
    EXPECT_EQ(std::get<0>(labels), QStringLiteral("test.nest.inner"));
    EXPECT_EQ(std::get<1>(labels), QStringLiteral("test.nest.outer"));
    EXPECT_TRUE(std::get<2>(labels));
    EXPECT_FALSE(std::get<3>(labels));
    EXPECT_EQ(DispatchQueue::currentLabel(), platform::DispatchMainQueueLabel);
}

TEST(QueueContext, is_current_only_on_the_running_queue)
{
    const DispatchQueue a = DispatchQueue::serial(QStringLiteral("test.current.a"));
    const DispatchQueue b = DispatchQueue::serial(QStringLiteral("test.current.b"));
    EXPECT_FALSE(a.isCurrent());
    // The main queue counts as current on the main thread even though no main-queue block is
    // running here.
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    const auto seen
        = runOn(a, [&] { return std::make_tuple(a.isCurrent(), b.isCurrent(), DispatchQueue::main().isCurrent()); });
    EXPECT_TRUE(std::get<0>(seen));
    EXPECT_FALSE(std::get<1>(seen));
    EXPECT_FALSE(std::get<2>(seen));
}

TEST(QueueContext, sync_reentrant_runs_inline_when_the_queue_is_already_held)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("test.reentrant"));
    const DispatchQueue other = DispatchQueue::serial(QStringLiteral("test.reentrant.other"));
    struct Case {
        const char* name;
        std::function<bool()> run; // true when the inner block ran inline, on the same thread
    };
    const Case cases[] = {
        { "direct",
            [&] {
                // The same thread id shows that the block ran inline, and isCurrent shows that the
                // queue still counts as held inside it.
                return queue.sync([&] {
                    const auto outer = std::this_thread::get_id();
                    return queue.syncReentrant(
                        [&] { return std::this_thread::get_id() == outer && queue.isCurrent(); });
                });
            } },
        { "through a sync onto another queue",
            [&] {
                // The queue is held one level further up, with another queue's block in between. A
                // plain sync in this place is the deadlock case sync_back_through_another_queue
                // below.
                return queue.sync([&] {
                    const auto outer = std::this_thread::get_id();
                    return other.sync(
                        [&] { return queue.syncReentrant([&] { return std::this_thread::get_id() == outer; }); });
                });
            } },
        { "from an async block",
            [&] {
                std::promise<bool> result;
                queue.async([&] {
                    const auto outer = std::this_thread::get_id();
                    result.set_value(queue.syncReentrant([&] { return std::this_thread::get_id() == outer; }));
                });
                // Taking the future after the block was queued is fine: the promise keeps a value
                // that was set before get_future().
                auto future = result.get_future();
                // The && keeps get() from being called on a future that is not ready, where it
                // would block without a limit.
                return future.wait_for(kHangGuard) == std::future_status::ready && future.get();
            } },
        { "not held: behaves like sync", [&] { return queue.syncReentrant([&] { return queue.isCurrent(); }); } },
        { "main queue on the main thread",
            [&] {
                // The main thread holds the main queue without being in one of its blocks, so this
                // runs inline where a plain sync would be reported as a deadlock.
                return DispatchQueue::main().syncReentrant(
                    [] { return DispatchQueue::currentLabel() == platform::DispatchMainQueueLabel; });
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.run());
    }
}

TEST(QueueContext, sync_onto_the_main_queue_from_another_thread_runs_on_the_main_thread)
{
    // 0 means not run yet, 1 the main thread and 2 any other thread. A block on the wrong thread
    // still ends the wait and then fails the last check with 2 instead of 1.
    std::atomic<int> result { 0 };
    std::thread worker(
        [&] { result = DispatchQueue::main().sync([] { return DispatchQueue::isMainThread() ? 1 : 2; }); });
    // The worker is blocked in its sync until this thread runs the main queue, so joining it first
    // would hang.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return result.load() != 0; }, kHangGuard));
    worker.join();
    EXPECT_EQ(result.load(), 1);
}

// Each case would deadlock; the library must stop with a message naming the
// queue instead of hanging.
struct DeadlockCase {
    // Also becomes the last part of the test's name, so it must be unique in the list and use only
    // letters, digits and underscores.
    const char* name;
    // Called inside the death statement, so it runs in the child process and not in the test run
    // itself.
    std::function<void()> run;
    // A regular expression searched for in the child's error output, which is why the dots of the
    // queue labels are escaped.
    const char* message;
};

// Found by GoogleTest through the argument's namespace, so a failure prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const DeadlockCase& deadlockCase, std::ostream* out)
{
    *out << deadlockCase.name;
}

class QueueDeadlock : public ::testing::TestWithParam<DeadlockCase> {
protected:
    // The style has to be set before EXPECT_DEATH is reached, since it is read when the death test
    // is created.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(QueueDeadlock, is_reported_instead_of_hanging)
{
    // Passing takes both a child that dies and a matching message. A child ended by the alarm also
    // dies, but without the message.
    EXPECT_DEATH(
        {
            dispatchtest::armHangAlarm();
            GetParam().run();
        },
        GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(QueueContext, QueueDeadlock,
    ::testing::Values(DeadlockCase { "sync_onto_the_running_serial_queue",
                          [] {
                              const DispatchQueue q = DispatchQueue::serial(QStringLiteral("test.dead.direct"));
                              q.sync([&] { q.sync([] {}); });
                          },
                          "sync onto queue \"test\\.dead\\.direct\" from code already running on it would deadlock" },
        DeadlockCase { "sync_back_through_another_queue",
            [] {
                const DispatchQueue a = DispatchQueue::serial(QStringLiteral("test.dead.a"));
                const DispatchQueue b = DispatchQueue::serial(QStringLiteral("test.dead.b"));
                // The first block on a waits for b, and b's block waits for a. The nested sync
                // therefore has to notice a queue held further up the chain, not just the
                // innermost one.
                a.sync([&] { b.sync([&] { a.sync([] {}); }); });
            },
            "sync onto queue \"test\\.dead\\.a\" .*would deadlock" },
        DeadlockCase { "sync_from_an_async_block_of_the_queue",
            [] {
                const DispatchQueue q = DispatchQueue::serial(QStringLiteral("test.dead.async"));
                q.async([q] { q.sync([] {}); });
                // Keeps the child alive while the block runs on another thread. The wait is 2 * 30
                // = 60 seconds, longer than the 30-second alarm, so an unreported deadlock ends by
                // the alarm and not by a normal return.
                testsupport::letTimePassBlocked(2 * kHangGuard);
            },
            "sync onto queue \"test\\.dead\\.async\" .*would deadlock" },
        DeadlockCase { "sync_onto_the_main_queue_from_the_main_thread", [] { DispatchQueue::main().sync([] {}); },
            "sync onto queue \"com\\.apple\\.main-thread\" .*would deadlock" },
        DeadlockCase { "main_queue_block_synced_from_a_queue_syncs_back_onto_it",
            [] {
                const DispatchQueue q = DispatchQueue::serial(QStringLiteral("test.dead.via-main"));
                // The chain crosses threads: the helper holds q and waits for the main queue,
                // whose block then syncs onto q from the main thread. Looking only at what the
                // main thread itself entered would not reveal that q is held. The handles are
                // captured by value because the helper is detached.
                std::thread([q] { q.sync([q] { DispatchQueue::main().sync([q] { q.sync([] {}); }); }); }).detach();
                // The condition is never true, so this only runs main-queue blocks, for up to 60
                // seconds and thus past the alarm.
                platform::runMainQueueUntil([] { return false; }, 2 * kHangGuard);
            },
            "sync onto queue \"test\\.dead\\.via-main\" .*would deadlock" },
        DeadlockCase { "barrier_sync_inside_the_same_concurrent_queue",
            [] {
                const DispatchQueue q = DispatchQueue::concurrent(QStringLiteral("test.dead.barrier"));
                // A barrier waits until the blocks already running on the queue have ended, and
                // the block that calls it is one of them.
                q.sync([&] { q.barrierSync([] {}); });
            },
            "barrierSync onto queue \"test\\.dead\\.barrier\" .*would deadlock" },
        DeadlockCase { "resume_of_a_queue_that_is_not_suspended",
            [] { DispatchQueue::serial(QStringLiteral("test.dead.resume")).resume(); },
            "resume of queue \"test\\.dead\\.resume\" that is not suspended" }),
    [](const ::testing::TestParamInfo<DeadlockCase>& info) { return std::string(info.param.name); });
