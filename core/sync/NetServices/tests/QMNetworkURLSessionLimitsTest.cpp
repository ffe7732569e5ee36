// The URL session's bounds on replies: data and upload tasks end at their
// time-out however their replies trickle in and fail past the in-memory cap
// unless their delegate consumes the bytes; downloads go into a file of any
// size and fail only after a silence.
#include "core/model/HTTP/tests/ScopedReplyCap.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClient.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <future>
#include <mutex>

namespace network_session_limits_test {

using testsupport::FakePacedBody;
using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;

namespace {

// 1 MiB, that is 1048576 bytes, the number the error text has to name. Bodies are sized as
// multiples of it, so the tests pass the cap with a few megabytes.
constexpr qint64 kTestCap = 1024 * 1024;

// What the delegate saw of one task. No error means success, and `downloaded` stays empty when no
// file was delivered or it could not be opened.
struct Outcome {
    std::optional<QMError> error;
    qint64 bytesReceived = 0;
    QByteArray downloaded;
};

// The callbacks arrive on the session's operation queue while the test's thread waits in
// outcome(). The mutex guards the collected values and the promise tells the test that the task is
// over.
class RecordingDelegate : public QMURLSessionDelegate {
public:
    void sessionTaskDidReceiveData(QMURLSession&, const QMURLSessionTaskPtr&, const QByteArray& data) override
    {
        // Adds up sizes and drops the bytes, so a body without end costs the test no memory.
        std::lock_guard lock(m_mutex);
        m_outcome.bytesReceived += data.size();
    }
    void sessionDownloadTaskDidFinishDownloading(
        QMURLSession&, const QMURLSessionTaskPtr&, const QString& location) override
    {
        // Read inside the callback, because the file at this location is not the test's to keep;
        // only the copied bytes are used afterwards.
        QFile file(location);
        std::lock_guard lock(m_mutex);
        if (file.open(QIODevice::ReadOnly))
            m_outcome.downloaded = file.readAll();
    }
    void sessionTaskDidComplete(QMURLSession&, const QMURLSessionTaskPtr&, const std::optional<QMError>& error) override
    {
        std::lock_guard lock(m_mutex);
        m_outcome.error = error;
        // Comes after the error is stored, so whoever wakes up finds the outcome complete. A
        // promise can be set once: a second completion would throw, which limits a delegate to one
        // task.
        m_done.set_value();
    }

    // The outcome once the task completed; a failure when it never did
    // (a hang guard, not a timing check).
    Outcome outcome()
    {
        // wait_for leaves the future usable, unlike get(). On a time-out the empty outcome looks
        // like a success, so it is the added failure that makes the test fail.
        if (m_completed.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the task never completed";
            return {};
        }
        std::lock_guard lock(m_mutex);
        return m_outcome;
    }

private:
    std::mutex m_mutex;
    Outcome m_outcome;
    // Must be declared before m_completed, whose initialiser calls get_future() on it; members are
    // initialised in the order of their declaration.
    std::promise<void> m_done;
    std::future<void> m_completed = m_done.get_future();
};

// A session with its recording delegate and queue, good for one run, since the delegate's promise
// can be fulfilled once.
class SessionUnderTest {
public:
    explicit SessionUnderTest(QMURLSessionConfiguration configuration = {})
        : m_delegate(std::make_shared<RecordingDelegate>())
        , m_queue(std::make_shared<platform::OperationQueue>(QStringLiteral("session-limits-test")))
    {
        // One callback at a time, so data, finished download and completion do not overlap and the
        // completion cannot overtake the data queued before it.
        m_queue->setMaxConcurrentOperationCount(1);
        // The server presents a certificate of its own, which the session has to be told to
        // accept. This replaces any list the caller put into the configuration; the other settings
        // pass through.
        configuration.additionalCACertificates = { QMFakeHTTPSServer::certificate() };
        m_session = QMURLSession::create(configuration, m_delegate, m_queue);
    }
    // Ends a task that is still running, such as one whose reply is held open, before the delegate
    // and the queue go.
    ~SessionUnderTest() { m_session->invalidateAndCancel(); }

    Outcome run(const QMURLSessionTaskPtr& task)
    {
        task->resume();
        return m_delegate->outcome();
    }
    QMURLSession& session() { return *m_session; }

private:
    std::shared_ptr<RecordingDelegate> m_delegate;
    std::shared_ptr<platform::OperationQueue> m_queue;
    std::shared_ptr<QMURLSession> m_session;
};

// A time-out of zero means that the request sets none and the configuration's applies, which one
// of the time-out cases relies on.
QMHTTPRequest requestTo(const QMFakeHTTPSServer& server, std::chrono::milliseconds timeout)
{
    QMHTTPRequest request;
    request.url = server.baseURL().resolved(QUrl(QStringLiteral("/api/body")));
    request.timeout = timeout;
    return request;
}

// True once the client closed the connection; the bound is a hang guard.
bool clientHungUp(const FakePacedBody::Progress& progress)
{
    // Waits instead of looking once, because the server notices the closed connection some time
    // after the task has already failed on the client's side.
    return testsupport::waitUntil([&] { return progress.hungUp.load(); });
}

} // namespace

TEST(QMNetworkURLSessionLimits, a_data_task_whose_reply_never_ends_fails_at_the_cap)
{
    // Declared before the server and the session, so it is destroyed after them and the lowered
    // cap holds for as long as the session exists.
    testsupport::ScopedReplyCap cap(kTestCap);
    QMFakeHTTPSServer server;
    // The test keeps this body while the reply gets a copy. Both refer to the same progress, which
    // is how the hang-up can be seen from here.
    const FakePacedBody endless = FakePacedBody::endless();
    server.enqueue(QMFakeReply::pacedBody(200, endless, "application/json"));
    SessionUnderTest session;
    const Outcome outcome = session.run(session.session().dataTask(requestTo(server, std::chrono::seconds(30))));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), QMURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), QMURLErrorDataLengthExceedsMaximum);
    EXPECT_TRUE(outcome.error->localizedDescription().contains(QStringLiteral("1048576 bytes")));
    // The delegate got about the cap, not the stream.
    EXPECT_LE(outcome.bytesReceived, kTestCap + 1024 * 1024);
    EXPECT_TRUE(clientHungUp(*endless.progress));
}

TEST(QMNetworkURLSessionLimits, a_data_task_ends_at_its_time_out_however_often_a_byte_comes)
{
    // The request's value is in milliseconds, the configuration's in seconds. In the first case
    // the request's 1 s has to win over 60 s; in the second the request has none, so the
    // configuration's 1 s counts.
    const struct {
        const char* name;
        std::chrono::milliseconds requestTimeout;
        double configurationTimeout;
    } cases[] = {
        { "the request's time-out", std::chrono::seconds(1), 60 },
        { "the configuration's time-out", std::chrono::milliseconds(0), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMFakeHTTPSServer server;
        // Thirty seconds of body at a byte every tenth of a second.
        const FakePacedBody trickle = FakePacedBody::trickle(std::chrono::milliseconds(100), 300);
        server.enqueue(QMFakeReply::pacedBody(200, trickle, "application/json"));
        QMURLSessionConfiguration configuration;
        configuration.timeoutIntervalForRequest = c.configurationTimeout;
        SessionUnderTest session(configuration);
        const Outcome outcome = session.run(session.session().dataTask(requestTo(server, c.requestTimeout)));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), QMURLErrorDomain);
        EXPECT_EQ(outcome.error->code(), QMURLErrorTimedOut);
        // Both cases work out to one second, hence one text for the two.
        EXPECT_EQ(outcome.error->localizedDescription(),
            QStringLiteral("The request took longer than its time-out of 1 seconds."));
        // Tells an ended task from an ended reply: the body would run for 30 s, the task must give
        // up after one.
        EXPECT_FALSE(trickle.progress->ended) << "the task ended before the body did";
        EXPECT_TRUE(clientHungUp(*trickle.progress));
    }
}

TEST(QMNetworkURLSessionLimits, a_delegate_that_consumes_replies_gets_them_past_the_cap)
{
    testsupport::ScopedReplyCap cap(kTestCap);
    QMFakeHTTPSServer server;
    FakePacedBody large = FakePacedBody::endless();
    // Turns the endless body into one of exactly 3 MiB, 3145728 bytes. The division has to come
    // out even, as the byte count is compared exactly below: pieces of 65536 bytes, say, would
    // make 48.
    large.pieces = 3 * kTestCap / large.piece.size();
    server.enqueue(QMFakeReply::pacedBody(200, large, "application/json"));
    QMURLSessionConfiguration configuration;
    // The one setting that differs from the test of the endless reply; it lifts the cap because
    // the session need not gather the body itself.
    configuration.delegateConsumesReplies = true;
    SessionUnderTest session(configuration);
    const Outcome outcome = session.run(session.session().dataTask(requestTo(server, std::chrono::seconds(30))));
    // The streamed text is evaluated when the expectation fails, thus when there is an error to
    // dereference.
    EXPECT_FALSE(outcome.error) << qPrintable(outcome.error->description());
    EXPECT_EQ(outcome.bytesReceived, 3 * kTestCap);
}

TEST(QMNetworkURLSessionLimits, a_download_goes_into_its_file_whole_past_the_cap)
{
    testsupport::ScopedReplyCap cap(kTestCap);
    QMFakeHTTPSServer server;
    // A known fill byte lets the test compare the content of the file and not just its length.
    FakePacedBody large = FakePacedBody::endless('m');
    large.pieces = 3 * kTestCap / large.piece.size();
    server.enqueue(QMFakeReply::pacedBody(200, large, "video/mp4"));
    SessionUnderTest session;
    const Outcome outcome = session.run(session.session().downloadTask(requestTo(server, std::chrono::seconds(30))));
    EXPECT_FALSE(outcome.error) << qPrintable(outcome.error->description());
    EXPECT_EQ(outcome.downloaded, QByteArray(3 * kTestCap, 'm'));
}

TEST(QMNetworkURLSessionLimits, a_session_clients_download_reaches_its_delegate_as_a_file)
{
    // Reports through a promise what the completion callback saw. The client's own layer sits
    // between the session and this delegate, so the test covers the path from the session's file
    // to clientDownloadPath().
    class DownloadDelegate : public QMNSURLSessionClientDelegate {
    public:
        explicit DownloadDelegate(QMHTTPRequest request)
            : m_request(std::move(request))
        {
        }
        QMNSSessionTaskResult sessionClientTaskForRequest(
            QMNSURLSessionClient&, const std::shared_ptr<QMNSURLSessionClientRequest>&, QMURLSession& session) override
        {
            // Whether the body goes to a file or into memory is decided here, by the kind of task
            // made. The request's identifier is not looked at: the HTTP request given at
            // construction is used for whatever the client asks.
            return { session.downloadTask(m_request), std::nullopt };
        }
        void sessionClientDidCompleteTask(QMNSURLSessionClient&, const QMURLSessionTaskPtr& task,
            const std::shared_ptr<QMNSURLSessionClientRequest>&, const std::optional<QMError>& error) override
        {
            // The file goes once this returns.
            QFile file(task ? task->clientDownloadPath() : QString());
            // The callback may come without a task; the path is then empty, the file does not open
            // and both body values stay empty. The size in memory is reported to show that the
            // body was not gathered there too.
            m_done.set_value({ error, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                task ? task->clientResponseData().size() : 0 });
        }
        struct Done {
            std::optional<QMError> error;
            QByteArray file;
            qsizetype bytesInMemory = 0;
        };

    private:
        QMHTTPRequest m_request;
        std::promise<Done> m_done;

    public:
        // Stands in a second public section so that it follows m_done, from which it is
        // initialised.
        std::future<Done> done = m_done.get_future();
    };

    testsupport::ScopedReplyCap cap(kTestCap);
    QMFakeHTTPSServer server;
    FakePacedBody large = FakePacedBody::endless('v');
    large.pieces = 2 * kTestCap / large.piece.size();
    server.enqueue(QMFakeReply::pacedBody(200, large, "video/mp4"));
    QMURLSessionConfiguration configuration;
    configuration.additionalCACertificates = { QMFakeHTTPSServer::certificate() };
    auto delegate = std::make_shared<DownloadDelegate>(requestTo(server, std::chrono::seconds(30)));
    auto client = QMNSURLSessionClient::create(configuration, delegate);
    client->addRequest(std::make_shared<QMNSURLSessionClientRequest>("download/m1/h1"));
    client->resume();
    ASSERT_EQ(delegate->done.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "a hang guard";
    // get() moves the result out and can be called once, so it is kept in a local for the checks.
    const DownloadDelegate::Done done = delegate->done.get();
    EXPECT_FALSE(done.error) << qPrintable(done.error->description());
    EXPECT_EQ(done.file, QByteArray(2 * kTestCap, 'v'));
    EXPECT_EQ(done.bytesInMemory, 0) << "the body never went through memory";
    client->invalidateAndCancel();
}

TEST(QMNetworkURLSessionLimits, a_download_outlasts_its_time_out_while_bytes_come_and_fails_after_a_silence)
{
    {
        // The body takes 20 times 100 ms, twice the time-out of 1 s, yet no gap comes near a
        // second. A limit on the whole duration would fail this download; a limit on silence does
        // not.
        QMFakeHTTPSServer server;
        // Two seconds of body at a byte every tenth of a second.
        server.enqueue(QMFakeReply::pacedBody(
            200, FakePacedBody::trickle(std::chrono::milliseconds(100), 20, 'd'), "application/octet-stream"));
        SessionUnderTest session;
        const Outcome outcome = session.run(session.session().downloadTask(requestTo(server, std::chrono::seconds(1))));
        EXPECT_FALSE(outcome.error) << qPrintable(outcome.error->description());
        EXPECT_EQ(outcome.downloaded, QByteArray(20, 'd'));
    }
    {
        QMFakeHTTPSServer server;
        QMFakeReply stalled = QMFakeReply::streamed(200, { "first bytes" }, "application/octet-stream");
        // Sends the first bytes and then neither more data nor an end, so the time-out has to run
        // from the last byte received.
        stalled.holdOpen = true;
        server.enqueue(stalled);
        SessionUnderTest session;
        const Outcome outcome = session.run(session.session().downloadTask(requestTo(server, std::chrono::seconds(1))));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), QMURLErrorTimedOut);
        EXPECT_TRUE(outcome.downloaded.isEmpty()) << "a failed download leaves no file";
    }
}

} // namespace network_session_limits_test
