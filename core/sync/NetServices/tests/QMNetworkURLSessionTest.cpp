// The URL session: requests and tasks adopted by the next process, finishing tasks after the
// client, damaged task tables.
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClient.h"
#include "core/sync/NetServices/Sessions/QMURLSessionTaskTable.h"
#include "core/sync/NetServices/tests/QMNSEntryUploadFakes.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using namespace netservices_test;

namespace network_session_test {

// Services the fake server (it lives on this thread) until `done` says so.
// The bound is a hang guard only.
template <typename Done> bool spinUntil(Done done)
{
    // The server answers from this thread's event loop. A wait that merely slept would keep it
    // from replying, so each round gives the loop up to 10 ms before asking again.
    return testsupport::waitUntil([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    });
}

// Turns a request identifier into a ping of the server and records how it ended. "persisted-1"
// becomes /api/ping/persisted-1, which lets a test recognise the request on the server's side.
class PingDelegate : public QMNSURLSessionClientDelegate {
public:
    // `credentials`: what the request itself sends as "Authorization"
    // (empty: the session's configuration supplies it).
    explicit PingDelegate(QUrl base, QByteArray credentials = "secret-token")
        : m_base(std::move(base))
        , m_credentials(std::move(credentials))
    {
    }
    QMNSSessionTaskResult sessionClientTaskForRequest(QMNSURLSessionClient&,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, QMURLSession& session) override
    {
        QMHTTPRequest http;
        QUrl url = m_base;
        url.setPath("/api/ping/" + request->requestIdentifier());
        http.url = url;
        http.headers = { { "X-Kind", "ping" } };
        // The two sources of credentials are kept apart: with an empty value the request carries
        // no such header of its own, so what the server sees comes from the session's
        // configuration.
        if (!m_credentials.isEmpty())
            http.headers.prepend({ "Authorization", m_credentials });
        return { session.dataTask(http), std::nullopt };
    }
    void sessionClientDidCompleteTask(QMNSURLSessionClient&, const QMURLSessionTaskPtr& task,
        const std::shared_ptr<QMNSURLSessionClientRequest>& request, const std::optional<QMError>& error) override
    {
        // Callbacks append while the test's thread polls count(). The three lists grow together
        // under the lock, so the same index in each belongs to the same completion.
        std::lock_guard lock(mutex);
        completed.append(request->requestIdentifier());
        // Zero stands for success, so a test can compare the whole list with { 0 }.
        errors.append(error ? error->code() : 0);
        // The task can be null; an empty body keeps the lists in step.
        bodies.append(task ? task->clientResponseData() : QByteArray());
    }
    // The tests wait until this reaches 1 and then read the lists without the lock, which relies
    // on no further completion being due.
    int count()
    {
        std::lock_guard lock(mutex);
        return completed.size();
    }
    std::mutex mutex;
    QStringList completed;
    QList<int> errors;
    QList<QByteArray> bodies;

private:
    QUrl m_base;
    QByteArray m_credentials;
};

TEST(QMNetworkURLSession, a_request_persisted_by_one_client_is_adopted_by_the_next)
{
    QTemporaryDir container;
    testsupport::FakeHTTPServer server;
    server.setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 200, "pong", "text/plain" };
    });
    // A background configuration keeps its tasks in a table inside the given container. The second
    // client finds them because it uses the same container and identifier.
    QMURLSessionConfiguration configuration
        = QMURLSessionConfiguration::background("com.quillmark.tests.uploads", container.path());
    // The table leaves credentials out, so an adopted task needs them from the configuration of
    // the session that takes it over.
    configuration.additionalHeaders = { { "Authorization", "secret-token" } };
    const QString tablePath = QMURLSessionTaskTable(container.path(), configuration.identifier).path();

    {
        // The first process: the task is made and persisted, and the process
        // ends before the server is ever serviced.
        auto delegate = std::make_shared<PingDelegate>(server.baseURL());
        auto client = QMNSURLSessionClient::create(configuration, delegate);
        client->addRequest(std::make_shared<QMNSURLSessionClientRequest>("persisted-1"));
        client->resume();
        // An empty block run synchronously works as a barrier: when it returns, the work that
        // resume() queued before it on the control queue is done and the counts below are settled.
        client->controlQueue().sync([] {});
        // Still in flight for certain: the server runs on this thread, which has not serviced it
        // yet.
        ASSERT_EQ(client->inFlightRequestCount(), 1);
        ASSERT_TRUE(QFile::exists(tablePath));
        QFile table(tablePath);
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        const QByteArray stored = table.readAll();
        // The two checks belong together. The missing token alone would also fit a table without
        // headers; X-Kind shows that ordinary headers are stored and the credential was left out
        // on purpose.
        EXPECT_FALSE(stored.contains("secret-token"));
        EXPECT_TRUE(stored.contains("X-Kind"));
        // The stored requests must not be readable by the group or by others.
        EXPECT_EQ(QFile::permissions(tablePath) & (QFile::ReadOther | QFile::ReadGroup), 0);
    }

    auto delegate = std::make_shared<PingDelegate>(server.baseURL());
    // Nothing is added to this client: resume() has to bring the request back from the table under
    // its old identifier.
    auto client = QMNSURLSessionClient::create(configuration, delegate);
    client->resume();
    client->controlQueue().sync([] {});
    // Adoption continues the first attempt and does not count as a second one. Checked before the
    // event loop runs, while the request is still unanswered and known to the client.
    EXPECT_EQ(client->requestForIdentifier("persisted-1")->attemptCount(), 1u);
    ASSERT_TRUE(spinUntil([&] { return delegate->count() == 1; }));
    EXPECT_EQ(delegate->completed, QStringList { "persisted-1" });
    EXPECT_EQ(delegate->errors, QList<int> { 0 });
    EXPECT_EQ(delegate->bodies, QList<QByteArray> { "pong" });
    // Searches the requests instead of counting them, so one sent by the first client before it
    // ended would not upset the check.
    bool sawAdopted = false;
    for (const auto& request : server.requests())
        if (request.target == "/api/ping/persisted-1" && request.headers.value("authorization") == "secret-token")
            sawAdopted = true;
    EXPECT_TRUE(sawAdopted);
    // With its last task done the table is removed, so a later session finds nothing to adopt.
    EXPECT_FALSE(QFile::exists(tablePath));
}

// The parent test hands its arguments to the child process through these environment variables, as
// a test case takes no parameters of its own.
const char* const kAdoptionContainerVariable = "QM_URLSESSION_ADOPTION_CONTAINER";
const char* const kAdoptionServerVariable = "QM_URLSESSION_ADOPTION_SERVER";
const char* const kAdoptionCertificateVariable = "QM_URLSESSION_ADOPTION_CA";
// Shared by both processes: the table's path follows from the container and this identifier, so a
// different one would leave the second process with nothing to adopt.
const QString kAdoptionSessionIdentifier = QStringLiteral("com.quillmark.tests.adoption");

// Both processes build their configuration here, which keeps identifier and container equal. The
// credentials are the one thing they vary, and by them the server tells the processes apart.
QMURLSessionConfiguration adoptionConfiguration(
    const QString& container, const QSslCertificate& authority, const QByteArray& credentials)
{
    QMURLSessionConfiguration configuration
        = QMURLSessionConfiguration::background(kAdoptionSessionIdentifier, container);
    configuration.additionalCACertificates = { authority };
    configuration.additionalHeaders = { { "Authorization", credentials } };
    return configuration;
}

// The first process (run by the test below): its request becomes a task of
// the background session, and the process ends while that task is still
// waiting for its answer.
TEST(QMNetworkURLSessionFirstProcess, DISABLED_PersistsARequestAndEnds)
{
    const char* container = std::getenv(kAdoptionContainerVariable);
    const char* server = std::getenv(kAdoptionServerVariable);
    const char* authority = std::getenv(kAdoptionCertificateVariable);
    // Outside the parent test these variables are not set, for instance when disabled tests are
    // run by hand; the case then skips instead of failing.
    if (!container || !server || !authority)
        GTEST_SKIP();
    const QMURLSessionConfiguration configuration = adoptionConfiguration(
        QString::fromLocal8Bit(container), QSslCertificate(QByteArray(authority)), "first-process-token");
    // No credentials on the request itself, so the token reaches the server from the configuration
    // alone.
    auto delegate = std::make_shared<PingDelegate>(QUrl(QString::fromLocal8Bit(server)), QByteArray());
    auto client = QMNSURLSessionClient::create(configuration, delegate);
    client->addRequest(std::make_shared<QMNSURLSessionClientRequest>("persisted-1"));
    client->resume();
    client->controlQueue().sync([] {});
    ASSERT_EQ(client->inFlightRequestCount(), 1);
    // The process may end now: the task is on disk, and that is what the next process needs.
    ASSERT_TRUE(
        QFile::exists(QMURLSessionTaskTable(configuration.sharedContainerDirectory, configuration.identifier).path()));
    // Shows that the task was left unfinished; a completed one would have nothing to hand over.
    EXPECT_EQ(delegate->count(), 0);
}

TEST(QMNetworkURLSession, a_task_left_by_an_ended_process_is_adopted_by_the_next_one)
{
    QTemporaryDir container;
    testsupport::QMFakeHTTPSServer server;
    // The first process never hears back; the second one does.
    server.setHandler([](const testsupport::QMFakeRequest& request) {
        // The token decides the answer. Leaving the first process unanswered keeps its task open
        // until that process has ended, so the table still holds it.
        if (request.header("Authorization") == "first-process-token")
            return testsupport::QMFakeReply::noAnswer();
        return testsupport::QMFakeReply::bytes(200, "adopted", "text/plain");
    });
    // Passed to the child as PEM text, which is plain ASCII and so survives the conversions into
    // an environment variable and back.
    const QSslCertificate authority = testsupport::QMFakeHTTPSServer::certificate();
    // The child has ended when this returns, so the two processes do not use the table at the same
    // time.
    const testsupport::SelfRun first
        = testsupport::runSelf(QStringLiteral("QMNetworkURLSessionFirstProcess.DISABLED_PersistsARequestAndEnds"),
            { { QString::fromLatin1(kAdoptionContainerVariable), container.path() },
                { QString::fromLatin1(kAdoptionServerVariable), server.baseURL().toString() },
                { QString::fromLatin1(kAdoptionCertificateVariable), QString::fromLatin1(authority.toPem()) } });
    ASSERT_TRUE(first.helperPassed()) << first.output.toStdString();

    const QMURLSessionConfiguration configuration
        = adoptionConfiguration(container.path(), authority, "second-process-token");
    const QString tablePath = QMURLSessionTaskTable(container.path(), configuration.identifier).path();
    QFile table(tablePath);
    // Has to be read before the second client exists, since that one works on the same table and
    // removes it when the task is done.
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QByteArray stored = table.readAll();
    table.close();
    EXPECT_TRUE(stored.contains("/api/ping/persisted-1"));
    // The old token is not stored, so the adopted task can only authenticate with what the second
    // process configures.
    EXPECT_FALSE(stored.contains("first-process-token"));

    // This process never adds the request: it comes back from the table.
    auto delegate = std::make_shared<PingDelegate>(server.baseURL(), QByteArray());
    auto client = QMNSURLSessionClient::create(configuration, delegate);
    client->resume();
    ASSERT_TRUE(spinUntil([&] { return delegate->count() == 1; }));
    EXPECT_EQ(delegate->completed, QStringList { "persisted-1" });
    EXPECT_EQ(delegate->errors, QList<int> { 0 });
    EXPECT_EQ(delegate->bodies, QList<QByteArray> { "adopted" });
    // Requests with the first process's token are expected in the server's list too and are passed
    // over. Exactly one with the second token means the task was taken up and not sent twice.
    int adoptedRuns = 0;
    for (const testsupport::QMFakeRequest& request : server.requests()) {
        if (request.header("Authorization") == "second-process-token") {
            ++adoptedRuns;
            EXPECT_EQ(request.target(), "/api/ping/persisted-1");
            // Path and header were set in the first process, so their arrival shows that the table
            // keeps a request's details and not just its identifier.
            EXPECT_EQ(request.header("X-Kind"), "ping");
        }
    }
    EXPECT_EQ(adoptedRuns, 1);
    EXPECT_FALSE(QFile::exists(tablePath));
}

TEST(QMNetworkURLSession, a_session_told_to_finish_its_tasks_lets_them_end_after_its_client_is_gone)
{
    QTemporaryDir container;
    testsupport::QMFakeHTTPSServer server;
    // Guards both flags. `arrived` goes from the handler to the test, `released` from the test
    // back to the handler.
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
    server.setHandler([&](const testsupport::QMFakeRequest&) {
        // The handler blocks until the test releases it, so it has to run on another thread than
        // the test's, which would otherwise wait for itself.
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test see `arrived` and later set `released`.
        // The predicate covers a spurious wake-up.
        changed.wait(lock, [&] { return released; });
        return testsupport::QMFakeReply::bytes(200, "late", "text/plain");
    });
    const QMURLSessionConfiguration configuration
        = adoptionConfiguration(container.path(), testsupport::QMFakeHTTPSServer::certificate(), "token");
    const QString tablePath = QMURLSessionTaskTable(container.path(), configuration.identifier).path();
    auto delegate = std::make_shared<PingDelegate>(server.baseURL(), QByteArray());
    auto client = QMNSURLSessionClient::create(configuration, delegate);
    client->addRequest(std::make_shared<QMNSURLSessionClientRequest>("finishing"));
    client->resume();
    {
        // Hang guard only.
        std::unique_lock lock(mutex);
        // The task must be under way before the client is told to finish; without this wait the
        // client could be invalidated before there is a task to finish.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return arrived; }));
    }
    // Lets running tasks end, in contrast to invalidateAndCancel(). The reset then drops the
    // test's hold on the client, and as the reply is still held back the table must keep its
    // entry.
    client->finishTasksAndInvalidate();
    client.reset();
    EXPECT_TRUE(QFile::exists(tablePath));
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot fall between the handler's test of the flag
        // and its going to sleep, where the notification would be lost.
        released = true;
        changed.notify_all();
    }
    // The task ran to its end: the session took it out of its table.
    EXPECT_TRUE(spinUntil([&] { return !QFile::exists(tablePath); }));
}

TEST(QMNetworkURLSession, a_damaged_task_table_is_ignored_whole)
{
    QTemporaryDir container;
    const QMURLSessionTaskTable table(container.path(), "com.quillmark.tests.damaged");
    // Most entries differ from a loadable table in a single detail, which the name gives. In the
    // raw strings \r\n reaches the file as JSON escapes and turns into a line break only when
    // parsed, so the check has to look at the decoded header value. "x.json" is refused because an
    // upload file needs an absolute path.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        { "not JSON", "{{{" },
        { "wrong version", R"({"version":2,"tasks":[]})" },
        { "file URL", R"({"version":1,"tasks":[{"kind":0,"method":"GET","url":"file:///etc/passwd","timeout":60}]})" },
        { "header injection",
            R"({"version":1,"tasks":[{"kind":0,"method":"GET","url":"https://h/a","timeout":60,"headers":[["X","a\r\nB: c"]]}]})" },
        { "credential header",
            R"({"version":1,"tasks":[{"kind":0,"method":"GET","url":"https://h/a","timeout":60,"headers":[["Authorization","x"]]}]})" },
        { "bad method", R"({"version":1,"tasks":[{"kind":0,"method":"GE T","url":"https://h/a","timeout":60}]})" },
        { "relative upload file",
            R"({"version":1,"tasks":[{"kind":1,"method":"PUT","url":"https://h/a","timeout":60,"uploadFile":"x.json"}]})" },
        { "unknown kind", R"({"version":1,"tasks":[{"kind":7,"method":"GET","url":"https://h/a","timeout":60}]})" },
        { "bad base64 body",
            R"({"version":1,"tasks":[{"kind":0,"method":"GET","url":"https://h/a","timeout":60,"body":"!!"}]})" },
    };
    // No session has run in this container, so the directory that the table belongs in may not
    // exist yet.
    QDir().mkpath(QFileInfo(table.path()).absolutePath());
    for (const auto& [name, bytes] : cases) {
        QFile file(table.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk; load() opens the file anew and would otherwise see an
        // empty or partial table, which also counts as no tasks.
        file.close();
        EXPECT_TRUE(table.load().empty()) << name;
    }
    // The counterpart to the damaged cases: a well-formed table at the same path does load. It
    // shows that the empty results above come from the contents and not from a path that load()
    // does not read.
    QFile file(table.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        R"({"version":1,"tasks":[{"kind":0,"method":"GET","url":"https://h/a","timeout":60,"description":"abc"}]})");
    file.close();
    ASSERT_EQ(table.load().size(), 1u);
    EXPECT_EQ(table.load()[0].taskDescription, "abc");
    // Identifiers that are not plain names become a digest, never a path.
    EXPECT_FALSE(QMURLSessionTaskTable(container.path(), "../../escape").path().contains(".."));
}

// Boils the result down to one number that the test can poll: 0 is no answer yet, 1 success with a
// revision, 2 success without one, 3 failure.
class UploadDelegate : public QMNSEntryUploadClientDelegate {
public:
    void entryUploadClientRequestDidSucceed(QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&,
        const QMNSEntryUploadResponse& r) override
    {
        outcome = r.revision ? 1 : 2;
    }
    void entryUploadClientRequestDidFail(
        QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&, const QMError& e) override
    {
        // Stored before `outcome`, which the test polls. The atomics' default ordering then
        // guarantees that whoever reads 3 also finds the code.
        failure = e.code();
        outcome = 3;
    }
    std::atomic<int> outcome = 0;
    std::atomic<int> failure = 0;
};

TEST(QMNetworkURLSession, the_entry_upload_reaches_the_server_byte_for_byte)
{
    struct Case {
        const char* name;
        testsupport::FakeHTTPReply reply;
        int outcome;
        int failure;
    };
    // The accepted reply holds two JSON objects on two lines, and its revision makes the outcome
    // 1. The other two end as 3 with the HTTP status as the error code; the HTML page shows that
    // this works without a JSON body.
    const std::vector<Case> cases = {
        { "accepted", { 200, "{\"revision\":8}\n{\"id\":\"E1\"}", "text/plain" }, 1, 0 },
        { "conflict", { 409, R"({"code":409,"message":"conflict"})", "application/json" }, 3, 409 },
        { "server error page", { 500, "<html>down</html>", "text/html" }, 3, 500 },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        testsupport::FakeHTTPServer server;
        server.setHandler([&](const testsupport::FakeHTTPRequest&) { return c.reply; });
        auto delegate = std::make_shared<UploadDelegate>();
        QMNSEntryUploadClient::Options options;
        // Returns no error, meaning that nothing holds the upload back.
        options.syncBlocker = [] { return std::optional<QMError>(); };
        auto client
            = *QMNSEntryUploadClient::create(QMURLSessionConfiguration::defaultConfiguration(), dir.filePath("up"),
                std::make_shared<FakeEntryUploadWebClient>(server.baseURL()), delegate, nullptr, options);
        auto entry = std::make_shared<FakeUploadEntry>();
        // Content that text handling would spoil: a zero byte, a byte that is not valid UTF-8, and
        // the line break that multipart uses between its parts. The length of 4 has to be given,
        // since the literal starts with a zero byte and would otherwise count as empty.
        entry->momentList = { { "IMG-1", QMNSUploadMomentKind::image, true, QByteArray("\x00\xff\r\n", 4), {} } };
        auto revision = std::make_shared<FakeUploadRevision>();
        revision->entryValue = entry;
        auto request = QMNSEntryUploadRequest::uploadRequest("E1", "J1", revision, std::nullopt);
        client->addRequest(request);
        const QString path = QDir(dir.filePath("up")).filePath(request->fileName());
        // The prepared body is read before the event loop runs. Until then the server on this
        // thread cannot answer, so the upload is unfinished and its file still there; afterwards
        // it is gone.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray written = file.readAll();
        ASSERT_TRUE(spinUntil([&] { return delegate->outcome != 0; })) << c.name;
        // The outcome is set in the middle of a callback. Waiting for the queue lets the rest of
        // that work end, so the check that the file was removed does not race with it.
        client->sessionClient()->delegateQueue()->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(delegate->outcome, c.outcome) << c.name;
        EXPECT_EQ(delegate->failure, c.failure) << c.name;
        // One request in the failing cases too: neither the 409 nor the 500 has led to a repeat by
        // this point.
        ASSERT_EQ(server.requests().size(), 1) << c.name;
        const auto sent = server.requests()[0];
        EXPECT_EQ(sent.method, "PUT") << c.name;
        EXPECT_EQ(sent.target, "/api/v3/sync/entries/J1/E1") << c.name;
        EXPECT_EQ(sent.headers.value("content-type"),
            "multipart/form-data; boundary=" + request->multipartBoundary().toUtf8())
            << c.name;
        // The body on the wire equals the file read earlier, so nothing was re-encoded or cut at
        // the zero byte.
        EXPECT_EQ(sent.body, written) << c.name;
        // The closing delimiter is the boundary with two dashes on either side, and nothing may
        // follow it, not even a line break.
        EXPECT_TRUE(sent.body.endsWith("--" + request->multipartBoundary().toUtf8() + "--")) << c.name;
        // Holds for the conflict and the server error as well: the upload file goes once the
        // request is over, however it ended.
        EXPECT_FALSE(QFile::exists(path)) << c.name;
    }
}

} // namespace network_session_test
