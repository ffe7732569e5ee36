// The crash-logging front end: its filter, how errors and messages become
// events, the immediate and waiting forms, the log attachment and the
// derived tracing values, against a fake crash-report service.

#include "core/services/CrashReporting/CrashLogging.h"
#include "core/services/CrashReporting/CrashReportDSN.h"
#include "core/services/CrashReporting/CrashSignalHandler.h"
#include "core/services/CrashReporting/tests/CrashLoggingTestSupport.h"
#include "core/sync/EncryptedLogs/EventLogging.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>

#include <atomic>
#include <thread>

using crashlogging_test::TestProvider;
using testsupport::FakeHTTPServer;

namespace {

// Exercises the crash-logging front end at two depths. Some tests call beforeSend() on an object
// that was never started and inspect the event it returns, which needs no network. Others start it
// against a fake service in this process and read the requests that arrive. The started ones share
// the process-wide client, so the fixture drains it and removes the signal handler after each
// test. The fake service is served by the main loop, so a test must keep that loop running while
// it waits for delivery.
class LookupDataSource : public EventLoggingDataSource {
public:
    QString loggingEncryptionKey() const override { return QString(44, QLatin1Char('A')); }
    QString loggingAuthenticationToken() const override { return QStringLiteral("token"); }
    QUrl logUploadURL() const override { return QUrl(QStringLiteral("http://127.0.0.1:9/rest")); }
    QUrl logUploadQueueStorageURL() const override { return folder; }
    std::optional<QUrl> logFilePath(EventLoggingErrorType type, const QDateTime&) const override
    {
        // Counted so that a test can prove that no lookup took place, which an empty result alone
        // would not show. The counters are mutable because the interface makes this method const.
        ++lookups;
        lastType = type;
        return file;
    }
    QUrl folder;
    std::optional<QUrl> file;
    mutable std::atomic<int> lookups { 0 };
    mutable EventLoggingErrorType lastType = EventLoggingErrorType::debug;
};

// Records which logs were queued and keeps them from being uploaded. A test sets `nonFatal` to
// choose whether events below fatal may carry a log. The list is guarded by a mutex, so the
// queueing call may come from another thread than the test's.
class QueueDelegate : public EventLoggingDelegate {
public:
    bool shouldUploadLogFiles() const override { return false; } // nothing leaves
    bool shouldUploadLogFilesForNonFatalEvents() const override { return nonFatal; }
    void didQueueLogForUpload(const LogFile& log) override
    {
        std::lock_guard lock(mutex);
        queued.append(log);
    }
    QList<LogFile> queuedLogs() const
    {
        std::lock_guard lock(mutex);
        return queued;
    }
    bool nonFatal = false;
    mutable std::mutex mutex;
    QList<LogFile> queued;
};

// A minimal event with a current timestamp. The timestamp matters, because the filter looks up no
// log for an event without one.
FaultlineEvent eventAt(FaultlineLevel level)
{
    FaultlineEvent event;
    event.level = level;
    event.timestamp = QDateTime::currentDateTimeUtc();
    return event;
}

class CrashLoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A report left by an earlier run would be sent by start() and would upset the request
        // counts.
        QDir(CrashLogging::reportsDirectory()).removeRecursively();
        provider->dsn = crashlogging_test::dsnFor(server.baseURL());
    }
    void TearDown() override
    {
        // Sends in flight need the main loop, which serves the fake service.
        platform::runMainQueueUntil(
            [] { return FaultlineClient::shared().flush(std::chrono::milliseconds(0)); }, std::chrono::seconds(30));
        platform::CrashSignalHandler::uninstall();
        // The filter test changes the process's default locale, which would otherwise carry over
        // into later tests.
        QLocale::setDefault(QLocale::c());
    }

    // Starts crash logging with the fixture's provider and checks that start() hands back the very
    // object it was called on. The address must be set before this call, as SetUp() does.
    std::shared_ptr<CrashLogging> started(std::shared_ptr<EventLogging> eventLogging = {})
    {
        auto crashLogging = std::make_shared<CrashLogging>(provider, std::move(eventLogging), 15.0, http);
        const QMResult<std::shared_ptr<CrashLogging>> result = crashLogging->start();
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(result.ok() ? *result : nullptr, crashLogging);
        return crashLogging;
    }

    // The events the service received once `count` have arrived.
    QList<QJsonObject> receive(qsizetype count)
    {
        // Waits for at least `count` requests and then returns whatever has arrived, counted from
        // the start of the test. Callers compare the size themselves: a surplus event makes the
        // list longer, and a timeout makes it shorter.
        EXPECT_TRUE(
            platform::runMainQueueUntil([&] { return server.requests().size() >= count; }, std::chrono::seconds(60)));
        QList<QJsonObject> events;
        for (const auto& request : server.requests())
            events.append(crashlogging_test::eventOf(request));
        return events;
    }

    // Declared first and so destroyed last, after the HTTP client that talks to it.
    FakeHTTPServer server;
    std::shared_ptr<QMNetworkHTTPClient> http = std::make_shared<QMNetworkHTTPClient>();
    std::shared_ptr<TestProvider> provider = std::make_shared<TestProvider>();
};

} // namespace

TEST_F(CrashLoggingTest, an_opted_out_user_stops_every_event_before_anything_else)
{
    QString scratch = testsupport::makeScratchDirectory(QStringLiteral("crash-opt-out"));
    auto source = std::make_shared<LookupDataSource>();
    source->folder = QUrl::fromLocalFile(scratch + QStringLiteral("/queue"));
    auto delegate = std::make_shared<QueueDelegate>();
    // Logs are allowed for non-fatal events as well, so the opt-out is the only thing left that
    // can prevent a lookup.
    delegate->nonFatal = true;
    const std::shared_ptr<EventLogging> logging = EventLogging::create(source, delegate);
    provider->optedOut = true;
    provider->user = PathlogUser { QStringLiteral("u"), std::nullopt, std::nullopt };
    CrashLogging crashLogging(provider, logging, 15.0);
    for (const FaultlineLevel level : { FaultlineLevel::fatal, FaultlineLevel::error, FaultlineLevel::info })
        EXPECT_EQ(crashLogging.beforeSend(eventAt(level)), std::nullopt);
    // The returned events alone would not show this: a log could have been queued before the event
    // was dropped.
    EXPECT_EQ(source->lookups.load(), 0) << "the log was looked up for a user who opted out";

    provider->optedOut = false;
    // With the opt-out lifted, an absent event stays absent and the filter does not make up one of
    // its own.
    EXPECT_EQ(crashLogging.beforeSend(std::nullopt), std::nullopt);
}

TEST_F(CrashLoggingTest, the_filter_sets_the_locale_and_state_tags)
{
    CrashLogging crashLogging(provider, nullptr, 15.0);
    using Tags = QMap<QString, QString>;
    // The filter owns two tags and leaves the others alone. "locale" is set from the default
    // locale's language and taken away under the C locale, so { locale: fr, keep: 1 } becomes {
    // app.state: unknown, keep: 1 }. "app.state" is overwritten whatever it held, here always with
    // "unknown".
    const struct {
        const char* label;
        QLocale locale;
        std::optional<Tags> tags;
        Tags expected;
    } cases[] = {
        { "no tags, German", QLocale(QLocale::German, QLocale::Germany), std::nullopt,
            { { "locale", "de" }, { "app.state", "unknown" } } },
        { "no tags, C locale", QLocale::c(), std::nullopt, { { "app.state", "unknown" } } },
        { "own locale removed", QLocale::c(), Tags { { "locale", "fr" }, { "keep", "1" } },
            { { "app.state", "unknown" }, { "keep", "1" } } },
        { "own state replaced", QLocale(QLocale::Japanese), Tags { { "app.state", "active" } },
            { { "locale", "ja" }, { "app.state", "unknown" } } },
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        FaultlineEvent event = eventAt(FaultlineLevel::error);
        event.tags = c.tags;
        const std::optional<FaultlineEvent> filtered = crashLogging.beforeSend(event);
        ASSERT_TRUE(filtered) << c.label;
        EXPECT_EQ(filtered->tags, c.expected) << c.label;
    }
}

// The filter replaces the event's user as a whole instead of merging. Nothing of the scope's user
// survives, neither its identifier nor its data, and a provider without a user leaves the event
// without one.
TEST_F(CrashLoggingTest, the_event_user_is_the_provider_user_alone)
{
    CrashLogging crashLogging(provider, nullptr, 15.0);
    // Set to show that it stays out: the expected users below have empty data although the
    // provider offers a plan.
    provider->extra = { { QStringLiteral("plan"), QStringLiteral("premium") } };
    const struct {
        const char* label;
        std::optional<PathlogUser> user;
        std::optional<FaultlineUser> expected;
    } cases[] = {
        { "no user clears the scope's", std::nullopt, std::nullopt },
        { "every field", PathlogUser { QStringLiteral("u1"), QStringLiteral("a@b.c"), QStringLiteral("ann") },
            FaultlineUser { QStringLiteral("u1"), QStringLiteral("a@b.c"), QStringLiteral("ann"), {} } },
        { "identifier only", PathlogUser { QStringLiteral("u2"), std::nullopt, std::nullopt },
            FaultlineUser { QStringLiteral("u2"), std::nullopt, std::nullopt, {} } },
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(provider->mutex);
            provider->user = c.user;
        }
        FaultlineEvent event = eventAt(FaultlineLevel::warning);
        event.user = FaultlineUser { QStringLiteral("scope-user"), std::nullopt, std::nullopt, { { "x", 1 } } };
        const std::optional<FaultlineEvent> filtered = crashLogging.beforeSend(event);
        ASSERT_TRUE(filtered) << c.label;
        EXPECT_EQ(filtered->user, c.expected) << c.label;
    }
}

// Follows a log from the decision to look it up, through the queue, to the identifier that ties it
// to the event. These are separate outcomes, so the table states them one by one: a log can be
// looked up but not found, or queued without the event being able to name it.
TEST_F(CrashLoggingTest, a_log_is_attached_by_level_timestamp_and_file)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("crash-attach"));
    const QString logPath = scratch + QStringLiteral("/session.log");
    QFile logFile(logPath);
    ASSERT_TRUE(logFile.open(QIODevice::WriteOnly));
    logFile.write("log lines\n");
    logFile.close();

    // The first two rows differ only in level: with non-fatal logs refused, an error is not even
    // looked up, while a fatal event is looked up, queued and named. The last row has a log but no
    // extra data, so the log is queued and the event carries no logID.
    const struct {
        const char* label;
        FaultlineLevel level;
        bool nonFatalAllowed;
        bool timestamp;
        bool fileFound;
        bool withExtra;
        bool lookedUp;
        bool queued;
        bool logID;
    } cases[] = {
        { "non-fatal, refused", FaultlineLevel::error, false, true, true, true, false, false, false },
        { "fatal, refused for others", FaultlineLevel::fatal, false, true, true, true, true, true, true },
        { "non-fatal, allowed", FaultlineLevel::warning, true, true, true, true, true, true, true },
        { "no timestamp", FaultlineLevel::fatal, true, false, true, true, false, false, false },
        { "no log file", FaultlineLevel::fatal, true, true, false, true, true, false, false },
        { "no extra data", FaultlineLevel::fatal, true, true, true, false, true, true, false },
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<LookupDataSource>();
        // A new queue folder for each case, so that a log queued by one row cannot be found by the
        // next.
        source->folder = QUrl::fromLocalFile(testsupport::makeScratchDirectory(QStringLiteral("crash-queue")));
        if (c.fileFound)
            source->file = QUrl::fromLocalFile(logPath);
        auto delegate = std::make_shared<QueueDelegate>();
        delegate->nonFatal = c.nonFatalAllowed;
        const std::shared_ptr<EventLogging> logging = EventLogging::create(source, delegate);
        CrashLogging crashLogging(provider, logging, 15.0);

        FaultlineEvent event = eventAt(c.level);
        if (!c.timestamp)
            event.timestamp.reset();
        if (c.withExtra)
            event.extra = QVariantMap { { QStringLiteral("k"), 1 } };
        const std::optional<FaultlineEvent> filtered = crashLogging.beforeSend(event);
        ASSERT_TRUE(filtered) << c.label;
        EXPECT_EQ(source->lookups.load() > 0, c.lookedUp) << c.label;
        if (c.lookedUp) {
            // Only a fatal event asks for the fatal log. The warning row asks with the debug type.
            EXPECT_EQ(source->lastType,
                c.level == FaultlineLevel::fatal ? EventLoggingErrorType::fatal : EventLoggingErrorType::debug)
                << c.label;
        }
        const QList<LogFile> queued = delegate->queuedLogs();
        ASSERT_EQ(queued.size(), c.queued ? 1 : 0) << c.label;
        // The filter adds logID to existing extra data but does not create the extra data for it.
        EXPECT_EQ(filtered->extra.has_value(), c.withExtra) << c.label;
        if (c.logID) {
            // The identifier in the event must be the queued file's own, since that is what links
            // the two on the receiving side.
            EXPECT_EQ(filtered->extra->value(QStringLiteral("logID")).toString(), queued[0].uuid) << c.label;
            EXPECT_TRUE(isCanonicalLogUUID(queued[0].uuid));
        } else if (filtered->extra) {
            EXPECT_FALSE(filtered->extra->contains(QStringLiteral("logID"))) << c.label;
        }
    }
}

TEST_F(CrashLoggingTest, errors_become_events_with_their_code_domain_and_own_entries_winning)
{
    const std::shared_ptr<CrashLogging> crashLogging = started();
    // The key "shared" is also passed by the caller in the first case with another value, which
    // shows which side wins when both have it.
    QMError plain = QMError::fromRecord(QStringLiteral("TestDomain"), 7,
        { { QMLocalizedDescriptionKey, QStringLiteral("Plain failure") },
            { QStringLiteral("shared"), QStringLiteral("error's") } });
    // The outer error supplies code 3 and its domain, while the inner one supplies the text, so
    // the event mixes the two.
    QMError wrapped = QMError::fromRecord(
        QStringLiteral("OuterDomain"), 3, { { QMLocalizedDescriptionKey, QStringLiteral("Outer") } });
    wrapped.setUnderlyingError(QMError::fromRecord(
        QStringLiteral("InnerDomain"), 9, { { QMLocalizedDescriptionKey, QStringLiteral("Inner cause") } }));
    // This error already has an entry named "error-code". The event must keep "own" and not
    // replace it with the numeric code 8.
    QMError claiming = QMError::fromRecord(
        QStringLiteral("TestDomain"), 8, { { QStringLiteral("error-code"), QStringLiteral("own") } });

    // Precedence runs from the error's own entries over both the caller's entries and the added
    // code and domain. In the first row the caller's "shared" gives way, but "mine" is kept
    // because the error has no such key.
    const struct {
        const char* label;
        QMError error;
        std::optional<QVariantMap> userInfo;
        FaultlineLevel level;
        const char* message;
        QVariantMap extra; // beside error-code and error-domain
        QVariant code;
        const char* domain;
        const char* levelName;
    } cases[] = {
        { "caller's entries lose to the error's", plain,
            QVariantMap { { QStringLiteral("shared"), QStringLiteral("caller's") }, { QStringLiteral("mine"), 1 } },
            FaultlineLevel::error, "Plain failure",
            { { QStringLiteral("shared"), QStringLiteral("error's") }, { QStringLiteral("mine"), 1 },
                { QMLocalizedDescriptionKey, QStringLiteral("Plain failure") } },
            7, "TestDomain", "error" },
        { "no user information takes the error's", plain, std::nullopt, FaultlineLevel::warning, "Plain failure",
            { { QStringLiteral("shared"), QStringLiteral("error's") },
                { QMLocalizedDescriptionKey, QStringLiteral("Plain failure") } },
            7, "TestDomain", "warning" },
        { "the underlying error names the message", wrapped, QVariantMap {}, FaultlineLevel::fatal, "Inner cause", {},
            3, "OuterDomain", "fatal" },
        { "the error's own error-code wins", claiming, std::nullopt, FaultlineLevel::info, nullptr, {}, "own",
            "TestDomain", "info" },
    };
    qsizetype expected = 0;
    for (const auto& c : cases) {
        crashLogging->logError(c.error, c.userInfo, c.level);
        // The server keeps its earlier requests, so the expected count grows by one with each row.
        // Waiting before the next error is logged makes the last event the one this row caused.
        const QList<QJsonObject> events = receive(++expected);
        ASSERT_EQ(events.size(), expected) << c.label;
        const QJsonObject event = events.last();
        EXPECT_EQ(event.value(QStringLiteral("level")).toString(), QString::fromLatin1(c.levelName)) << c.label;
        // Null in the row whose error has no description, where the message text is left open.
        if (c.message) {
            EXPECT_TRUE(event.value(QStringLiteral("message")).toString().contains(QString::fromUtf8(c.message)))
                << c.label << ": " << event.value(QStringLiteral("message")).toString().toStdString();
        }
        const QJsonObject extra = event.value(QStringLiteral("extra")).toObject();
        EXPECT_EQ(extra.value(QStringLiteral("error-code")).toVariant(), c.code) << c.label;
        EXPECT_EQ(extra.value(QStringLiteral("error-domain")).toString(), QString::fromLatin1(c.domain)) << c.label;
        for (auto it = c.extra.cbegin(); it != c.extra.cend(); ++it)
            EXPECT_EQ(extra.value(it.key()).toVariant(), it.value()) << c.label << " " << it.key().toStdString();
        // True only for the wrapped error, which is logged with an empty map. An empty map must
        // act like a missing one and not wipe out the error's entries.
        if (c.userInfo && c.userInfo->isEmpty() && c.error.underlyingError()) {
            EXPECT_TRUE(extra.contains(QMUnderlyingErrorKey)) << "the error's own entries are kept";
        }
        EXPECT_EQ(event.value(QStringLiteral("tags")).toObject().value(QStringLiteral("app.state")).toString(),
            QStringLiteral("unknown"))
            << "every event passed the filter";
    }
}

// Runs three ways of reporting one after another against the same server. The counts build on each
// other: two messages, then the immediate error as the third request and the waiting one as the
// fourth, so the order of the steps must stay.
TEST_F(CrashLoggingTest, messages_and_the_immediate_and_waiting_forms)
{
    const std::shared_ptr<CrashLogging> crashLogging = started();
    crashLogging->logMessage(QStringLiteral("Plain message"), std::nullopt, FaultlineLevel::info);
    crashLogging->logMessage(
        QStringLiteral("With properties"), QVariantMap { { QStringLiteral("p"), 2 } }, FaultlineLevel::debug);
    QList<QJsonObject> events = receive(2);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].value(QStringLiteral("message")).toString(), QStringLiteral("Plain message"));
    // Without properties the key is left out altogether, not sent as an empty object.
    EXPECT_FALSE(events[0].contains(QStringLiteral("extra")));
    EXPECT_EQ(events[1].value(QStringLiteral("extra")).toObject().value(QStringLiteral("p")).toInt(), 2);
    EXPECT_EQ(events[1].value(QStringLiteral("level")).toString(), QStringLiteral("debug"));

    // An empty list captures nothing and still calls back once.
    std::atomic<int> emptyCalls { 0 };
    // A caller may be waiting for the callback before it goes on, so it has to come even when
    // there is nothing to send.
    crashLogging->logErrorsImmediately({}, std::nullopt, FaultlineLevel::error, [&] { ++emptyCalls; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return emptyCalls.load() == 1; }, std::chrono::seconds(30)));

    // The callback comes once the event has been delivered.
    std::atomic<int> calls { 0 };
    std::atomic<qsizetype> requestsAtCallback { -1 };
    const FaultlineTestError testError { QStringLiteral("Test Error"), -1 };
    EXPECT_EQ(testError.errorDescription(), QStringLiteral("Test Error (code -1)"));
    crashLogging->logErrorImmediately(testError.error(),
        QVariantMap { { QStringLiteral("custom-userInfo-key"), QStringLiteral("custom-userInfo-value") } },
        FaultlineLevel::error, [&] {
            // The number of requests is read inside the callback, at the moment it runs. Reading
            // it after the wait could count an event that arrived later and hide a callback that
            // came too early.
            requestsAtCallback = server.requests().size();
            ++calls;
        });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return calls.load() == 1; }, std::chrono::seconds(60)));
    // The two messages and this error make 3. A value of 2 would mean that the callback ran before
    // delivery.
    EXPECT_EQ(requestsAtCallback.load(), 3);
    events = receive(3);
    // Checked again after more work has passed through the client, to catch a late second call.
    EXPECT_EQ(emptyCalls.load(), 1);
    const QJsonObject immediate = events.last();
    EXPECT_EQ(
        immediate.value(QStringLiteral("extra")).toObject().value(QStringLiteral("custom-userInfo-key")).toString(),
        QStringLiteral("custom-userInfo-value"));
    EXPECT_FALSE(immediate.value(QStringLiteral("extra")).toObject().contains(QStringLiteral("error-code")))
        << "the scope form adds no code entries";
    // The immediate form still carries the domain and the code, but in the exception part of the
    // event and not among the extra data as logError() does.
    EXPECT_EQ(immediate.value(QStringLiteral("exception")).toObject().value(QStringLiteral("domain")).toString(),
        FaultlineTestError::domain);
    EXPECT_EQ(immediate.value(QStringLiteral("exception")).toObject().value(QStringLiteral("code")).toInt(), -1);

    // The waiting form blocks its thread until the event is out.
    std::atomic<bool> returned { false };
    std::atomic<qsizetype> requestsAtReturn { -1 };
    // Needs a thread of its own: if the main thread blocked here, its loop could not serve the
    // fake service, and the delivery being waited for would not happen.
    std::thread waiting([&] {
        crashLogging->logErrorAndWait(
            QMError::fromRecord(QStringLiteral("W"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("waited") } }),
            std::nullopt, FaultlineLevel::warning);
        // Stored before `returned` is set, so that once the main thread sees the flag the count is
        // there to read.
        requestsAtReturn = server.requests().size();
        returned = true;
    });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return returned.load(); }, std::chrono::seconds(60)));
    waiting.join();
    EXPECT_EQ(requestsAtReturn.load(), 4);
}

// Unlike the direct filter test, this one goes through a started client and tries three ways of
// reporting. Starting must succeed for such a user too, and only the events are stopped.
TEST_F(CrashLoggingTest, nothing_leaves_for_an_opted_out_user)
{
    provider->optedOut = true;
    const std::shared_ptr<CrashLogging> crashLogging = started();
    crashLogging->logMessage(QStringLiteral("m"), std::nullopt, FaultlineLevel::error);
    crashLogging->logError(
        QMError::fromRecord(QStringLiteral("D"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("e") } }));
    // The callback is still owed although the event is dropped, otherwise a caller waiting for it
    // would hang.
    std::atomic<bool> called { false };
    crashLogging->logErrorImmediately(
        QMError::fromRecord(QStringLiteral("D"), 2), std::nullopt, FaultlineLevel::fatal, [&] { called = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return called.load(); }, std::chrono::seconds(30)));
    // Nothing may be left pending in the client. The further 200 ms of main loop then give any
    // stray request time to reach the server before the list is checked.
    EXPECT_TRUE(FaultlineClient::shared().flush(std::chrono::seconds(5)));
    platform::runMainQueueUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(server.requests().isEmpty());
}

// A failed start must leave no trace in the process's current instance, while a successful one
// takes that place. The last part uses the new instance indirectly, through a delegate that was
// not given it.
TEST_F(CrashLoggingTest, a_malformed_address_starts_nothing_and_a_started_one_becomes_current)
{
    // Another test may have left an instance behind, so the failures are compared with this value
    // and not with null.
    const std::shared_ptr<CrashLogging> before = CrashLogging::current();
    // Three ways of being unusable: an empty address, a well-formed URL without a key, and text
    // that is no URL. They must be refused with the same error domain.
    for (const QString& dsn :
        { QString(), QStringLiteral("https://crash.example.com/42"), QStringLiteral("not a url") }) {
        {
            std::lock_guard lock(provider->mutex);
            provider->dsn = dsn;
        }
        auto crashLogging = std::make_shared<CrashLogging>(provider, nullptr, 15.0, http);
        const QMResult<std::shared_ptr<CrashLogging>> result = crashLogging->start();
        ASSERT_FALSE(result.ok()) << dsn.toStdString();
        EXPECT_EQ(result.error().domain(), platform::CrashReportDSNErrorDomain);
        EXPECT_EQ(CrashLogging::current(), before);
    }

    {
        std::lock_guard lock(provider->mutex);
        provider->dsn = crashlogging_test::dsnFor(server.baseURL());
    }
    const std::shared_ptr<CrashLogging> crashLogging = started();
    EXPECT_EQ(CrashLogging::current(), crashLogging);
    EXPECT_TRUE(platform::CrashSignalHandler::isInstalled());
    // Read back from the shared client, which shows that the start passed the provider's answers
    // on.
    const FaultlineOptions options = FaultlineClient::shared().options();
    EXPECT_EQ(options.environment, QStringLiteral("release"));
    EXPECT_EQ(options.releaseName, QStringLiteral("com.example.test@1.0+7"));
    EXPECT_TRUE(options.attachStacktrace);
    EXPECT_FALSE(options.debug);
    EXPECT_EQ(options.diagnosticLevel, FaultlineLevel::error);

    // The encrypted-log delegate's default reports through the current one.
    class DefaultDelegate : public EventLoggingDelegate { };
    DefaultDelegate delegate;
    delegate.logError(QMError::fromRecord(QStringLiteral("LogDomain"), 12,
                          { { QMLocalizedDescriptionKey, QStringLiteral("cannot encrypt") } }),
        { { QStringLiteral("logFileUUID"), QStringLiteral("u") } });
    // One event is enough to wait for, because the three failed starts sent nothing.
    const QList<QJsonObject> events = receive(1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].value(QStringLiteral("level")).toString(), QStringLiteral("error"));
    EXPECT_EQ(events[0].value(QStringLiteral("extra")).toObject().value(QStringLiteral("error-domain")).toString(),
        QStringLiteral("LogDomain"));
    EXPECT_EQ(events[0].value(QStringLiteral("extra")).toObject().value(QStringLiteral("logFileUUID")).toString(),
        QStringLiteral("u"));
}

// A refresh passes the provider's extra data along with the user, where the event filter leaves it
// out. The crash-logging object is never started here, so the refresh works on the shared client
// without a start.
TEST_F(CrashLoggingTest, a_data_refresh_hands_the_client_the_user_with_its_data)
{
    CrashLogging crashLogging(provider, nullptr, 15.0);
    provider->user = PathlogUser { QStringLiteral("u5"), std::nullopt, QStringLiteral("five") };
    provider->extra = { { QStringLiteral("plan"), QStringLiteral("premium") } };
    crashLogging.setNeedsDataRefresh();
    EXPECT_EQ(FaultlineClient::shared().user(),
        (FaultlineUser { QStringLiteral("u5"), std::nullopt, QStringLiteral("five"),
            { { QStringLiteral("plan"), QStringLiteral("premium") } } }));
    provider->user.reset();
    crashLogging.setNeedsDataRefresh();
    // Losing the user resets the client to an empty one, so that the previous person's identifier
    // and plan do not stay with later events.
    EXPECT_EQ(FaultlineClient::shared().user(), FaultlineUser {});
}

// Covers the pure calculations, with no server and no client. A rate is clamped to the range 0 to
// 1, so 1.7 becomes 1.0 and -0.2 becomes 0.0, while 0.25 lies inside and is unchanged.
TEST(CrashLoggingPerformance, derived_values_follow_the_tracking_and_clamp_rates)
{
    EXPECT_EQ(
        PerformanceTracking::Configuration([] { return 0.1; }, 1.7, false, false, false, false, false).profilingRate,
        1.0);
    EXPECT_EQ(
        PerformanceTracking::Configuration([] { return 0.1; }, -0.2, false, false, false, false, false).profilingRate,
        0.0);
    EXPECT_EQ(
        PerformanceTracking::Configuration([] { return 0.1; }, 0.25, false, false, false, false, false).profilingRate,
        0.25);

    // The provider's tracking has not been set here, and that state must read as fully off: the
    // rates are 0 and the switches false.
    TestProvider provider;
    EXPECT_FALSE(enableAutoPerformanceTracking(provider));
    EXPECT_EQ(tracesSampler(provider)(), 0.0);
    EXPECT_EQ(profilingRate(provider), 0.0);
    EXPECT_EQ(tracesSampleRate(provider), 0.0);
    EXPECT_FALSE(enableNetworkTracking(provider) || enableFileIOTracking(provider) || enableCoreDataTracking(provider)
        || enableUIViewControllerTracking(provider) || enableUserInteractionTracing(provider));

    const struct {
        double sampled;
        double rate;
    } samples[] = { { 3, 1 }, { -1, 0 }, { 0, 0 }, { 0.3, 0.3 } };
    // The sampler's raw value and the rate derived from it are compared side by side: 3 stays 3
    // from the sampler but gives a rate of 1, and -1 gives 0. Code that calls the sampler directly
    // has to expect values outside the range.
    for (const auto& s : samples) {
        // The five switches alternate between true and false in constructor order, so an accessor
        // that read its neighbour's switch would return the wrong value.
        provider.tracking = PerformanceTracking::enabled(
            PerformanceTracking::Configuration([v = s.sampled] { return v; }, 0.5, true, false, true, false, true));
        EXPECT_TRUE(enableAutoPerformanceTracking(provider));
        EXPECT_EQ(tracesSampler(provider)(), s.sampled) << "the sampler itself is not clamped";
        EXPECT_DOUBLE_EQ(tracesSampleRate(provider), s.rate) << s.sampled;
        EXPECT_EQ(profilingRate(provider), 0.5);
        EXPECT_TRUE(enableCoreDataTracking(provider));
        EXPECT_FALSE(enableFileIOTracking(provider));
        EXPECT_TRUE(enableNetworkTracking(provider));
        EXPECT_FALSE(enableUserInteractionTracing(provider));
        EXPECT_TRUE(enableUIViewControllerTracking(provider));
    }
    // Pins the key's text, so that renaming it cannot silently separate the code from values
    // already stored under it.
    EXPECT_EQ(CrashLogging::forceCrashLoggingKey, QStringLiteral("force-crash-logging"));
}
