// The upload queue against a fake log server on 127.0.0.1 and a clock the
// test moves: the request, reply handling, back-off, purge, refusal by the
// delegate, upload order, encryption failures and what enqueueing refuses.

#include "core/sync/EncryptedLogs/EventLogging.h"
#include "core/sync/EncryptedLogs/tests/EnvelopeReader.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <deque>
#include <future>
#include <thread>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace encryptedlogs_test;
using timing_test::FakeClock;
using namespace std::chrono_literals;

namespace {

const QByteArray kToken = "tok3nABC";

// Pads n with zeros to twelve decimal digits, so 7 gives 00000000-0000-4000-8000-000000000007:
// canonical, and a larger n also sorts later by name.
QString uuidNumber(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// Only the key is guarded, because a test replaces it while a service may be reading it. The two
// URLs are set in SetUp(), before any service exists.
class TestDataSource : public EventLoggingDataSource {
public:
    QString loggingEncryptionKey() const override
    {
        std::lock_guard lock(mutex);
        return key;
    }
    QString loggingAuthenticationToken() const override { return QString::fromUtf8(kToken); }
    QUrl logUploadURL() const override { return upload; }
    QUrl logUploadQueueStorageURL() const override { return folder; }

    mutable std::mutex mutex;
    QString key;
    QUrl upload;
    QUrl folder;
};

// Keeps what the service reports, in order, for the test to count and compare. Calls may come from
// a pass's thread while the test reads, so the lists are used under `mutex`, and the accessors
// return copies.
class RecordingDelegate : public EventLoggingDelegate {
public:
    bool shouldUploadLogFiles() const override
    {
        // The answer is taken before the hook runs, so a hook that changes `allow` affects the
        // next question and not this one.
        const bool answer = allow.load();
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex);
            // Taking the hook out under the lock makes it run once. It is called after the lock is
            // released because it may enqueue a log, and the resulting didQueueLogForUpload()
            // locks the same mutex.
            hook = std::exchange(onceWhenAsked, {});
        }
        if (hook)
            hook();
        return answer;
    }
    void didQueueLogForUpload(const LogFile& log) override { record(QStringLiteral("queued"), log); }
    void didStartUploadingLog(const LogFile& log) override { record(QStringLiteral("started"), log); }
    void uploadCancelledByDelegate(const LogFile& log) override { record(QStringLiteral("cancelled"), log); }
    void uploadFailed(const QMError& error, const LogFile& log) override
    {
        std::lock_guard lock(mutex);
        // The error and its event are added under one lock, so a test that has counted a "failed"
        // event also finds its error in `failures`.
        failures.append(error);
        events.append({ QStringLiteral("failed"), log });
    }
    void didFinishUploadingLog(const LogFile& log) override { record(QStringLiteral("finished"), log); }
    void logError(const QMError& error, const QVariantMap& userInfo) override
    {
        std::lock_guard lock(mutex);
        loggedErrors.append({ error, userInfo });
    }

    int count(const QString& kind) const
    {
        std::lock_guard lock(mutex);
        return int(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == kind; }));
    }
    QList<LogFile> logsOf(const QString& kind) const
    {
        std::lock_guard lock(mutex);
        QList<LogFile> logs;
        for (const auto& e : events)
            if (e.first == kind)
                logs.append(e.second);
        return logs;
    }
    int loggedErrorCount() const
    {
        std::lock_guard lock(mutex);
        return int(loggedErrors.size());
    }

    std::atomic<bool> allow { true };
    mutable std::mutex mutex;
    // Runs on the pass's thread the next time the delegate is asked.
    mutable std::function<void()> onceWhenAsked;
    QList<QPair<QString, LogFile>> events;
    QList<QMError> failures;
    QList<QPair<QMError, QVariantMap>> loggedErrors;

private:
    void record(const QString& kind, const LogFile& log)
    {
        std::lock_guard lock(mutex);
        events.append({ kind, log });
    }
};

// Gives each test its own scratch folder, key pair, server, clock and delegate. A test calls
// start() to create the service, and may call it again to replace it with a new one on the same
// queue folder.
class EventLoggingTest : public ::testing::Test {
protected:
    QString scratch = testsupport::makeScratchDirectory(QStringLiteral("event-logging"));
    TestKeyPair keys = TestKeyPair::make();
    testsupport::FakeHTTPServer server;
    // Queued copies carry real file dates unless setDate() overrides them, so the fake clock
    // starts at the real time to keep their ages meaningful.
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime::currentDateTimeUtc());
    std::shared_ptr<TestDataSource> dataSource = std::make_shared<TestDataSource>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::mutex repliesMutex;
    std::deque<testsupport::FakeHTTPReply> replies; // then 204
    std::mutex datesMutex;
    // The key is the file name, which for a queued copy is the log's uuid. Tests can thus fix the
    // upload order without depending on when the copies were written.
    std::map<QString, LogFileDate> dates; // by name; else the file's own date

    void SetUp() override
    {
        dataSource->key = QString::fromLatin1(keys.publicKey.toBase64());
        dataSource->upload = server.baseURL().resolved(QUrl(QStringLiteral("/rest/v1.1/encrypted-logging")));
        // The queue folder is a subfolder of the scratch directory and is not created here; the
        // service has to do that itself.
        dataSource->folder = QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("queue")));
        server.setHandler([this](const testsupport::FakeHTTPRequest&) {
            std::lock_guard lock(repliesMutex);
            // Replies are used up in order, one for each request. Once none is left the server
            // answers 204, so a test that sets up no reply sees its uploads succeed.
            if (replies.empty())
                return testsupport::FakeHTTPReply { 204, {} };
            testsupport::FakeHTTPReply reply = replies.front();
            replies.pop_front();
            return reply;
        });
    }

    void TearDown() override
    {
        // A test that never called start() has no service to wait for. Otherwise the passes end
        // before the clock stops and before the members they use are destroyed.
        if (logging) {
            EXPECT_TRUE(waitFor([this] { return !logging->hasPendingPass(); }));
        }
        clock->stop();
    }

    void reply(int status, const QByteArray& body = {}, const QByteArray& type = "application/json")
    {
        std::lock_guard lock(repliesMutex);
        replies.push_back({ status, body, type });
    }

    void setDate(const QString& name, std::chrono::seconds sinceEpoch)
    {
        std::lock_guard lock(datesMutex);
        dates[name] = LogFileDate(sinceEpoch);
    }

    // Creates a service with a real HTTP client, the fake clock and the overridable dates, then
    // waits until no pass is pending. Whatever the service does on creation, such as purging old
    // copies, is thus done when a test goes on.
    std::shared_ptr<EventLogging> start()
    {
        auto http = std::make_shared<QMNetworkHTTPClient>();
        logging = EventLogging::create(
            dataSource, delegate, { http, clock, [this](const QString& path) -> std::optional<LogFileDate> {
                                       std::lock_guard lock(datesMutex);
                                       const auto it = dates.find(QFileInfo(path).fileName());
                                       // Names without a set date fall back to the date on disk,
                                       // which the purge test relies on.
                                       return it != dates.end() ? std::optional(it->second) : logFileCreationDate(path);
                                   } });
        EXPECT_TRUE(idle());
        return logging;
    }

    QString writeLog(const QByteArray& content, const QString& name)
    {
        const QString path = QDir(scratch).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // The source file is named log-<n>.txt and not after the uuid, so a source path cannot be
    // mistaken for the path of its queued copy.
    LogFile logWith(int n, const QByteArray& content)
    {
        return LogFile(QUrl::fromLocalFile(writeLog(content, QStringLiteral("log-%1.txt").arg(n))), uuidNumber(n));
    }

    // Runs the main queue while it waits, so work posted there can proceed. The 60 seconds are
    // real time and have nothing to do with the fake clock.
    static bool waitFor(const std::function<bool()>& done) { return platform::runMainQueueUntil(done, 60s); }
    bool idle()
    {
        return waitFor([this] { return !logging->hasPendingPass(); });
    }

    // One entry for each request the server received, in order of arrival. A log that was retried
    // therefore appears once for each attempt.
    QStringList uploadedUUIDs() const
    {
        QStringList uuids;
        for (const testsupport::FakeHTTPRequest& request : server.requests())
            uuids.append(QString::fromUtf8(request.headers.value("log-uuid")));
        return uuids;
    }

    // Declared last so that the fixture's reference is dropped first, while the mutexes and dates
    // that the service's date function uses still exist.
    std::shared_ptr<EventLogging> logging;
};

} // namespace

TEST_F(EventLoggingTest, posts_the_envelope_with_the_uuid_and_the_token_verbatim)
{
    start();
    // 9000 bytes span several chunks: 9000 / 4096 gives data messages of 4096, 4096 and 808 bytes,
    // followed by the empty final one.
    const QByteArray content(9000, 'L');
    const LogFile log = logWith(1, content);
    ASSERT_TRUE(logging->enqueueLogForUpload(log).ok());
    ASSERT_TRUE(waitFor([this] { return delegate->count(QStringLiteral("finished")) == 1; }));
    ASSERT_TRUE(idle());

    ASSERT_EQ(server.requests().size(), 1);
    const testsupport::FakeHTTPRequest request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/rest/v1.1/encrypted-logging");
    EXPECT_EQ(request.headers.value("log-uuid"), log.uuid.toUtf8());
    EXPECT_EQ(request.headers.value("authorization"), kToken);
    QString problem;
    const std::optional<ParsedEnvelope> envelope = parseEnvelope(request.body, &problem);
    ASSERT_TRUE(envelope) << problem.toStdString();
    EXPECT_EQ(envelope->uuid, log.uuid.toUtf8());
    const std::optional<QByteArray> opened = openEnvelope(*envelope, keys, &problem);
    ASSERT_TRUE(opened) << problem.toStdString();
    EXPECT_TRUE(*opened == content);

    // The delegate heard of the host's value, then of the envelope's.
    EXPECT_EQ(delegate->logsOf(QStringLiteral("queued")), QList<LogFile> { log });
    const QList<LogFile> started = delegate->logsOf(QStringLiteral("started"));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.first().uuid, log.uuid);
    // The uuid is the same but the file is not: the log reported as started points at the
    // temporary envelope, which must be gone once the upload has finished.
    EXPECT_NE(started.first().url, log.url);
    EXPECT_FALSE(QFile::exists(started.first().url.toLocalFile())) << "envelopes are not left behind";
    EXPECT_TRUE(logging->queuedLogFiles().isEmpty());
    EXPECT_TRUE(QFile::exists(log.url.toLocalFile())) << "the host's file is the host's";
    EXPECT_FALSE(logging->uploadsPausedUntil());
}

// An error body with both "error" and "message" supplies the description and the reason. Any other
// failure takes the status's standard phrase as description and the raw body as reason, even when
// the JSON has an "error" of its own.
TEST_F(EventLoggingTest, replies_become_success_or_the_matching_http_error)
{
    struct Case {
        const char* label;
        int status;
        QByteArray body;
        QByteArray type;
        bool success;
        QString description;
        QString reason;
    };
    const QByteArray html = "<html><body>Nothing here</body></html>";
    const QList<Case> cases {
        { "204 without body", 204, {}, "application/json", true, {}, {} },
        { "500 with the service's error", 500, R"({"error":"upload_failed","message":"Disk full"})", "application/json",
            false, QStringLiteral("upload_failed"), QStringLiteral("Disk full") },
        { "404 with HTML", 404, html, "text/html", false, QStringLiteral("Not Found"), QString::fromUtf8(html) },
        { "400 with JSON lacking a message", 400, R"({"error":"bad"})", "application/json", false,
            QStringLiteral("Bad Request"), QStringLiteral(R"({"error":"bad"})") },
    };
    start();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reply(c.status, c.body, c.type);
        ++n;
        const int finishedBefore = delegate->count(QStringLiteral("finished"));
        const int failedBefore = delegate->count(QStringLiteral("failed"));
        ASSERT_TRUE(logging->enqueueLogForUpload(logWith(n, "log")).ok());
        // Waits for either outcome, so a reply handled the wrong way fails the checks below at
        // once instead of running into the timeout.
        ASSERT_TRUE(waitFor([&] {
            return delegate->count(QStringLiteral("finished")) + delegate->count(QStringLiteral("failed"))
                > finishedBefore + failedBefore;
        }));
        ASSERT_TRUE(idle());
        if (c.success) {
            EXPECT_EQ(delegate->count(QStringLiteral("finished")), finishedBefore + 1);
            EXPECT_TRUE(logging->queuedLogFiles().isEmpty());
        } else {
            ASSERT_EQ(delegate->count(QStringLiteral("failed")), failedBefore + 1);
            const QMError error = delegate->failures.last();
            EXPECT_EQ(error.domain(), EventLoggingFileUploadErrorDomain);
            EXPECT_EQ(error.code(), c.status);
            EXPECT_EQ(error.localizedDescription(), c.description);
            EXPECT_EQ(error.userInfo().value(EventLoggingFailureReasonKey).toString(), c.reason);
            // Failed copies stay queued; clear the way for the next case.
            EXPECT_EQ(logging->queuedLogFiles().size(), 1);
            // The failed copy would otherwise be retried and use up the next case's reply. With
            // the folder gone, moving the clock by an hour ends the pause and lets the due pass
            // find an empty queue.
            QDir(dataSource->folder.toLocalFile()).removeRecursively();
            clock->advance(1h);
            ASSERT_TRUE(idle());
        }
    }
}

// The older log fails three times and then succeeds, after which the newer one is tried without a
// wait and fails. That fourth failure waits 16 seconds, so a success does not take the back-off to
// its start.
TEST_F(EventLoggingTest, waits_2_4_8_then_16_after_a_success_and_goes_on_at_once_after_a_success)
{
    start();
    setDate(uuidNumber(2), 1000s); // older, though enqueued second
    setDate(uuidNumber(1), 2000s);
    // Refusing uploads while the two logs are queued keeps the first from being sent before the
    // second is there; only then can the dates decide the order.
    delegate->allow = false;
    ASSERT_TRUE(logging->enqueueLogForUpload(logWith(1, "newer")).ok());
    ASSERT_TRUE(logging->enqueueLogForUpload(logWith(2, "older")).ok());
    ASSERT_TRUE(idle());
    // The replies are in place before uploads are allowed: 500, 500, 500 and 204 go to the older
    // log and the last 500 to the newer one.
    for (int i = 0; i < 3; ++i)
        reply(500, "{}");
    reply(204);
    reply(500, "{}");
    delegate->allow = true;
    logging->uploadNextLogFileIfNeeded();

    const std::chrono::milliseconds waits[] = { 2s, 4s, 8s };
    for (int failure = 1; failure <= 3; ++failure) {
        SCOPED_TRACE(failure);
        ASSERT_TRUE(waitFor([&] { return delegate->count(QStringLiteral("failed")) == failure; }));
        ASSERT_TRUE(idle());
        const std::chrono::milliseconds wait = waits[failure - 1];
        ASSERT_TRUE(logging->uploadsPausedUntil());
        // The pause is measured against the fake clock, which stands still between calls to
        // advance(), so the remaining time can be compared to the exact millisecond.
        EXPECT_EQ(clock->now().msecsTo(*logging->uploadsPausedUntil()), wait.count());
        const std::vector<std::chrono::milliseconds> pending = clock->pendingDelays();
        ASSERT_FALSE(pending.empty());
        // Checking both ends of the list also catches a timer of another length left over from an
        // earlier failure.
        EXPECT_EQ(pending.front(), wait);
        EXPECT_EQ(pending.back(), wait);
        // A millisecond early nothing happens; then the next attempt runs.
        clock->advance(wait - 1ms);
        ASSERT_TRUE(idle());
        // After the n-th failure the server has seen n requests; one more would mean a retry
        // before the wait was over.
        EXPECT_EQ(server.requests().size(), failure);
        clock->advance(1ms);
    }
    // The fourth attempt succeeds; the next log goes at once and fails.
    ASSERT_TRUE(waitFor([&] { return delegate->count(QStringLiteral("failed")) == 4; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(delegate->count(QStringLiteral("finished")), 1);
    ASSERT_TRUE(logging->uploadsPausedUntil());
    EXPECT_EQ(clock->now().msecsTo(*logging->uploadsPausedUntil()), 16000);
    // Five requests in all: four for the log dated 1000 s, then one for the log dated 2000 s,
    // although that one was enqueued first.
    EXPECT_EQ(
        uploadedUUIDs(), QStringList({ uuidNumber(2), uuidNumber(2), uuidNumber(2), uuidNumber(2), uuidNumber(1) }));
    // LogFile equality compares the URL as well as the uuid, so the expected value is built from
    // the path of the queued copy and not from the host's file.
    EXPECT_EQ(logging->queuedLogFiles(),
        QList<LogFile> { LogFile::fromExistingFile(
            QUrl::fromLocalFile(QDir(dataSource->folder.toLocalFile()).filePath(uuidNumber(1)))) });
}

TEST_F(EventLoggingTest, a_refusing_delegate_keeps_the_log_and_schedules_nothing_until_a_new_trigger)
{
    start();
    // The older log has the higher number, so an order by name would upload 3 before 9 and fail
    // the last check.
    setDate(uuidNumber(9), 1000s);
    setDate(uuidNumber(3), 2000s);
    delegate->allow = false;
    const LogFile first = logWith(9, "first");
    ASSERT_TRUE(logging->enqueueLogForUpload(first).ok());
    ASSERT_TRUE(idle());
    const QList<LogFile> cancelled = delegate->logsOf(QStringLiteral("cancelled"));
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_EQ(cancelled.first().uuid, first.uuid);
    EXPECT_EQ(cancelled.first().url.toLocalFile(), QDir(dataSource->folder.toLocalFile()).filePath(first.uuid))
        << "the queued copy";
    EXPECT_TRUE(clock->pendingDelays().empty());
    // With no delay pending, even two hours must not bring a request; a refusal, unlike a failure,
    // sets no retry.
    clock->advance(2h);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(logging->queuedLogFiles().size(), 1);

    // Allowing uploads starts nothing by itself. The next enqueue does, and its pass uploads the
    // log kept from before as well as the new one.
    delegate->allow = true;
    ASSERT_TRUE(logging->enqueueLogForUpload(logWith(3, "second")).ok());
    ASSERT_TRUE(waitFor([this] { return delegate->count(QStringLiteral("finished")) == 2; }));
    EXPECT_EQ(uploadedUUIDs(), QStringList({ uuidNumber(9), uuidNumber(3) })) << "oldest first";
}

// A pass that finds another one running must not be forgotten. If it were, both logs would stay
// queued here, since a refusal schedules no retry and nothing else triggers a pass.
TEST_F(EventLoggingTest, a_log_queued_while_a_pass_is_refused_is_uploaded_once_that_pass_ends)
{
    start();
    setDate(uuidNumber(1), 1000s);
    setDate(uuidNumber(2), 2000s);
    delegate->allow = false;
    const LogFile second = logWith(2, "second");
    bool secondQueued = false;
    bool secondPassDone = false;
    {
        std::lock_guard lock(delegate->mutex);
        delegate->onceWhenAsked = [&] {
            // The running pass is refused; meanwhile the host allows uploads
            // again and queues a log, whose own pass finds this one running.
            delegate->allow = true;
            secondQueued = logging->enqueueLogForUpload(second).ok();
            // A count of 1 means the second log's pass has already ended and only the pass running
            // this hook remains. Returning sooner could let the refused pass end first, and the
            // case under test would not occur.
            secondPassDone = testsupport::waitUntil([&] { return logging->pendingPassCount() == 1; });
        };
    }
    ASSERT_TRUE(logging->enqueueLogForUpload(logWith(1, "first")).ok());
    ASSERT_TRUE(waitFor([this] { return delegate->count(QStringLiteral("finished")) == 2; }));
    EXPECT_TRUE(secondQueued);
    EXPECT_TRUE(secondPassDone);
    // Only the first pass was refused. The pass that follows it sees the new value of `allow` and
    // uploads both logs, the older one first.
    EXPECT_EQ(delegate->count(QStringLiteral("cancelled")), 1);
    EXPECT_EQ(uploadedUUIDs(), QStringList({ uuidNumber(1), uuidNumber(2) }));
}

TEST_F(EventLoggingTest, a_log_that_cannot_be_encrypted_is_reported_and_retried_at_the_back_off_pace)
{
    // Text that is not Base64, valid Base64 for 31 bytes where a key needs 32, and no key at all.
    const QStringList badKeys { QStringLiteral("not base64 at all!"),
        QString::fromLatin1(QByteArray(31, 'k').toBase64()), QString() };
    for (const QString& badKey : badKeys) {
        SCOPED_TRACE(badKey.toStdString());
        {
            std::lock_guard lock(dataSource->mutex);
            dataSource->key = badKey;
        }
        // Each round logs two errors, so the rounds use logs 1, 3 and 5 and no uuid comes up
        // twice.
        const LogFile log = logWith(int(delegate->loggedErrorCount()) + 1, "log");
        // A new service for each key starts with no failures counted, which is why every round
        // expects 2 s and then 4 s again.
        start();
        const int before = delegate->loggedErrorCount();
        ASSERT_TRUE(logging->enqueueLogForUpload(log).ok());
        ASSERT_TRUE(waitFor([&] { return delegate->loggedErrorCount() == before + 1; }));
        ASSERT_TRUE(idle());
        {
            // The two names refer into the delegate's list, so the lock is held for as long as
            // they are used.
            std::lock_guard lock(delegate->mutex);
            const auto& [error, info] = delegate->loggedErrors.last();
            EXPECT_FALSE(error.localizedDescription().isEmpty());
            EXPECT_EQ(info.value(QStringLiteral("logFileUUID")).toString(), log.uuid);
            EXPECT_FALSE(info.value(QStringLiteral("errorFile")).toString().isEmpty());
            EXPECT_GT(info.value(QStringLiteral("errorLine")).toInt(), 0);
        }
        // Counted like a failed upload: no new attempt before the wait.
        EXPECT_EQ(clock->pendingDelays().front(), 2s);
        EXPECT_EQ(delegate->loggedErrorCount(), before + 1);
        clock->advance(2s);
        ASSERT_TRUE(waitFor([&] { return delegate->loggedErrorCount() == before + 2; }));
        ASSERT_TRUE(idle());
        EXPECT_EQ(clock->pendingDelays().front(), 4s);
        // Encryption comes before the request, so a log that cannot be encrypted never reaches the
        // server.
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(logging->queuedLogFiles().size(), 1) << "the log stays queued";
        // Empties the queue before the clock moves past the 4 s wait; the pass then due finds no
        // log and adds no error to the next round's count.
        QDir(dataSource->folder.toLocalFile()).removeRecursively();
        clock->advance(1h);
        ASSERT_TRUE(idle());
    }
}

TEST_F(EventLoggingTest, enqueueing_refuses_bad_identifiers_duplicates_and_missing_files)
{
    start();
    const LogFile queued = logWith(1, "original");
    ASSERT_TRUE(logging->enqueueLogForUpload(queued).ok());
    ASSERT_TRUE(waitFor([this] { return delegate->count(QStringLiteral("finished")) == 1; }));
    // The first log has been uploaded and has left the queue. From here uploads are refused, so
    // the second copy stays in place for the duplicate case.
    delegate->allow = false;
    const LogFile kept = logWith(2, "kept");
    ASSERT_TRUE(logging->enqueueLogForUpload(kept).ok());
    ASSERT_TRUE(idle());
    const QString copy = QDir(dataSource->folder.toLocalFile()).filePath(kept.uuid);

    // Its content differs from that of the queued copy, so a duplicate that overwrote the copy
    // would show when the copy is read below.
    const QString source = writeLog("other", QStringLiteral("other.txt"));
    struct Case {
        const char* label;
        LogFile log;
    };
    // An unchecked identifier would do harm in different ways: "../escaped" and the absolute path
    // name files outside the queue folder, and the quotation mark would end the uuid string in the
    // envelope early. The braces are what QUuid::toString() adds by default, making 38 characters.
    const QList<Case> cases {
        { "path", LogFile(QUrl::fromLocalFile(source), QStringLiteral("../escaped")) },
        { "absolute path", LogFile(QUrl::fromLocalFile(source), QDir(scratch).filePath(QStringLiteral("x"))) },
        { "quotation mark",
            LogFile(QUrl::fromLocalFile(source), QStringLiteral("00000000-0000-4000-8000-00000000000\"")) },
        { "empty", LogFile(QUrl::fromLocalFile(source), QString()) },
        { "braces", LogFile(QUrl::fromLocalFile(source), QStringLiteral("{") + uuidNumber(5) + QStringLiteral("}")) },
        { "already queued", LogFile(QUrl::fromLocalFile(source), kept.uuid) },
        { "missing file", LogFile(QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("gone"))), uuidNumber(6)) },
    };
    const int queuedBefore = delegate->count(QStringLiteral("queued"));
    for (const Case& c : cases) {
        EXPECT_FALSE(logging->enqueueLogForUpload(c.log).ok()) << c.label;
    }
    EXPECT_EQ(delegate->count(QStringLiteral("queued")), queuedBefore) << "the delegate hears of no refused log";
    // Hidden entries are listed too, so a partial copy left under a dot name would be noticed.
    EXPECT_EQ(QDir(dataSource->folder.toLocalFile()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { kept.uuid });
    // The queue folder lies directly in the scratch directory, so this is where "../escaped" would
    // have ended up.
    EXPECT_FALSE(QFile::exists(QDir(scratch).filePath(QStringLiteral("escaped"))));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept") << "a duplicate leaves the first copy untouched";

    // The folder and the copies are the owner's alone.
    EXPECT_EQ(QFileInfo(dataSource->folder.toLocalFile()).permissions() & 0x0077, 0);
    // In QFileDevice's flags the last two hexadecimal digits are the group's and the others'
    // rights, so 0x0077 masks out everything but the owner's.
    EXPECT_EQ(QFileInfo(copy).permissions() & 0x0077, 0);
}

TEST_F(EventLoggingTest, a_copy_still_being_written_is_never_listed_or_uploaded)
{
    start();
    // The log comes through a pipe, so the copy stays half written for as
    // long as the test holds the rest back.
    const QString pipe = QDir(scratch).filePath(QStringLiteral("slow.log"));
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const LogFile log(QUrl::fromLocalFile(pipe), uuidNumber(1));
    std::promise<QMStatus> enqueued;
    // Enqueueing runs on its own thread because opening a pipe to read blocks until a writer opens
    // it, and the copy then lasts until the writer closes.
    std::jthread enqueuer([&] {
        enqueued.set_value(logging->enqueueLogForUpload(log));
        // Frees the writer below should the copy have ended without reading.
        const int release = ::open(pipe.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        if (release >= 0)
            ::close(release);
    });
    // The guard below is declared after the thread and so runs before the thread's joining
    // destructor. In the other order an early return would join a copy still waiting for input and
    // hang.
    int writer = -1;
    // On an early return the copy ends (end of input), so the thread joins.
    const auto closeWriter = qScopeGuard([&] {
        // With no writer open yet, the copy may be blocked opening the pipe. On Linux O_RDWR opens
        // a pipe without waiting, which releases the reader, and the close that follows ends its
        // input.
        const int end = writer >= 0 ? writer : ::open(pipe.toLocal8Bit().constData(), O_RDWR);
        if (end >= 0)
            ::close(end);
        writer = -1;
    });
    const QByteArray head(1024 * 1024, 'H');
    const QByteArray tail(4096, 'T');
    // Blocks until the copy has opened the pipe for reading, so the writing below meets a copy
    // that has begun.
    writer = ::open(pipe.toLocal8Bit().constData(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // A pipe holds 64 KiB: once all of the head is in, the copy has read
    // and written most of it.
    for (qsizetype done = 0; done < head.size();) {
        // A write to a pipe may take only part of the data, so the loop goes on from what was
        // accepted. Of the 1024 KiB at least 960 must have been read by the time it ends.
        const ssize_t written = ::write(writer, head.constData() + done, size_t(head.size() - done));
        ASSERT_GT(written, 0);
        done += written;
    }

    EXPECT_TRUE(logging->queuedLogFiles().isEmpty()) << "a partial copy is not in the queue";
    // Starts a pass while the copy is half written; it must find nothing to upload and end without
    // a request.
    logging->uploadNextLogFileIfNeeded();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(server.requests().isEmpty()) << "a partial copy is not uploaded";

    // Linux writes up to 4096 bytes to a pipe in one piece, so a single call is enough for the
    // tail.
    ASSERT_EQ(::write(writer, tail.constData(), size_t(tail.size())), ssize_t(tail.size()));
    ::close(writer);
    // The descriptor is closed, and its number may be reused; without this the guard would close
    // it a second time.
    writer = -1;
    // The close above ended the copy's input, so the enqueueing can return and the thread can
    // finish.
    enqueuer.join();
    ASSERT_TRUE(enqueued.get_future().get().ok());
    ASSERT_TRUE(waitFor([this] { return delegate->count(QStringLiteral("finished")) == 1; }));
    ASSERT_TRUE(idle());
    ASSERT_EQ(server.requests().size(), 1);
    QString problem;
    const std::optional<ParsedEnvelope> envelope = parseEnvelope(server.requests().first().body, &problem);
    ASSERT_TRUE(envelope) << problem.toStdString();
    const std::optional<QByteArray> opened = openEnvelope(*envelope, keys, &problem);
    ASSERT_TRUE(opened) << problem.toStdString();
    // 1048576 + 4096 = 1052672 bytes is exactly 257 chunks, so this log also covers the case where
    // the last data message is empty.
    EXPECT_TRUE(*opened == head + tail) << "uploaded " << opened->size() << " bytes";
    EXPECT_EQ(QDir(dataSource->folder.toLocalFile()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {})
        << "nothing is left behind in the queue folder";
}

// Purging happens when a service is created, so each round puts a copy in the folder, moves the
// clock and only then calls start().
TEST_F(EventLoggingTest, a_new_service_purges_copies_older_than_30_days_and_keeps_undated_ones)
{
    struct Case {
        const char* label;
        int daysLater;
        bool kept;
    };
    const Case cases[] = { { "29 days", 29, true }, { "31 days", 31, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir folder(dataSource->folder.toLocalFile());
        folder.removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        const QString copy = folder.filePath(uuidNumber(7));
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("queued earlier");
        file.close();
        // A copy whose date cannot be read (a link to nothing).
        const QString undated = folder.filePath(uuidNumber(8));
        // The date of a link is its target's, and this target does not exist, so the copy has no
        // date to compare with the limit.
        ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("nowhere")), undated));

        delegate->allow = false; // look before anything is uploaded
        // The copy keeps its real date of today and the clock moves instead: today plus 29 days
        // leaves it within the limit, today plus 31 puts it beyond.
        clock->setCurrentDate(QDateTime::currentDateTimeUtc().addDays(c.daysLater));
        start();
        EXPECT_EQ(QFile::exists(copy), c.kept);
        // QFile::exists() follows links and would report false for this one even while it is
        // there, so the link itself is examined.
        EXPECT_TRUE(QFileInfo(undated).isSymLink()) << "kept, not purged";

        // The link leads to no log, so it is taken away before uploads are allowed and the next
        // pass meets only the dated copy, if that was kept.
        QFile::remove(undated);
        delegate->allow = true;
        const int finished = delegate->count(QStringLiteral("finished"));
        logging->uploadNextLogFileIfNeeded();
        ASSERT_TRUE(idle());
        if (c.kept) {
            ASSERT_TRUE(waitFor([&] { return delegate->count(QStringLiteral("finished")) == finished + 1; }));
            EXPECT_EQ(uploadedUUIDs().last(), uuidNumber(7));
        }
    }
    // The single request is that of the 29-day copy; the purged one was never sent.
    EXPECT_EQ(server.requests().size(), 1);
}
