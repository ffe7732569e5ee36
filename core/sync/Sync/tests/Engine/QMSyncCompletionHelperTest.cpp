// The one-shot tracker behind "call me when this sync is done": which
// events complete it, which status it reports, and its time-out on a clock
// the test moves.

#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/Sync/Engine/QMSyncCompletionHelper.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Status = QMSyncCompletionHelperStatus;
using Type = QMSyncCompletionHelperType;
using HelperEvent = QMSyncCompletionHelperEvent;

namespace {

// Runs what is queued on the main queue now, and what that queues, a few
// rounds deep.
void drainMainQueue(int rounds = 3)
{
    // Each round queues a marker behind the work already waiting and runs the queue until the
    // marker is reached. Work queued meanwhile lands behind the marker and needs the next round,
    // so three rounds follow a chain three steps deep.
    for (int round = 0; round < rounds; ++round) {
        // The flag is shared with the queued block, which may still run after a failed wait has
        // left this function.
        auto reached = std::make_shared<std::atomic<bool>>(false);
        platform::DispatchQueue::main().async([reached] { reached->store(true); });
        // ASSERT_TRUE returns from this helper only. The calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return reached->load(); }, std::chrono::seconds(30)));
    }
}

// The pointers are kept to count calls and compare identity. They don't keep a helper alive.
struct RecordingDelegate : QMSyncCompletionHelperDelegate {
    std::vector<QMSyncCompletionHelper*> finished;
    void completionHelperDidFinish(QMSyncCompletionHelper& helper) override { finished.push_back(&helper); }
};

// A vector without a lock collects the statuses, so it suits callbacks that run on the test's main
// thread. The test with a calling queue uses atomics instead.
struct HelperFixture {
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::vector<Status> reported;

    // Types and callback are set up before start(), so the helper knows everything it waits for
    // once it is armed. Passing false for started leaves it unarmed.
    std::shared_ptr<QMSyncCompletionHelper> makeHelper(std::initializer_list<Type> observed, bool started = true)
    {
        auto helper = QMSyncCompletionHelper::create(delegate, clock);
        for (Type type : observed)
            helper->observe(type);
        // The callback captures the fixture, which must therefore outlive it. The tests declare
        // the fixture before the helper for that order of destruction.
        helper->addCallback([this](Status status) { reported.push_back(status); });
        if (started)
            helper->start();
        return helper;
    }
};

} // namespace

TEST(QMSyncCompletionHelper, reports_once_after_every_observed_part_has_finished)
{
    HelperFixture f;
    auto helper = f.makeHelper({ Type::Journal, Type::EntryPull });

    helper->record(HelperEvent::finished(Type::Journal));
    drainMainQueue();
    EXPECT_TRUE(f.reported.empty());
    // Overall is not among the observed types, and it doesn't stand in for the missing EntryPull
    // either.
    helper->record(HelperEvent::finished(Type::Overall));
    drainMainQueue();
    EXPECT_TRUE(f.reported.empty());

    helper->record(HelperEvent::finished(Type::EntryPull));
    drainMainQueue();
    ASSERT_EQ(f.reported, std::vector<Status> { Status::noData });
    ASSERT_EQ(f.delegate->finished.size(), 1u);
    EXPECT_EQ(f.delegate->finished.front(), helper.get());
    EXPECT_FALSE(helper->isArmed());

    // Late or repeated events and an explicit finish() must not produce a second report.
    helper->record(HelperEvent::finished(Type::EntryPull));
    helper->record(HelperEvent::finished(Type::Journal));
    drainMainQueue();
    helper->finish();
    EXPECT_EQ(f.reported.size(), 1u);
    EXPECT_EQ(f.delegate->finished.size(), 1u);
}

TEST(QMSyncCompletionHelper, a_finished_type_that_is_not_observed_changes_nothing)
{
    HelperFixture f;
    auto helper = f.makeHelper({ Type::EntryPull });
    helper->record(HelperEvent::finished(Type::Overall));
    drainMainQueue();
    // A type that isn't observed is not even remembered as finished, so it could not count later.
    EXPECT_TRUE(helper->finishedTypes().empty());
    EXPECT_TRUE(f.reported.empty());
    EXPECT_TRUE(helper->isArmed());
}

// The two flags choose which events are recorded before the pull finishes. For example, data and
// error both true must give newData, not failed.
struct StatusCase {
    const char* name;
    bool data;
    bool error;
    Status expected;
};

class QMSyncCompletionHelperStatusTable : public ::testing::TestWithParam<StatusCase> { };

TEST_P(QMSyncCompletionHelperStatusTable, data_wins_over_an_error)
{
    const StatusCase& c = GetParam();
    HelperFixture f;
    auto helper = f.makeHelper({ Type::EntryPull });
    // The error goes in before the data, so the row with both shows that data arriving later still
    // decides the status.
    if (c.error)
        helper->record(HelperEvent::receivedError(QMError::fromRecord(QStringLiteral("Test"), 3)));
    if (c.data)
        helper->record(HelperEvent::receivedData());
    // Neither an error nor data ends the wait by itself.
    drainMainQueue();
    EXPECT_TRUE(f.reported.empty());

    helper->record(HelperEvent::finished(Type::EntryPull));
    drainMainQueue();
    EXPECT_EQ(f.reported, std::vector<Status> { c.expected });
}

// The last argument turns each name into part of the test's name, where GoogleTest accepts only
// letters, digits and underscores, and requires names to be unique.
INSTANTIATE_TEST_SUITE_P(Cases, QMSyncCompletionHelperStatusTable,
    ::testing::Values(StatusCase { "dataAndError", true, true, Status::newData },
        StatusCase { "errorOnly", false, true, Status::failed },
        StatusCase { "dataOnly", true, false, Status::newData },
        StatusCase { "neither", false, false, Status::noData }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QMSyncCompletionHelper, a_helper_that_was_never_started_never_reports)
{
    HelperFixture f;
    // Nothing is observed, so a started helper would complete on the first event. The silence here
    // is due to the missing start() alone.
    auto helper = f.makeHelper({}, false);
    helper->record(HelperEvent::receivedData());
    drainMainQueue();
    helper->finish();
    EXPECT_TRUE(f.reported.empty());
    EXPECT_TRUE(f.delegate->finished.empty());
}

TEST(QMSyncCompletionHelper, times_out_after_28_seconds_on_the_calling_queue_with_a_web_error)
{
    HelperFixture f;
    // makeHelper() is not used here because it would start the helper before the calling queue is
    // set.
    auto helper = QMSyncCompletionHelper::create(f.delegate, f.clock);
    helper->observe(Type::EntryPull);
    platform::OperationQueue callingQueue(QStringLiteral("caller"));
    std::atomic<bool> onCallingQueue { false };
    // No status has the raw value -1, so it marks that no callback has run yet.
    std::atomic<int> status { -1 };
    helper->addCallback([&](Status s) {
        onCallingQueue = platform::OperationQueue::current() == &callingQueue;
        status = int(s);
    });
    helper->setCallingQueue(callingQueue.executor());
    EXPECT_EQ(helper->timeoutDuration(), 28.0);
    helper->start();

    // At 27.9 seconds the time-out must not have fired. The next step of 0.1 reaches the 28
    // seconds.
    f.clock->advance(27.9);
    drainMainQueue();
    EXPECT_EQ(status.load(), -1);

    f.clock->advance(0.1);
    drainMainQueue();
    // The main queue is drained first, so that a callback it hands to the calling queue is already
    // there when this wait begins.
    callingQueue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(status.load(), int(Status::failed));
    EXPECT_TRUE(onCallingQueue.load());
    // No error was recorded by the test, so the one found here was set by the time-out itself.
    ASSERT_TRUE(helper->pullError().has_value());
    EXPECT_TRUE(helper->pullError()->is(QMWebErrorDomain, QMWebErrorCode(-1)));
    EXPECT_EQ(f.delegate->finished.size(), 1u);

    // The pass that ends later reports nothing more.
    helper->record(HelperEvent::finished(Type::EntryPull));
    drainMainQueue();
    EXPECT_EQ(f.delegate->finished.size(), 1u);
}

TEST(QMSyncCompletionHelper, a_time_out_without_calling_queue_reports_on_the_main_queue)
{
    HelperFixture f;
    auto helper = f.makeHelper({ Type::Journal });
    bool onMain = false;
    // This callback is added after start() and still runs, next to the one from makeHelper().
    helper->addCallback([&](Status) { onMain = platform::DispatchQueue::isMainThread(); });
    f.clock->advance(28.0);
    drainMainQueue();
    EXPECT_EQ(f.reported, std::vector<Status> { Status::failed });
    EXPECT_TRUE(onMain);
    EXPECT_EQ(f.delegate->finished.size(), 1u);
}

TEST(QMSyncCompletionHelper, finishing_first_disarms_the_time_out)
{
    HelperFixture f;
    auto helper = f.makeHelper({});
    // With nothing to wait for, even a data event completes the helper, whereas the status table
    // needs a finished pull as well.
    helper->record(HelperEvent::receivedData());
    drainMainQueue();
    EXPECT_EQ(f.reported, std::vector<Status> { Status::newData });
    // The timer has to be gone from the clock, not just ignored when it fires.
    EXPECT_EQ(f.clock->armedTimerCount(), 0);
    f.clock->advance(60.0);
    drainMainQueue();
    EXPECT_EQ(f.reported.size(), 1u);
}

TEST(QMSyncCompletionHelper, observing_and_recording_from_two_threads_reports_once)
{
    HelperFixture f;
    auto helper = f.makeHelper({ Type::Journal, Type::EntryPull });
    std::thread journal([&] { helper->record(HelperEvent::finished(Type::Journal)); });
    // The data is recorded before the pull finishes on the same thread. Whichever thread ends
    // last, the data is therefore in before both types are finished, and newData is the only
    // correct status.
    std::thread pull([&] {
        helper->record(HelperEvent::receivedData());
        helper->record(HelperEvent::finished(Type::EntryPull));
    });
    // Both joins come before the drain, so every event has been recorded by then. They also keep
    // the captured reference to helper valid.
    journal.join();
    pull.join();
    drainMainQueue();
    EXPECT_EQ(f.reported, std::vector<Status> { Status::newData });
}

TEST(QMSyncCompletionHelperType, raw_values_match_exactly)
{
    EXPECT_EQ(QMSyncCompletionHelperTypeRawValue(Type::EntryPull), QStringLiteral("EntryPull"));
    EXPECT_EQ(QMSyncCompletionHelperTypeFromRawValue(QStringLiteral("Journal")), Type::Journal);
    EXPECT_EQ(QMSyncCompletionHelperTypeFromRawValue(QStringLiteral("Overall")), Type::Overall);
    // Matching is case-sensitive and doesn't trim: a small first letter or a trailing space gives
    // nullopt, as do status numbers outside the range, instead of some default.
    EXPECT_EQ(QMSyncCompletionHelperTypeFromRawValue(QStringLiteral("entryPull")), std::nullopt);
    EXPECT_EQ(QMSyncCompletionHelperTypeFromRawValue(QStringLiteral("EntryPull ")), std::nullopt);
    EXPECT_EQ(QMSyncCompletionHelperStatusFromRawValue(1), Status::newData);
    EXPECT_EQ(QMSyncCompletionHelperStatusFromRawValue(3), std::nullopt);
    EXPECT_EQ(QMSyncCompletionHelperStatusFromRawValue(-1), std::nullopt);
}
