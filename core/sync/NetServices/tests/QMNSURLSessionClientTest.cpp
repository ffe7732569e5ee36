// The session client: state names, managed identifiers, re-adding during reports, suspension,
// outcomes and retries of server errors.
#include "core/sync/NetServices/Sessions/QMNSURLSessionClient.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/NetServices/tests/QMFakeURLSession.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <functional>
#include <mutex>

using netservices_test::FakeURLSession;
using timing_test::FakeClock;

namespace session_client_test {

// Drives the session client with a fake URL session and a fake clock. The client asks its delegate
// for a task, starts it in the session, and the test plays the server by answering or failing that
// task. The client then either schedules a retry or reports the end to the delegate, which records
// it. A client starts out suspended and has no session until it is resumed. Work passes between
// several queues, so a step must be followed by settle() before its effects are checked.
struct Completion {
    QString identifier;
    bool hadTask = false;
    std::optional<QMError> error;
    QByteArray collected;
};

class RecordingDelegate : public QMNSURLSessionClientDelegate {
public:
    QMNSSessionTaskResult sessionClientTaskForRequest(QMNSURLSessionClient&,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSession& session) override
    {
        // With an error set, no task is made and the client is handed the error in its place.
        if (refuseWith)
            return { nullptr, refuseWith };
        QMHTTPRequest http;
        // The identifier becomes the last part of the path, so a test can tell from a started task
        // which request it belongs to.
        http.url = QUrl(QStringLiteral("https://127.0.0.1/api/") + request->requestIdentifier());
        return { session.dataTask(http), std::nullopt };
    }
    void sessionClientDidCompleteTask(QMNSURLSessionClient&, const QMURLSessionTaskPtr& task,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, const std::optional<QMError>& error) override
    {
        // Runs before the mutex is taken, so the hook may call the client, or done(), without
        // blocking on this delegate's lock.
        if (whileCompleting)
            whileCompleting(request->requestIdentifier());
        std::lock_guard lock(mutex);
        // A request that got no task is recorded with hadTask false and no bytes.
        completions.push_back(
            { request->requestIdentifier(), task != nullptr, error, task ? task->clientResponseData() : QByteArray() });
    }
    void sessionClientDidFinishReconnectingToSession(QMNSURLSessionClient&) override { reconnected = true; }

    std::vector<Completion> done()
    {
        // Hands out a copy made under the lock, since callbacks may append while the test reads.
        std::lock_guard lock(mutex);
        return completions;
    }

    std::optional<QMError> refuseWith;
    // Runs as the delegate hears of an end, before it notes the result.
    std::function<void(const QString&)> whileCompleting;
    bool reconnected = false;
    std::mutex mutex;
    std::vector<Completion> completions;
};

struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Filled by the factory each time the client makes a session. It is declared before client, so
    // it exists when the constructor passes its address on.
    std::vector<std::shared_ptr<FakeURLSession>> sessions;
    std::shared_ptr<QMNSURLSessionClient> client;

    // The leftovers are tasks the fake session already holds when the client connects to it, as if
    // an earlier run had left them.
    explicit Fixture(std::vector<QMURLSessionTaskPtr> leftovers = {})
    {
        client = QMNSURLSessionClient::create(QMURLSessionConfiguration::defaultConfiguration(), delegate, nullptr,
            { clock, FakeURLSession::factory(&sessions, std::move(leftovers)) });
    }
    // The first session exists only after a resume; at() throws if it is asked for earlier.
    FakeURLSession& session() { return *sessions.at(0); }
    void settle()
    {
        // Work on one queue can post to another, for instance from the control queue to the
        // delegate queue and back, so a single pass could return too early. Three rounds carry
        // such chains to their end.
        for (int i = 0; i < 3; ++i) {
            client->controlQueue().sync([] {});
            client->retryQueue().delegateQueue().waitUntilAllOperationsAreFinished();
            client->delegateQueue()->waitUntilAllOperationsAreFinished();
        }
    }
    void resume()
    {
        client->resume();
        settle();
    }
    // Returns the progress of the added request, or null if its identifier is already managed.
    std::shared_ptr<QMNSProgress> add(const QString& identifier)
    {
        auto progress = client->addRequest(std::make_shared<QMNSURLSessionClientRequest>(identifier));
        settle();
        return progress;
    }
    void advance(double seconds)
    {
        clock->advance(seconds);
        settle();
    }
};

TEST(QMNSURLSessionClient, state_names)
{
    // Values on both sides of the known range, 4 and -1, must give a name too.
    const std::vector<std::pair<int, QString>> cases = { { 0, "invalidated" }, { 1, "suspended" }, { 2, "idle" },
        { 3, "active" }, { 4, "unknown" }, { -1, "unknown" } };
    for (const auto& [state, name] : cases)
        EXPECT_EQ(QMNSURLSessionClient::stringForState(state), name) << state;
}

TEST(QMNSURLSessionClient, a_request_whose_identifier_is_managed_is_not_added_again)
{
    Fixture f;
    ASSERT_TRUE(f.add("a"));
    EXPECT_EQ(f.add("a"), nullptr);
    EXPECT_EQ(f.client->totalRequestCount(), 1);
    // The client manages a copy, never the caller's object.
    auto original = std::make_shared<QMNSURLSessionClientRequest>("b");
    // A count of 7 on the caller's object must not reach the managed copy, which starts at 0. The
    // client is still suspended, so no attempt has raised it.
    original->setAttemptCount(7);
    f.client->addRequest(original);
    EXPECT_NE(f.client->requestForIdentifier("b"), original);
    EXPECT_EQ(f.client->requestForIdentifier("b")->attemptCount(), 0u);
}

// While the delegate hears of a request's end, the client says so (the media
// client refuses the same file then), and a request of the same identifier
// added meanwhile (an entry's newer revision, asked for by the reply's own
// advance) is taken and runs: refusing it left the entry unsent and the
// pass waiting for it.
TEST(QMNSURLSessionClient, a_request_added_again_while_its_end_is_being_reported_is_added_and_runs)
{
    Fixture f;
    f.resume();
    std::vector<bool> reportingDuringCompletion;
    std::vector<bool> addedDuringCompletion;
    f.delegate->whileCompleting = [&](const QString& identifier) {
        // Asked from inside the report, where the answer must be true. Before the response and
        // after settling, the same question gives false.
        reportingDuringCompletion.push_back(f.client->isReportingEndOf(identifier));
        addedDuringCompletion.push_back(
            f.client->addRequest(std::make_shared<QMNSURLSessionClientRequest>(identifier)) != nullptr);
        // Disarms the hook, so only the first end adds a request.
        f.delegate->whileCompleting = nullptr;
    };
    f.add("a");
    ASSERT_EQ(f.session().started().size(), 1u);
    EXPECT_FALSE(f.client->isReportingEndOf("a"));
    f.session().respond(f.session().started()[0], 200, "");
    f.settle();
    EXPECT_EQ(reportingDuringCompletion, std::vector<bool> { true });
    EXPECT_EQ(addedDuringCompletion, std::vector<bool> { true });
    EXPECT_FALSE(f.client->isReportingEndOf("a"));
    // The first task and the one for the request added during the report.
    EXPECT_EQ(f.session().started().size(), 2u) << "the request added meanwhile runs";
}

TEST(QMNSURLSessionClient, requests_added_while_suspended_start_after_resume)
{
    Fixture f;
    f.add("a");
    EXPECT_EQ(f.client->state(), QMNSURLSessionClient::State::suspended);
    // No session is made while the client is suspended; the first resume creates it.
    EXPECT_TRUE(f.sessions.empty());
    f.resume();
    ASSERT_EQ(f.session().started().size(), 1u);
    EXPECT_EQ(f.client->state(), QMNSURLSessionClient::State::active);
    EXPECT_TRUE(f.delegate->reconnected);
    f.client->suspend();
    f.settle();
    f.add("b");
    // The second suspension keeps the existing session but starts nothing new in it, so "b" waits.
    EXPECT_EQ(f.session().started().size(), 1u);
    f.resume();
    EXPECT_EQ(f.session().started().size(), 2u);
}

TEST(QMNSURLSessionClient, outcomes_of_one_attempt_under_the_defaults)
{
    struct Case {
        const char* name;
        int status; // 0: transport error
        std::optional<int> errorCode;
        QString errorDomain;
    };
    const std::vector<Case> cases = {
        { "200", 200, std::nullopt, {} },
        { "204", 204, std::nullopt, {} },
        { "404 fatal", 404, 404, QMHTTPErrorDomain },
        { "409 fatal", 409, 409, QMHTTPErrorDomain },
        { "500 no retries by default", 500, 500, QMHTTPErrorDomain },
        { "time-out", 0, QMURLErrorTimedOut, QMURLErrorDomain },
    };
    for (const Case& c : cases) {
        Fixture f;
        f.resume();
        auto progress = f.add("r");
        ASSERT_EQ(f.session().started().size(), 1u) << c.name;
        // Status 0 takes the transport path: the task fails without a response, and the error must
        // arrive with its own domain and code.
        if (c.status)
            f.session().respond(f.session().started()[0], c.status, "body");
        else
            f.session().fail(f.session().started()[0], QMError(QMURLErrorDomain, QMURLErrorTimedOut));
        f.settle();
        const auto done = f.delegate->done();
        ASSERT_EQ(done.size(), 1u) << c.name;
        EXPECT_EQ(done[0].error.has_value(), c.errorCode.has_value()) << c.name;
        if (c.errorCode) {
            EXPECT_EQ(done[0].error->code(), *c.errorCode) << c.name;
            EXPECT_EQ(done[0].error->domain(), c.errorDomain) << c.name;
        }
        // Progress finishes on failure as well, so whoever watches it isn't left waiting.
        EXPECT_TRUE(progress->isFinished()) << c.name;
        // One start in every case, the 500 included: retries have to be asked for with
        // setMaxRetriesPerRequest.
        EXPECT_EQ(f.session().started().size(), 1u) << c.name;
        EXPECT_EQ(f.client->totalRequestCount(), 0) << c.name;
        EXPECT_EQ(f.client->state(), QMNSURLSessionClient::State::idle) << c.name;
    }
}

TEST(QMNSURLSessionClient, server_errors_are_retried_at_once_then_after_two_seconds_and_4xx_never)
{
    Fixture f;
    // Two retries allow three attempts in total, answered below with 500, 503 and 500.
    f.client->setMaxRetriesPerRequest(2);
    f.resume();
    f.add("r");
    f.session().respond(f.session().started()[0], 500);
    f.settle();
    // Even a retry that is due at once waits for the clock to be advanced, so settling alone
    // doesn't start it.
    EXPECT_EQ(f.session().started().size(), 1u);
    f.advance(0); // the first retry is due at once
    ASSERT_EQ(f.session().started().size(), 2u);
    f.session().respond(f.session().started()[1], 503);
    f.settle();
    // 1.9 seconds are just short of the 2-second interval before the third attempt; the next 0.1
    // completes it.
    f.advance(1.9);
    EXPECT_EQ(f.session().started().size(), 2u);
    f.advance(0.1);
    ASSERT_EQ(f.session().started().size(), 3u);
    // Failures that are going to be retried aren't reported to the delegate; it hears of the
    // request once, after the last attempt.
    EXPECT_TRUE(f.delegate->done().empty());
    f.session().respond(f.session().started()[2], 500);
    f.settle();
    ASSERT_EQ(f.delegate->done().size(), 1u);
    EXPECT_EQ(f.delegate->done()[0].error->code(), 500);
    // 600 seconds would be ample for another retry, so an unchanged count shows that the allowance
    // is used up.
    f.advance(600);
    EXPECT_EQ(f.session().started().size(), 3u);

    // A second client with five retries allowed: the 403 must end the request on its first attempt
    // although retries are left.
    Fixture g;
    g.client->setMaxRetriesPerRequest(5);
    g.resume();
    g.add("r");
    g.session().respond(g.session().started()[0], 403);
    g.settle();
    g.advance(600);
    EXPECT_EQ(g.session().started().size(), 1u);
    ASSERT_EQ(g.delegate->done().size(), 1u);
    EXPECT_EQ(g.delegate->done()[0].error->code(), 403);
}

TEST(QMNSURLSessionClient, at_most_max_in_flight_run_and_each_completion_starts_one_more)
{
    Fixture f;
    f.client->setMaxInFlightRequests(20);
    f.resume();
    for (int i = 0; i < 25; ++i)
        f.client->addRequest(std::make_shared<QMNSURLSessionClientRequest>(QString::number(i)));
    f.settle();
    EXPECT_EQ(f.session().started().size(), 20u);
    EXPECT_EQ(f.client->inFlightRequestCount(), 20);
    EXPECT_EQ(f.client->totalRequestCount(), 25);
    // Answers a task from the middle, showing that the place freed need not be the oldest one.
    f.session().respond(f.session().started()[3], 200);
    f.settle();
    EXPECT_EQ(f.session().started().size(), 21u);
    // Requests 0 to 19 were running, so 20 is the next in order.
    EXPECT_EQ(f.session().started().back()->originalRequest().url.path(), "/api/20");
}

TEST(QMNSURLSessionClient, cancelled_and_invalidated_requests_are_never_reported)
{
    Fixture f;
    f.resume();
    f.add("a");
    f.add("b");
    f.client->cancelRequestWithIdentifier("a");
    f.settle();
    // Cancelling ends the task in the session, but the delegate isn't told: the one report
    // expected below is that of "b".
    EXPECT_EQ(f.session().started()[0]->state(), QMURLSessionTask::State::completed);
    f.session().respond(f.session().started()[1], 200);
    f.settle();
    ASSERT_EQ(f.delegate->done().size(), 1u);
    EXPECT_EQ(f.delegate->done()[0].identifier, "b");

    Fixture g;
    g.resume();
    g.add("a");
    g.client->invalidateAndCancel();
    // Neither a new request nor a resume brings an invalidated client back: the start count stays
    // at one and the state stays invalidated.
    g.add("c");
    g.resume();
    g.settle();
    EXPECT_EQ(g.session().started().size(), 1u);
    EXPECT_TRUE(g.delegate->done().empty());
    EXPECT_TRUE(g.session().invalidated);
    EXPECT_EQ(g.client->state(), QMNSURLSessionClient::State::invalidated);
}

TEST(QMNSURLSessionClient, response_bytes_are_kept_for_errors_and_only_on_request_for_successes)
{
    struct Case {
        bool save;
        int status;
        QByteArray expected;
    };
    // The save flag matters for successes only. A 404 keeps its body with either setting, so the
    // error can be read from it, while a 200 keeps it just when asked.
    const std::vector<Case> cases
        = { { true, 200, "reply" }, { false, 200, "" }, { false, 404, "reply" }, { true, 404, "reply" } };
    for (const Case& c : cases) {
        Fixture f;
        f.client->setSaveResponseData(c.save);
        f.resume();
        f.add("r");
        f.session().respond(f.session().started()[0], c.status, "reply");
        f.settle();
        ASSERT_EQ(f.delegate->done().size(), 1u);
        EXPECT_EQ(f.delegate->done()[0].collected, c.expected) << c.save << " " << c.status;
    }
}

TEST(QMNSURLSessionClient, a_request_without_a_task_completes_at_once_with_the_delegates_error)
{
    Fixture f;
    f.delegate->refuseWith = QMError(QMSyncErrorDomain, QMSyncError::paused);
    f.resume();
    auto progress = f.add("r");
    ASSERT_EQ(f.delegate->done().size(), 1u);
    EXPECT_FALSE(f.delegate->done()[0].hadTask);
    // The code of QMSyncError::paused, passed through from the delegate unchanged.
    EXPECT_EQ(f.delegate->done()[0].error->code(), 27);
    EXPECT_TRUE(progress->isFinished());
    EXPECT_EQ(f.client->totalRequestCount(), 0);
}

TEST(QMNSURLSessionClient, tasks_left_in_the_session_are_adopted_by_their_archived_requests)
{
    auto request = std::make_shared<QMNSURLSessionClientRequest>("left-over");
    // The count is archived with the request, so the adopted one goes on from 1 and stands at 2
    // once its task has been started again.
    request->setAttemptCount(1);
    auto adoptable = std::make_shared<QMURLSessionTask>(90, QMURLSessionTask::Kind::data, QMHTTPRequest {});
    adoptable->setTaskDescription(*request->archivedDescription());
    // Descriptions that don't decode to a request. The last is valid base64, but what it holds is
    // no archive, so the check has to go beyond the encoding.
    const std::vector<QString> unadoptable
        = { "", "not base64 !", QString::fromLatin1(QByteArray("garbage").toBase64()) };
    std::vector<QMURLSessionTaskPtr> leftovers = { adoptable };
    for (const QString& description : unadoptable) {
        auto task = std::make_shared<QMURLSessionTask>(91, QMURLSessionTask::Kind::data, QMHTTPRequest {});
        task->setTaskDescription(description);
        leftovers.push_back(task);
    }
    Fixture f(leftovers);
    f.resume();
    ASSERT_EQ(f.session().started().size(), 1u);
    // The very same task object is resumed; the client doesn't ask for a new one for a request
    // that already has a task.
    EXPECT_EQ(f.session().started()[0], adoptable);
    EXPECT_EQ(f.client->requestForIdentifier("left-over")->attemptCount(), 2u);
    // Tasks that match no request are left alone: they are neither started nor ended.
    for (size_t i = 1; i < leftovers.size(); ++i)
        EXPECT_EQ(leftovers[i]->state(), QMURLSessionTask::State::suspended) << i;
    f.session().respond(adoptable, 200);
    f.settle();
    ASSERT_EQ(f.delegate->done().size(), 1u);
    EXPECT_EQ(f.delegate->done()[0].identifier, "left-over");
}

TEST(QMNSURLSessionClient, a_requests_progress_follows_its_task_until_it_completes)
{
    Fixture f;
    f.resume();
    auto progress = f.add("r");
    ASSERT_EQ(f.session().started().size(), 1u);
    const QMURLSessionTaskPtr task = f.session().started()[0];
    EXPECT_EQ(progress->fractionCompleted(), 0.0);
    task->progress()->setTotalUnitCount(200);
    // 50 of the task's 200 units are passed on as 0.25, without the request's progress knowing the
    // units itself.
    task->progress()->setCompletedUnitCount(50);
    EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 0.25);
    f.session().respond(task, 200);
    f.settle();
    EXPECT_TRUE(progress->isFinished());
    // Completion fills the progress up, although the task's own count stood at 50 of 200.
    EXPECT_DOUBLE_EQ(progress->fractionCompleted(), 1.0);
}

} // namespace
