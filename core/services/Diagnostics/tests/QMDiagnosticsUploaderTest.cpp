// The diagnostics uploader against a fake log endpoint and a fake sync
// server on 127.0.0.1: size limit, refusals, the full upload with the server
// notification, failed uploads, and the uploading flag.

#include "core/services/Diagnostics/QMDiagnosticsUploader.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/sync/EncryptedLogs/tests/EnvelopeReader.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "core/model/Store/tests/LogCapture.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <nlohmann/json.hpp>
#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Drives the shared uploader through complete uploads against two local servers, one taking the
// encrypted log and one the notice that follows. SetUp writes the service settings and installs
// the HTTP client, clock and session hooks; a test then sets the uploading flag, queues a report
// and waits for the flag to clear. Refusals clear it before the queueing call returns and keep the
// archive, whereas an attempted upload clears it later and deletes the archive, whether or not it
// succeeded. Servers and uploader need the main queue to run, so waiting must pump it rather than
// block.
const QByteArray kToken = QByteArray("T").repeated(64);

class UploaderTestNetServices : public QMBaseNetServices {
public:
    using QMBaseNetServices::QMBaseNetServices;
    // Gives the net services in these tests a keychain service name of their own.
    QString keychainServiceName() const override { return QStringLiteral("com.quillmark.tests.diagnostics"); }
};

// The network client, counting the requests that have come back, so a test
// can wait for work the uploader started in the background to finish.
class CountingHTTPClient : public QMHTTPClient {
public:
    QMResult<QMHTTPResponse> send(const QMHTTPRequest& request) override
    {
        QMResult<QMHTTPResponse> response = m_network.send(request);
        // Counted after send returns, so a request still under way is not included; a failed one
        // is. The counter is atomic because requests come back on background threads while the
        // test polls it.
        ++m_completed;
        return response;
    }
    int completed() const { return m_completed.load(); }

private:
    QMNetworkHTTPClient m_network;
    std::atomic<int> m_completed { 0 };
};

class DiagnosticsUploader : public ::testing::Test {
protected:
    QString scratch = testsupport::makeScratchDirectory(QStringLiteral("uploader"));
    encryptedlogs_test::TestKeyPair keys = encryptedlogs_test::TestKeyPair::make();
    // Never advanced: a failed upload is not retried behind the test's back.
    std::shared_ptr<timing_test::FakeClock> clock
        = std::make_shared<timing_test::FakeClock>(QDateTime::currentDateTimeUtc());
    testsupport::FakeHTTPServer logEndpoint;
    testsupport::FakeHTTPServer syncServer;
    // One instance serves the whole process, so its flag and hooks carry over between tests unless
    // TearDown resets them.
    QMDiagnosticsUploader& uploader = QMDiagnosticsUploader::shared();
    std::shared_ptr<CountingHTTPClient> http = std::make_shared<CountingHTTPClient>();

    // Runs before every test, so a test that wants other settings overwrites the file and reloads.
    // The file holds the public half of a fresh key pair, which lets the test open the envelope
    // with the other half.
    void SetUp() override
    {
        const QByteArray settings = "{\"diagnosticsLoggingEncryptionKey\": \"" + keys.publicKey.toBase64()
            + "\", \"diagnosticsLoggingAuthenticationToken\": \"" + kToken + "\", \"encryptedLoggingServiceURL\": \""
            + logEndpoint.baseURL().toEncoded() + "\"}";
        QFile file(Secrets::settingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
        file.close();
        // Needed after each change to the settings file for the new values to take effect.
        Secrets::reload();

        QMDiagnosticsUploader::setHTTPClient(http);
        QMDiagnosticsUploader::setEventLoggingClock(clock);
        // The provider captures the fixture, so it must be removed before the fixture is
        // destroyed.
        QMDiagnosticsUploader::setSessionProvider([this] {
            return std::optional<QMDiagnosticsServerSession>({ syncServer.baseURL(), QStringLiteral("user-token") });
        });
    }

    // Hooks go first, while the objects they refer to still exist, and the clock is stopped once
    // the uploader no longer holds it. Secrets are reloaded after the file is gone so that the
    // test key and token don't linger.
    void TearDown() override
    {
        QMDiagnosticsUploader::setSessionProvider({});
        QMDiagnosticsUploader::setHTTPClient({});
        QMDiagnosticsUploader::setEventLoggingClock({});
        clock->stop();
        QFile::remove(Secrets::settingsFilePath());
        Secrets::reload();
        uploader.setUploading(false);
    }

    // Below 64 bytes the file is filled with letters; from there on it is just resized, which
    // gives an archive near the limit without building its content in memory. The default name is
    // the same for each call, so a later archive replaces an earlier one within a test.
    QString archiveOfSize(qint64 size, const QString& name = QStringLiteral("report.zip"))
    {
        const QString path = QDir(scratch).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        if (size < 64)
            file.write(QByteArray(int(size), 'a'));
        else
            file.resize(size);
        return path;
    }

    // An empty path yields a report whose archive location was never set, which differs from a
    // location with no file behind it.
    static std::shared_ptr<QMDiagnosticReport> reportFor(const QString& path)
    {
        auto report = std::make_shared<QMDiagnosticReport>();
        if (!path.isEmpty())
            report->setDiagnosticsZipURL(QUrl::fromLocalFile(path));
        return report;
    }

    // Runs the main queue until the flag clears and returns false after 60 seconds. The flag says
    // nothing about the server notice, which may still be under way.
    bool waitUntilIdle()
    {
        return platform::runMainQueueUntil([this] { return !uploader.uploading(); }, 60s);
    }
};

} // namespace

// The limit itself is refused: 10485760 is 10 * 1024 * 1024, and the next test uploads one byte
// less.
TEST_F(DiagnosticsUploader, refuses_missing_reports_and_archives_of_ten_mebibytes_or_more)
{
    const QString tooLarge = archiveOfSize(10485760, QStringLiteral("large.zip"));
    struct Case {
        const char* label;
        std::shared_ptr<QMDiagnosticReport> report;
    };
    const QList<Case> cases {
        { "no report", nullptr },
        { "no archive location", reportFor(QString()) },
        { "exactly 10 MiB", reportFor(tooLarge) },
    };
    for (const Case& c : cases) {
        // Set by the test as a caller would before queueing, so finding it false right afterwards
        // shows that the uploader cleared it during the call.
        uploader.setUploading(true);
        uploader.queueReportForUpload(c.report);
        EXPECT_FALSE(uploader.uploading()) << c.label;
    }
    EXPECT_TRUE(QFile::exists(tooLarge)) << "a refused archive stays";
    EXPECT_TRUE(logEndpoint.requests().isEmpty());
}

// One UUID ties the steps together: the log-uuid header, the envelope and the body of the notice
// must all carry it, in upper case and 36 characters long. The two servers get different
// authorization values, the service token for the log and the session's token for the notice.
TEST_F(DiagnosticsUploader, uploads_the_archive_as_an_envelope_deletes_it_and_tells_the_server)
{
    const QString archive = archiveOfSize(10485759);
    QFile original(archive);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Read before queueing, because the archive is deleted once the upload is over.
    const QByteArray content = original.readAll();
    original.close();

    uploader.setUploading(true);
    uploader.queueReportForUpload(reportFor(archive));
    ASSERT_TRUE(waitUntilIdle());
    // The log upload and then the notice to the server have both come back.
    ASSERT_TRUE(platform::runMainQueueUntil([this] { return http->completed() >= 2; }, 60s));
    ASSERT_FALSE(syncServer.requests().isEmpty());

    EXPECT_FALSE(QFile::exists(archive));
    ASSERT_EQ(logEndpoint.requests().size(), 1);
    const testsupport::FakeHTTPRequest upload = logEndpoint.requests().first();
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.target, "/rest/v1.1/encrypted-logging");
    EXPECT_EQ(upload.headers.value("authorization"), kToken) << "the token goes verbatim";
    QString problem;
    const std::optional<encryptedlogs_test::ParsedEnvelope> envelope
        = encryptedlogs_test::parseEnvelope(upload.body, &problem);
    ASSERT_TRUE(envelope) << problem.toStdString();
    const std::optional<QByteArray> opened = encryptedlogs_test::openEnvelope(*envelope, keys, &problem);
    ASSERT_TRUE(opened) << problem.toStdString();
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print two byte arrays of almost 10
    // MiB.
    EXPECT_TRUE(*opened == content);
    const QByteArray uuid = upload.headers.value("log-uuid");
    EXPECT_EQ(envelope->uuid, uuid);
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());

    const testsupport::FakeHTTPRequest notice = syncServer.requests().first();
    EXPECT_EQ(notice.method, "POST");
    EXPECT_EQ(notice.target, "/api/users/device/logs");
    EXPECT_EQ(notice.headers.value("authorization"), "user-token") << "as the web client sends the token";
    EXPECT_FALSE(notice.headers.value("device-info").isEmpty()) << "the notice is the web client's own request";
    EXPECT_EQ(nlohmann::json::parse(notice.body.toStdString()),
        (nlohmann::json { { "uuid", nlohmann::json::array({ uuid.toStdString() }) } }));
}

// A 500 counts as an attempted upload: one request goes out, the archive is deleted all the same,
// and the server is not told about a log that never arrived.
TEST_F(DiagnosticsUploader, a_failed_upload_clears_the_flag_and_deletes_the_archive)
{
    logEndpoint.setHandler([](const testsupport::FakeHTTPRequest&) {
        return testsupport::FakeHTTPReply { 500, "{}" };
    });
    const QString archive = archiveOfSize(10);
    uploader.setUploading(true);
    uploader.queueReportForUpload(reportFor(archive));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(logEndpoint.requests().size(), 1);
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(syncServer.requests().isEmpty());
}

// Here the report has a location but no file exists there. The flag is already false without
// running the main queue, so the refusal happens during the queueing call.
TEST_F(DiagnosticsUploader, an_archive_that_was_never_written_is_refused_by_the_service)
{
    uploader.setUploading(true);
    uploader.queueReportForUpload(reportFor(QDir(scratch).filePath(QStringLiteral("never.zip"))));
    EXPECT_FALSE(uploader.uploading());
    EXPECT_TRUE(logEndpoint.requests().isEmpty());
}

TEST_F(DiagnosticsUploader, an_unusable_service_key_is_an_enqueueing_error)
{
    QFile file(Secrets::settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Opening with WriteOnly replaces the settings from SetUp, so the token and service URL are
    // gone as well.
    file.write("{\"diagnosticsLoggingEncryptionKey\": \"c2hvcnQ=\"}");
    file.close();
    Secrets::reload();
    const QString archive = archiveOfSize(10);
    uploader.setUploading(true);
    uploader.queueReportForUpload(reportFor(archive));
    EXPECT_FALSE(uploader.uploading());
    // Nothing was enqueued, so the archive stays, unlike after an upload that was tried and
    // failed.
    EXPECT_TRUE(QFile::exists(archive));
}

// Calls the notice directly with an empty token. No authorization header may be sent then, and the
// HTTP status has to come back as the error code in the web error domain.
TEST_F(DiagnosticsUploader, the_server_notice_reports_a_rejection)
{
    syncServer.setHandler([](const testsupport::FakeHTTPRequest&) { return testsupport::FakeHTTPReply { 401, "{}" }; });
    // Hides the fixture's counting client of the same name; this request is not counted.
    std::shared_ptr<QMHTTPClient> http = std::make_shared<QMNetworkHTTPClient>();
    // The notice blocks its caller, as on the uploader's background queue;
    // the fake server answers on this thread meanwhile.
    std::optional<QMStatus> answered;
    std::atomic<bool> done { false };
    std::thread caller([&] {
        answered
            = QMDiagnosticsUploader::reportUploadedLog({ syncServer.baseURL(), QString() }, QStringLiteral("U"), *http);
        // Set after answered is stored, so once the main thread sees true the result is there.
        done = true;
    });
    const bool finished = platform::runMainQueueUntil([&] { return done.load(); }, 60s);
    // Joined before the assertion, because an early return with a joinable thread would end the
    // process.
    caller.join();
    ASSERT_TRUE(finished);
    const QMStatus status = *answered;
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain(), QMWebErrorDomain);
    EXPECT_EQ(status.error().code(), 401);
    ASSERT_EQ(syncServer.requests().size(), 1);
    EXPECT_FALSE(syncServer.requests().first().headers.contains("authorization"));
}

// Two cases each leave out one of the three settings and the third supplies a key of 31 bytes.
// Each must be refused during the queueing call, with the archive kept and no request sent.
TEST_F(DiagnosticsUploader, an_unconfigured_log_service_refuses_the_attempt)
{
    struct Case {
        const char* label;
        QByteArray settings;
    };
    const QByteArray key = "\"diagnosticsLoggingEncryptionKey\": \"" + keys.publicKey.toBase64() + "\"";
    const QByteArray token = "\"diagnosticsLoggingAuthenticationToken\": \"" + kToken + "\"";
    const QByteArray host = "\"encryptedLoggingServiceURL\": \"" + logEndpoint.baseURL().toEncoded() + "\"";
    const QList<Case> cases {
        { "no upload token", "{" + key + ", " + host + "}" },
        { "no service URL", "{" + key + ", " + token + "}" },
        { "key of 31 bytes",
            "{\"diagnosticsLoggingEncryptionKey\": \"" + QByteArray(31, 'k').toBase64() + "\", " + token + ", " + host
                + "}" },
    };
    for (const Case& c : cases) {
        QFile file(Secrets::settingsFilePath());
        // Truncated on each pass so that nothing from the previous case remains in the settings.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.settings);
        file.close();
        Secrets::reload();
        const QString archive = archiveOfSize(10);
        uploader.setUploading(true);
        uploader.queueReportForUpload(reportFor(archive));
        EXPECT_FALSE(uploader.uploading()) << c.label;
        EXPECT_TRUE(QFile::exists(archive)) << c.label;
    }
    EXPECT_TRUE(logEndpoint.requests().isEmpty());
}

// The endpoint repeats the received token in its error message, so logging that message unchanged
// would expose it. Finding "uploadFailed" in the log proves that the failure was recorded; without
// that check an empty log would pass too.
TEST_F(DiagnosticsUploader, the_upload_token_never_reaches_the_log)
{
    // Starts capturing before the upload so that its messages are included.
    storeside::LogCapture capture;
    logEndpoint.setHandler([](const testsupport::FakeHTTPRequest& request) {
        // A server that echoes what it got in its error.
        return testsupport::FakeHTTPReply { 401,
            R"({"error":"denied","message":"bad token )" + request.headers.value("authorization") + "\"}" };
    });
    const QString archive = archiveOfSize(10);
    uploader.setUploading(true);
    uploader.queueReportForUpload(reportFor(archive));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(logEndpoint.requests().size(), 1);
    // Confirms that the token was really sent and thus echoed, so its absence from the log means
    // something.
    EXPECT_EQ(logEndpoint.requests().first().headers.value("authorization"), kToken);
    const QStringList messages = capture.messages();
    EXPECT_TRUE(std::any_of(
        messages.begin(), messages.end(), [](const QString& m) { return m.contains(QStringLiteral("uploadFailed")); }));
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(QString::fromLatin1(kToken))) << message.toStdString();
    }
}

// With the provider cleared, the uploader falls back to the shared net services for both the
// server address and the token. The request must reach the same path as with a provider.
TEST_F(DiagnosticsUploader, without_a_session_of_its_own_the_notice_goes_to_the_signed_in_server_of_the_net_services)
{
    net_services_test_support::ensureSharedPrefs();
    QMDiagnosticsUploader::setSessionProvider({});
    // Declared ahead of the services that use its coordinator, so it is destroyed after this
    // test's reference to them.
    QMTestStore store;
    auto services = QMBaseNetServices::create<UploaderTestNetServices>(store.coordinator(), syncServer.baseURL());
    services->setAuthToken(
        QMWebAuthToken { QStringLiteral("user-7"), QStringLiteral("signed-in-token"), std::nullopt });
    const std::shared_ptr<QMBaseNetServices> previous = QMBaseNetServices::sharedNetServices();
    QMBaseNetServices::setSharedNetServices(services);
    // Puts the previous services back even when an ASSERT returns early, so later tests don't find
    // the ones made here.
    const auto restore = qScopeGuard([&] { QMBaseNetServices::setSharedNetServices(previous); });

    uploader.setUploading(true);
    uploader.queueReportForUpload(reportFor(archiveOfSize(10)));
    ASSERT_TRUE(waitUntilIdle());
    // The notice is sent in the background and may still be running when the flag clears, so the
    // second completed request is awaited before the server's list is checked.
    ASSERT_TRUE(platform::runMainQueueUntil([this] { return http->completed() >= 2; }, 60s));
    ASSERT_EQ(syncServer.requests().size(), 1);
    EXPECT_EQ(syncServer.requests().first().target, "/api/users/device/logs");
    EXPECT_EQ(syncServer.requests().first().headers.value("authorization"), "signed-in-token");
}
