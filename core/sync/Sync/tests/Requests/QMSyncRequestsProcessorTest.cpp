// Stored sync requests worked one at a time: found at resume and after
// saves of other contexts, each queued once, claimed before its attempt,
// deleted on success and kept with the failure otherwise; resume and stop
// take effect in call order.

#include "core/sync/Sync/Requests/QMSyncRequestsProcessor.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include "platform/objectstore/store/SaveNotification.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace sync_requests_processor_test {

// The processor gets this as its clock, so the time of a retry can be compared exactly instead of
// by range.
const QDateTime attemptStart = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);

// The handlers' script: which journals they were asked for, in order, and
// how each answers. "fail…" journals fail, "none…" journals have no
// handler, and while `gated` is set the first attempt waits for `open()`.
struct Script {
    // Handlers write the script while the test reads it from its own thread, so the list and the
    // flags below are reached under this lock in the methods and the handler.
    std::mutex mutex;
    std::condition_variable changed;
    QStringList seen;
    bool gated = false;
    bool gateOpen = false;
    // Set by the first gated attempt and never cleared, so one attempt at most is held, and later
    // ones pass even while the gate is shut.
    bool firstStarted = false;

    // The flag stays set, so it does not matter whether the attempt is already waiting or comes
    // later.
    void open()
    {
        std::lock_guard lock(mutex);
        gateOpen = true;
        changed.notify_all();
    }
    // Returns at once if the attempt has already begun, and false after ten seconds without one.
    bool waitForFirstAttempt()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return firstStarted; });
    }
    // Returns a copy made under the lock, which the caller can inspect while attempts go on.
    QStringList journals()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
};

// Stands in for a real server call: it notes its journal, waits at the gate if it is the first,
// and answers by the journal's name.
struct ScriptedHandler : SyncRequestHandler {
    std::shared_ptr<Script> script;
    QString journalID;
    QMStatus process() override
    {
        std::unique_lock lock(script->mutex);
        // Noted before the gate, so a held attempt is already in the list, and the list counts
        // attempts and not successes.
        script->seen.append(journalID);
        if (script->gated && !script->firstStarted) {
            script->firstStarted = true;
            script->changed.notify_all();
            // The wait gives up the lock, so the test can call open() or journals() meanwhile. The
            // time limit keeps a failed test from hanging.
            script->changed.wait_for(lock, std::chrono::seconds(10), [this] { return script->gateOpen; });
        }
        // The error's details are what ends up in the row's failure reason, as {"reason":"busy"}.
        if (journalID.startsWith(QLatin1String("fail")))
            return QMError::fromRecord(
                QStringLiteral("Test.Server"), 500, { { QStringLiteral("reason"), QStringLiteral("busy") } });
        return {};
    }
};

class QMSyncRequestsProcessorTest : public ::testing::Test {
protected:
    // The centre is set before the context is used, so that all of its save notifications go to
    // the fixture's own centre.
    std::unique_ptr<QMManagedObjectContext> onOwnCenter(std::unique_ptr<QMManagedObjectContext> context)
    {
        context->setNotificationCenter(center);
        return context;
    }
    // The factory shares ownership of the script instead of pointing at the fixture. A null
    // handler tells the processor that nobody can carry out the request.
    QMSyncRequestsProcessor::HandlerFactory handlers()
    {
        return [script = script](const SyncTask& task, const SyncRequestContext&) {
            const auto* keys = std::get_if<FetchJournalKeysRequest>(&task.metadata);
            if (!keys || keys->journalID.startsWith(QLatin1String("none")))
                return std::unique_ptr<SyncRequestHandler>();
            auto handler = std::make_unique<ScriptedHandler>();
            handler->script = script;
            handler->journalID = keys->journalID;
            return std::unique_ptr<SyncRequestHandler>(std::move(handler));
        };
    }

    // A request saved in `context`; its object ID.
    platform::ManagedObjectID save(platform::ManagedObjectContext& in, const QString& journalID, bool running = false)
    {
        // The ID is read after the save and inside the context's own block, so it names the stored
        // row and can be used from another context.
        platform::ManagedObjectID id;
        in.performAndWait([&] {
            QMSyncRequest* row = QMSyncRequest::insertRequest(FetchJournalKeysRequest { journalID }, in);
            row->setRunningValue(running);
            EXPECT_TRUE(in.save().ok());
            id = row->objectID();
        });
        return id;
    }
    // Changes a saved request's unrelated field and saves: a save that
    // touches the row without changing what it asks for.
    void touch(const platform::ManagedObjectID& id, const QString& note)
    {
        // Each call is one more save that names the row, and so one more chance for the processor
        // to queue it twice.
        writer->performAndWait([&] {
            auto* row = dynamic_cast<QMSyncRequest*>(writer->objectWithID(id));
            ASSERT_NE(row, nullptr);
            row->setRelatedObject(note);
            EXPECT_TRUE(writer->save().ok());
        });
    }
    // Deletes the saved row through the writer, as when the user takes the request back before it
    // is sent.
    void withdraw(const platform::ManagedObjectID& id)
    {
        writer->performAndWait([&] {
            writer->deleteObject(writer->objectWithID(id));
            EXPECT_TRUE(writer->save().ok());
        });
    }
    // Waits, at most ten seconds, for everything queued so far.
    bool processNow()
    {
        // The callback shares the promise, so it stays valid even if the callback runs after this
        // method has given up waiting.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> reached = done->get_future();
        processor.processNow([done] { done->set_value(); });
        return reached.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }

    // Saves J1, holds its attempt under way and restarts the processor: the
    // new run's rescan waits behind that attempt.
    void restartDuringTheFirstAttempt()
    {
        // The gate is set before the save, so that J1 is the attempt it holds. The stop and resume
        // then happen while that attempt is under way, and the caller must open the gate to let it
        // end.
        processor.resume();
        script->gated = true;
        save(*writer, QStringLiteral("J1"));
        // A fatal failure in a helper only leaves the helper, so callers wrap this in
        // ASSERT_NO_FATAL_FAILURE to end the test too.
        ASSERT_TRUE(script->waitForFirstAttempt());
        processor.stop();
        processor.resume();
    }
    // J1 went through and "fail-J2" was attempted once, and failed once.
    void expectEachRowAttemptedOnce()
    {
        // The barrier comes first, so a wrongly queued second attempt would have run and would
        // show in both the script and the retry count.
        ASSERT_TRUE(processNow());
        EXPECT_EQ(script->journals(), QStringList({ QStringLiteral("J1"), QStringLiteral("fail-J2") }));
        const std::vector<Row> stored = rows();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].retries, 1);
    }

    // Holds copied values, which remain usable after the context that read them is gone.
    struct Row {
        QString journalID;
        bool running = false;
        qint64 retries = 0;
        QDateTime lastRetry;
        QString failureReason;
    };
    // The saved rows as a fresh context reads them, by journal.
    std::vector<Row> rows()
    {
        std::vector<Row> result;
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            for (QMSyncRequest* row : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, *reader)) {
                const std::optional<SyncRequestMetadata> metadata = row->requestMetadata();
                // A row that does not decode, or is of another kind, still gets an entry, with an
                // empty journal, so it cannot vanish from the counts.
                const auto* keys = metadata ? std::get_if<FetchJournalKeysRequest>(&*metadata) : nullptr;
                result.push_back({ keys ? keys->journalID : QString(), row->runningValue(), row->numberOfRetriesValue(),
                    row->lastRetry(), row->failureReason() });
            }
        });
        // Sorted here because the fetch asks for no order.
        std::sort(result.begin(), result.end(), [](const Row& a, const Row& b) { return a.journalID < b.journalID; });
        return result;
    }
    QStringList rowJournals()
    {
        QStringList ids;
        for (const Row& row : rows())
            ids.append(row.journalID);
        return ids;
    }

    // The contexts post to a centre of their own, so saves of other tests'
    // leftovers in this process never reach the processor.
    platform::NotificationCenter center;
    QMTestStore store;
    std::unique_ptr<QMManagedObjectContext> engineContext = onOwnCenter(store.newPrivateContext());
    std::unique_ptr<QMManagedObjectContext> writer = onOwnCenter(store.newPrivateContext());
    std::shared_ptr<Script> script = std::make_shared<Script>();
    // Declared last and so destroyed first, while the context it points to, the store and the
    // centre still exist. The other two members of its context are null, which works because the
    // scripted handlers do not use them.
    QMSyncRequestsProcessor processor { SyncRequestContext { engineContext.get(), nullptr, nullptr }, handlers(),
        [] { return attemptStart; } };
};

} // namespace sync_requests_processor_test

using namespace sync_requests_processor_test;

// Three rows wait before the first resume. J2 is still marked as claimed, and the rescan must take
// it up or it would stay stuck for good.
TEST_F(QMSyncRequestsProcessorTest, resume_works_every_waiting_and_every_left_claimed_row_and_deletes_it)
{
    save(*writer, QStringLiteral("J1"));
    save(*writer, QStringLiteral("J2"), /*running=*/true); // a process ended mid-attempt
    save(*writer, QStringLiteral("none-J3"));
    processor.resume();
    ASSERT_TRUE(processNow());
    QStringList seen = script->journals();
    // The order in which a rescan finds rows is not part of what is checked, so the list is
    // sorted.
    seen.sort();
    EXPECT_EQ(seen, QStringList({ QStringLiteral("J1"), QStringLiteral("J2") })) << "no handler, no server call";
    EXPECT_TRUE(rows().empty()) << "success and a missing handler both delete the row";
}

// J2 is named by three saves, its insertion and two touches, while J1 holds the worker. It must
// still appear once, in its place between J1 and J3.
TEST_F(QMSyncRequestsProcessorTest, a_request_touched_by_several_saves_before_its_turn_is_attempted_once)
{
    processor.resume();
    // Set before the first save; otherwise J1 could pass before there is a gate to hold it.
    script->gated = true;
    save(*writer, QStringLiteral("J1"));
    ASSERT_TRUE(script->waitForFirstAttempt());
    const platform::ManagedObjectID second = save(*writer, QStringLiteral("J2"));
    touch(second, QStringLiteral("first"));
    touch(second, QStringLiteral("second"));
    save(*writer, QStringLiteral("J3"));
    script->open();
    ASSERT_TRUE(processNow());
    EXPECT_EQ(script->journals(), QStringList({ QStringLiteral("J1"), QStringLiteral("J2"), QStringLiteral("J3") }));
    EXPECT_TRUE(rows().empty());
}

// J2 is saved and deleted while it waits behind J1, so when its turn comes there is no row to
// claim and no handler is asked.
TEST_F(QMSyncRequestsProcessorTest, a_request_withdrawn_before_its_turn_is_never_sent)
{
    processor.resume();
    script->gated = true;
    save(*writer, QStringLiteral("J1"));
    ASSERT_TRUE(script->waitForFirstAttempt());
    const platform::ManagedObjectID withdrawn = save(*writer, QStringLiteral("J2"));
    withdraw(withdrawn);
    script->open();
    ASSERT_TRUE(processNow());
    EXPECT_EQ(script->journals(), QStringList({ QStringLiteral("J1") }));
}

// A failure is not retried on its own. The row keeps its count and reason, and the next resume's
// rescan takes it up again.
TEST_F(QMSyncRequestsProcessorTest, a_failed_attempt_keeps_the_row_with_its_reason_until_the_next_resume)
{
    QMSyncLogCapture log;
    processor.resume();
    save(*writer, QStringLiteral("fail-J1"));
    ASSERT_TRUE(processNow());
    std::vector<Row> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].running);
    EXPECT_EQ(stored[0].retries, 1);
    // The time is the one given by the fixed clock.
    EXPECT_EQ(stored[0].lastRetry, attemptStart);
    EXPECT_EQ(stored[0].failureReason, QStringLiteral(R"({"reason":"busy"})"));
    // filter() keeps the lines containing this text, so the check counts failures and ignores
    // other messages.
    const QStringList errors
        = log.messages().filter(QStringLiteral("[SyncRequestsProcessor] Error processing Sync Request: "));
    EXPECT_EQ(errors.size(), 1) << log.messages().join(QLatin1Char('\n')).toStdString();

    // The barrier waits for queued work but queues none itself, so the failed row stays where it
    // is.
    ASSERT_TRUE(processNow());
    EXPECT_EQ(script->journals().size(), 1) << "no retry without a resume or a save";

    processor.stop();
    processor.resume();
    ASSERT_TRUE(processNow());
    EXPECT_EQ(script->journals().size(), 2);
    stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    // The count goes on from the stored one across the restart: 1 before, 2 now.
    EXPECT_EQ(stored[0].retries, 2);
}

// A save the resume's rescan meets too is one attempt, however late the
// save's own look-up runs: here it runs only after the rescan's attempt has
// failed and left the row waiting again.
TEST_F(QMSyncRequestsProcessorTest, a_row_both_a_save_and_the_rescan_found_is_attempted_once)
{
    ASSERT_NO_FATAL_FAILURE(restartDuringTheFirstAttempt());
    // The control queue, where the save's look-up runs, is held meanwhile.
    auto held = std::make_shared<std::promise<void>>();
    auto release = std::make_shared<std::promise<void>>();
    std::future<void> controlHeld = held->get_future();
    // The reset is used only for its completion, which runs on the control queue and blocks it
    // there. The future is shared because the callback must be copyable.
    processor.resetSyncRequestsState([held, released = release->get_future().share()] {
        held->set_value();
        released.wait_for(std::chrono::seconds(10));
    });
    // Continuing before the queue is really held would let the save's look-up run too early, and
    // the order under test would not occur.
    ASSERT_EQ(controlHeld.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The notification goes out now, but its look-up has to wait behind the held callback.
    save(*writer, QStringLiteral("fail-J2"));
    script->open();
    // With the gate open, J1 ends and the rescan attempts fail-J2. Waiting for the worker alone
    // ensures that this is over before the look-up is let go.
    processor.waitForWorkerQueue();
    release->set_value();
    expectEachRowAttemptedOnce();
}

// A save is in the store a moment before its notification goes out; a
// rescan in that moment attempts the row the save inserted, and the late
// notification asks for nothing more.
TEST_F(QMSyncRequestsProcessorTest, an_insert_announced_after_the_rescan_attempted_its_row_adds_no_attempt)
{
    // Registered before the processor's observer, so it holds the save's
    // notification back from it.
    auto holding = std::make_shared<std::atomic<bool>>(false);
    auto committed = std::make_shared<std::promise<void>>();
    auto announce = std::make_shared<std::promise<void>>();
    platform::ObserverToken holder = center.addObserver(platform::ManagedObjectContextDidSaveNotification, writer.get(),
        {}, [holding, committed, announced = announce->get_future().share()](const platform::Notification&) {
            // Only the first notification after the flag is set is held. J1's save comes earlier,
            // with the flag still false, and passes.
            if (!holding->exchange(false))
                return;
            committed->set_value();
            announced.wait_for(std::chrono::seconds(10));
        });
    ASSERT_NO_FATAL_FAILURE(restartDuringTheFirstAttempt());
    // Lets the stop and the resume take effect before the observer is armed, leaving only the
    // rescan behind J1's attempt.
    processor.waitForControlQueue();
    holding->store(true);
    // The observer blocks the thread that saves, so the save runs on one of its own and the test
    // can go on meanwhile.
    std::future<void> saved = std::async(std::launch::async, [this] { save(*writer, QStringLiteral("fail-J2")); });
    ASSERT_EQ(committed->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    script->open();
    processor.waitForWorkerQueue();
    // Confirms the order the test depends on: the row was attempted while its notification was
    // still held back.
    ASSERT_EQ(script->journals(), QStringList({ QStringLiteral("J1"), QStringLiteral("fail-J2") }))
        << "the rescan attempts the row";
    announce->set_value();
    // Once the save has returned, the late notification has been delivered, so the barrier in the
    // next call comes after it.
    saved.wait();
    expectEachRowAttemptedOnce();
}

// The processor listens to saves of other contexts only. A request saved by the engine's own
// context stays stored and is found by the rescan of a later resume.
TEST_F(QMSyncRequestsProcessorTest, saves_of_the_engine_context_feed_nothing_until_the_next_resume)
{
    processor.resume();
    // Without this wait the first rescan could still be running and pick up J1, which would look
    // like a reaction to the save.
    ASSERT_TRUE(processNow()) << "the resume's own look at the store is over";
    save(*engineContext, QStringLiteral("J1"));
    ASSERT_TRUE(processNow());
    EXPECT_TRUE(script->journals().isEmpty());
    EXPECT_EQ(rowJournals(), QStringList({ QStringLiteral("J1") }));
    processor.stop();
    processor.resume();
    ASSERT_TRUE(processNow());
    EXPECT_EQ(script->journals(), QStringList({ QStringLiteral("J1") }));
}

// Each letter is a call, r for resume and s for stop. Calls are not counted against each other: in
// "rrs" a single stop ends the run despite two resumes.
TEST_F(QMSyncRequestsProcessorTest, resume_and_stop_take_effect_in_call_order)
{
    const struct {
        const char* calls;
        bool running;
    } cases[] = {
        { "r", true },
        { "rs", false },
        { "rsr", true },
        { "rrs", false },
        { "srr", true },
        { "rsrs", false },
        { "ss", false },
    };
    for (const auto& c : cases) {
        // The calls follow one another without waiting, so they pile up and only their order can
        // decide the result.
        for (const char* call = c.calls; *call; ++call) {
            if (*call == 'r')
                processor.resume();
            else
                processor.stop();
        }
        processor.waitForControlQueue();
        EXPECT_EQ(processor.isRunning(), c.running) << c.calls;
        // Brings the processor back to stopped, so the next case starts from the same state as the
        // first.
        processor.stop();
        processor.waitForControlQueue();
    }
}

// The processor is never resumed here. The barrier must still call back, or a caller would wait
// for work that nobody is doing.
TEST_F(QMSyncRequestsProcessorTest, while_stopped_saves_queue_nothing_and_a_barrier_returns_at_once)
{
    save(*writer, QStringLiteral("J1"));
    ASSERT_TRUE(processNow());
    EXPECT_TRUE(script->journals().isEmpty());
    EXPECT_EQ(rowJournals(), QStringList({ QStringLiteral("J1") }));
}

// The barrier waits behind J1, which is held, and J2. The stop must release it while J1 is still
// under way, without cutting that attempt short.
TEST_F(QMSyncRequestsProcessorTest, a_stop_releases_a_waiting_barrier_and_leaves_the_attempt_to_finish)
{
    processor.resume();
    script->gated = true;
    save(*writer, QStringLiteral("J1"));
    ASSERT_TRUE(script->waitForFirstAttempt());
    save(*writer, QStringLiteral("J2"));
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> reached = done->get_future();
    processor.processNow([done] { done->set_value(); });
    processor.stop();
    EXPECT_EQ(reached.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // J1 now finishes its one attempt, and the rescan of the new run finds J2, so each journal
    // appears once and both rows are deleted.
    script->open();
    processor.resume();
    ASSERT_TRUE(processNow());
    EXPECT_EQ(script->journals(), QStringList({ QStringLiteral("J1"), QStringLiteral("J2") }));
    EXPECT_TRUE(rows().empty());
}

// The reset works without a resume: it clears the claim and keeps the row, and it attempts
// nothing, so the request is left waiting for a later run.
TEST_F(QMSyncRequestsProcessorTest, reset_releases_rows_left_claimed)
{
    save(*writer, QStringLiteral("J1"), /*running=*/true);
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> reached = done->get_future();
    processor.resetSyncRequestsState([done] { done->set_value(); });
    ASSERT_EQ(reached.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::vector<Row> stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].running);
    EXPECT_TRUE(script->journals().isEmpty());
}
