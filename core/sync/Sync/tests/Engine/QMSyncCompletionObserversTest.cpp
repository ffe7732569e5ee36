// The engine's completion observers: registration around a request's
// action, the events every pending observer hears, and removal once an
// observer has completed or timed out (on a clock the test moves).

#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/Sync/Engine/QMSyncCompletionObservers.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Status = QMSyncCompletionHelperStatus;
using Type = QMSyncCompletionHelperType;

namespace {

void drainMain(int rounds = 3)
{
    // Several rounds are needed because a finished observer may queue its report or its removal as
    // further main queue work, behind the marker of the current round.
    for (int round = 0; round < rounds; ++round) {
        auto reached = std::make_shared<std::atomic<bool>>(false);
        platform::DispatchQueue::main().async([reached] { reached->store(true); });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached->load(); }, std::chrono::seconds(30)));
    }
}

// The members are initialised in order, and observers needs the clock, so the clock must stay
// declared above it. The operation count is read through this when asked for, so a test can change
// it after construction; the default of 1 makes the engine look busy.
struct ObserversFixture {
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    int engineOperations = 1;
    std::shared_ptr<QMSyncCompletionObservers> observers
        = QMSyncCompletionObservers::create([this] { return engineOperations; }, clock);
    std::vector<Status> reported;

    QMSyncCompletionObservers::Completion record()
    {
        // The completion appends without a lock and captures the fixture, so it must run on the
        // test's thread while the fixture exists.
        return [this](Status status) { reported.push_back(status); };
    }
    // The request's action starts the given kinds of work, as the engine's
    // entry points do.
    void track(std::initializer_list<Type> started)
    {
        // observeActive() takes no observer. It adds the type to the one whose action is running,
        // so the calls must happen inside this action. The action captures started by reference
        // and therefore has to run before trackCompletion() returns.
        observers->trackCompletion(
            [&] {
                for (Type type : started)
                    observers->observeActive(type);
            },
            record());
    }
};

} // namespace

TEST(QMSyncCompletionObservers, an_empty_engine_queue_answers_at_once_and_registers_nothing)
{
    ObserversFixture f;
    f.engineOperations = 0;
    f.observers->observeNextSyncCompletion(f.record());
    // There is no drain before this check, so the answer must come within the call itself.
    EXPECT_EQ(f.reported, std::vector<Status> { Status::noData });
    EXPECT_TRUE(f.observers->pullCompletionHelpers().empty());
}

TEST(QMSyncCompletionObservers, the_next_sync_completion_waits_for_the_whole_pass)
{
    ObserversFixture f;
    f.observers->observeNextSyncCompletion(f.record());
    ASSERT_EQ(f.observers->pullCompletionHelpers().size(), 1u);
    // Neither a finished pull nor finished journals end the wait here. This observer waits for
    // Overall, which is announced last.
    f.observers->completePullHelpers(Type::EntryPull);
    f.observers->completePullHelpers(Type::Journal);
    drainMain();
    EXPECT_TRUE(f.reported.empty());
    // The error alone completes nothing. It is kept and turns the status from noData into failed
    // once Overall finishes.
    f.observers->notePullError(QMError::fromRecord(QStringLiteral("Test"), 1));
    f.observers->completePullHelpers(Type::Overall);
    drainMain();
    EXPECT_EQ(f.reported, std::vector<Status> { Status::failed });
    EXPECT_TRUE(f.observers->pullCompletionHelpers().empty());
}

TEST(QMSyncCompletionObservers, the_action_adds_the_work_it_starts_to_its_own_observer_only)
{
    ObserversFixture f;
    f.track({ Type::Journal, Type::EntryPull });
    // The active observer is cleared when trackCompletion() returns, so work started later isn't
    // credited to this request. The exact set compared below confirms it, as Overall is not in it.
    EXPECT_EQ(f.observers->activePullCompletionObserver(), nullptr);
    // Outside any action nothing is observed.
    f.observers->observeActive(Type::Overall);
    const auto pending = f.observers->pullCompletionHelpers();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front()->observedTypes(), (std::set<Type> { Type::Journal, Type::EntryPull }));

    f.observers->completePullHelpers(Type::Journal);
    drainMain();
    EXPECT_TRUE(f.reported.empty());
    f.observers->completePullHelpers(Type::EntryPull);
    drainMain();
    EXPECT_EQ(f.reported, std::vector<Status> { Status::noData });
    EXPECT_TRUE(f.observers->pullCompletionHelpers().empty());
}

TEST(QMSyncCompletionObservers, data_then_a_finished_pull_reports_new_data)
{
    ObserversFixture f;
    f.track({ Type::EntryPull });
    f.observers->notePullReceivedData();
    drainMain();
    // Received data settles the status but not the end: the observer keeps waiting for EntryPull.
    EXPECT_TRUE(f.reported.empty());
    f.observers->completePullHelpers(Type::EntryPull);
    drainMain();
    EXPECT_EQ(f.reported, std::vector<Status> { Status::newData });
}

TEST(QMSyncCompletionObservers, an_action_that_starts_nothing_completes_on_the_next_event)
{
    ObserversFixture f;
    // Two observers are pending: the first waits for nothing, the second for Journal. The Overall
    // event completes the first and leaves the second, so one report and one pending helper
    // remain.
    f.track({});
    f.track({ Type::Journal });
    // A finished kind nobody waits for still completes the observer that
    // waits for nothing.
    f.observers->completePullHelpers(Type::Overall);
    drainMain();
    EXPECT_EQ(f.reported, std::vector<Status> { Status::noData });
    EXPECT_EQ(f.observers->pullCompletionHelpers().size(), 1u);
}

TEST(QMSyncCompletionObservers, an_idle_request_times_out_after_28_seconds_on_its_calling_queue)
{
    ObserversFixture f;
    platform::OperationQueue caller(QStringLiteral("caller"));
    std::atomic<int> status { -1 };
    std::atomic<bool> onCaller { false };
    // The request runs as an operation on the caller queue because no queue is passed to
    // trackCompletion(). The queue to report on has to be taken from where the call is made.
    auto request = std::make_shared<platform::BlockOperation>([&] {
        // The empty action observes nothing, and the test sends no event, so the time-out is the
        // only way for this observer to end.
        f.observers->trackCompletion([] {},
            [&](Status s) {
                onCaller = platform::OperationQueue::current() == &caller;
                status = int(s);
            });
    });
    caller.addOperation(request);
    // Registration happens on another thread, so the test waits for it before it looks at the
    // pending helpers or moves the clock.
    caller.waitUntilAllOperationsAreFinished();
    drainMain();
    ASSERT_EQ(f.observers->pullCompletionHelpers().size(), 1u);

    f.clock->advance(27.0);
    drainMain();
    EXPECT_EQ(status.load(), -1);
    f.clock->advance(1.0);
    // The end passes through both queues: the main queue is drained for the time-out, the caller
    // queue is awaited for the callback, and a second main queue drain covers the removal checked
    // last.
    drainMain();
    caller.waitUntilAllOperationsAreFinished();
    drainMain();
    EXPECT_EQ(status.load(), int(Status::failed));
    EXPECT_TRUE(onCaller.load());
    EXPECT_TRUE(f.observers->pullCompletionHelpers().empty());
}

TEST(QMSyncCompletionObservers, events_from_other_threads_reach_every_pending_observer_once)
{
    ObserversFixture f;
    f.track({ Type::EntryPull });
    f.track({ Type::Journal });
    std::thread feed([&] {
        f.observers->notePullReceivedData();
        f.observers->completePullHelpers(Type::EntryPull);
    });
    // Neither thread waits for the other, so the journals may finish before or after the pull. The
    // main queue isn't run until both have been joined.
    std::thread journals([&] { f.observers->completePullHelpers(Type::Journal); });
    feed.join();
    journals.join();
    drainMain();
    // Data was recorded on both, also on the one that waits for journals.
    EXPECT_EQ(f.reported, (std::vector<Status> { Status::newData, Status::newData }));
    EXPECT_TRUE(f.observers->pullCompletionHelpers().empty());
    // Both observers are gone by now, so a repeated event finds nobody and the count stays at two.
    f.observers->completePullHelpers(Type::EntryPull);
    drainMain();
    EXPECT_EQ(f.reported.size(), 2u);
}

TEST(QMSyncCompletionObservers, a_helper_that_is_not_pending_is_ignored_when_it_finishes)
{
    ObserversFixture f;
    f.track({ Type::Journal });
    // This helper has no delegate and was never registered with the observers. Reporting it as
    // finished must not remove the one that is really pending.
    auto stranger = QMSyncCompletionHelper::create(std::weak_ptr<QMSyncCompletionHelperDelegate>(), f.clock);
    f.observers->completionHelperDidFinish(*stranger);
    EXPECT_EQ(f.observers->pullCompletionHelpers().size(), 1u);
}
