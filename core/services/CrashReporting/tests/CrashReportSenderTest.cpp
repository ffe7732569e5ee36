// Crash reports: address rules, report files as fatal events, pending order, whole events with key,
// outcomes and scrubbing.
#include "core/services/CrashReporting/CrashReportSender.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/services/CrashReporting/FaultlineEventScrubber.h"
#include "core/services/CrashReporting/tests/CrashLoggingTestSupport.h"
#include "core/services/CrashReporting/CrashReportDSN.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <atomic>

using platform::CrashReportDSN;
using platform::CrashReportSender;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

using crashlogging_test::dsnFor;
using crashlogging_test::kReportKey;
using crashlogging_test::multipartParts;

void writeSenderReportFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class CrashReportSenderTest : public ::testing::Test {
protected:
    FakeHTTPServer m_server;
    std::shared_ptr<QMNetworkHTTPClient> m_client = std::make_shared<QMNetworkHTTPClient>();
};

} // namespace

TEST(CrashReportDSN, accepts_only_https_or_loopback_addresses_with_a_key_and_project)
{
    const struct {
        QString text;
        int errorCode; // 0: accepted
        const char* reportURL;
    } cases[] = {
        { QStringLiteral("https://%1@crash.example.com/42").arg(kReportKey), 0,
            "https://crash.example.com/api/42/crash-reports" },
        { QStringLiteral("https://%1@crash.example.com:8443/7/").arg(kReportKey), 0,
            "https://crash.example.com:8443/api/7/crash-reports" },
        { QStringLiteral("http://%1@127.0.0.1:9000/1").arg(kReportKey), 0,
            "http://127.0.0.1:9000/api/1/crash-reports" },
        { QStringLiteral("http://%1@localhost/1").arg(kReportKey), 0, "http://localhost/api/1/crash-reports" },
        { QString(), 1, nullptr },
        { QStringLiteral("   "), 1, nullptr },
        { QStringLiteral("http://%1@crash.example.com/42").arg(kReportKey), 2, nullptr },
        { QStringLiteral("ftp://%1@127.0.0.1/42").arg(kReportKey), 2, nullptr },
        { QStringLiteral("https://crash.example.com/42"), 2, nullptr },
        { QStringLiteral("https://0123@crash.example.com/42"), 2, nullptr },
        { QStringLiteral("https://%1:secret@crash.example.com/42").arg(kReportKey), 2, nullptr },
        { QStringLiteral("https://%1@crash.example.com/project").arg(kReportKey), 2, nullptr },
        { QStringLiteral("https://%1@crash.example.com/4/2").arg(kReportKey), 2, nullptr },
        { QStringLiteral("https://%1@crash.example.com/42?x=1").arg(kReportKey), 2, nullptr },
        { QStringLiteral("not a url"), 2, nullptr },
    };
    for (const auto& c : cases) {
        const QMResult<CrashReportDSN> dsn = CrashReportDSN::parse(c.text);
        if (c.errorCode) {
            ASSERT_FALSE(dsn.ok()) << qPrintable(c.text);
            EXPECT_EQ(dsn.error().code(), c.errorCode) << qPrintable(c.text);
            EXPECT_FALSE(dsn.error().description().contains(kReportKey, Qt::CaseInsensitive));
            continue;
        }
        ASSERT_TRUE(dsn.ok()) << qPrintable(c.text) << qPrintable(dsn.error().description());
        EXPECT_EQ(dsn->reportURL.toString(), QString::fromLatin1(c.reportURL));
        EXPECT_EQ(dsn->publicKey, kReportKey.toLower());
    }
}

TEST(CrashReportSender, a_report_file_becomes_a_fatal_event_with_its_time_and_signal)
{
    const QByteArray report = "Quillmark crash report\npid: 10\nsignal: 11 (SIGSEGV)\nbacktrace:\n\x01\xff tail";
    const FaultlineEvent event = CrashReportSender::crashEvent(QStringLiteral("1700000000-10.qmcrash"), report);
    EXPECT_EQ(event.level, FaultlineLevel::fatal);
    EXPECT_EQ(event.timestamp, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(event.message, QStringLiteral("The process crashed with 11 (SIGSEGV)"));
    EXPECT_EQ(event.crashReport, report);
    EXPECT_EQ(event.crashReportFileName, QStringLiteral("1700000000-10.qmcrash"));
    EXPECT_EQ(CrashReportSender::crashEvent(QStringLiteral("odd.qmcrash"), "no signal line").timestamp, std::nullopt);
}

TEST(CrashReportSender, pending_reports_are_the_finished_files_oldest_first)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    writeSenderReportFile(directory.filePath(QStringLiteral("1700000100-11.qmcrash")), "b");
    writeSenderReportFile(directory.filePath(QStringLiteral("1700000000-10.qmcrash")), "a");
    writeSenderReportFile(directory.filePath(QStringLiteral(".1700000200-12.partial")), "half");
    writeSenderReportFile(directory.filePath(QStringLiteral("notes.txt")), "no");
    EXPECT_EQ(CrashReportSender::pendingReports(directory.path()),
        (QStringList { directory.filePath(QStringLiteral("1700000000-10.qmcrash")),
            directory.filePath(QStringLiteral("1700000100-11.qmcrash")) }));
}

TEST_F(CrashReportSenderTest, an_event_goes_whole_with_its_report_and_key)
{
    const QByteArray report = "Quillmark crash report\nsignal: 11 (SIGSEGV)\nbacktrace:\n\x01\xff binary tail";
    FaultlineEvent event = CrashReportSender::crashEvent(QStringLiteral("1700000000-10.qmcrash"), report);
    event.eventID = QStringLiteral("0123456789abcdef0123456789abcdef");
    event.release = QStringLiteral("r@1+2");
    event.environment = QStringLiteral("release");
    event.extra = QVariantMap { { QStringLiteral("k"), QStringLiteral("v") } };
    event.tags = QMap<QString, QString> { { QStringLiteral("app.state"), QStringLiteral("unknown") } };
    event.user = FaultlineUser { QStringLiteral("u1"), QStringLiteral("u1@example.com"), QStringLiteral("name"), {} };

    CrashReportSender sender(
        m_client, CrashReportDSN::parse(dsnFor(m_server.baseURL())).valueOr({}), std::chrono::seconds(30));
    std::atomic<int> outcome { -1 };
    // The fake service answers on this thread's loop; the request goes from a queue.
    platform::DispatchQueue::global().async([&] { outcome = int(sender.send(event)); });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return outcome.load() >= 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(outcome.load(), int(CrashReportSender::Outcome::accepted));
    ASSERT_EQ(m_server.requests().size(), 1);

    const FakeHTTPRequest request = m_server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/42/crash-reports");
    EXPECT_EQ(request.headers.value("x-quillmark-crash-key"), kReportKey.toLower().toLatin1());
    EXPECT_TRUE(request.headers.value("content-type").startsWith("multipart/form-data; boundary="));
    const QMap<QByteArray, QByteArray> parts = multipartParts(request);
    EXPECT_EQ(parts.value("report"), report);
    const QJsonObject json = QJsonDocument::fromJson(parts.value("event")).object();
    EXPECT_EQ(json.value(QStringLiteral("event_id")).toString(), event.eventID);
    EXPECT_EQ(json.value(QStringLiteral("release")).toString(), QStringLiteral("r@1+2"));
    EXPECT_EQ(json.value(QStringLiteral("environment")).toString(), QStringLiteral("release"));
    EXPECT_EQ(json.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
    EXPECT_EQ(json.value(QStringLiteral("platform")).toString(), QStringLiteral("native"));
    EXPECT_EQ(json.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2023-11-14T22:13:20Z"));
    EXPECT_EQ(json.value(QStringLiteral("report_file")).toString(), QStringLiteral("1700000000-10.qmcrash"));
    EXPECT_EQ(
        json.value(QStringLiteral("extra")).toObject().value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    EXPECT_EQ(json.value(QStringLiteral("tags")).toObject().value(QStringLiteral("app.state")).toString(),
        QStringLiteral("unknown"));
    const QJsonObject user = json.value(QStringLiteral("user")).toObject();
    EXPECT_EQ(user.value(QStringLiteral("id")).toString(), QStringLiteral("u1"));
    EXPECT_EQ(user.value(QStringLiteral("username")).toString(), QStringLiteral("name"));
    EXPECT_FALSE(user.contains(QStringLiteral("email")));
    EXPECT_FALSE(request.body.contains("u1@example.com"));
}

TEST_F(CrashReportSenderTest, outcomes_follow_the_service_answer)
{
    m_server.setHandler([](const FakeHTTPRequest& request) {
        const QJsonObject event = QJsonDocument::fromJson(multipartParts(request).value("event")).object();
        return FakeHTTPReply { event.value(QStringLiteral("message")).toString().toInt(), {} };
    });
    CrashReportSender sender(
        m_client, CrashReportDSN::parse(dsnFor(m_server.baseURL())).valueOr({}), std::chrono::seconds(30));
    const struct {
        int status;
        CrashReportSender::Outcome outcome;
    } cases[] = {
        { 202, CrashReportSender::Outcome::accepted },
        { 200, CrashReportSender::Outcome::accepted },
        { 400, CrashReportSender::Outcome::refused },
        { 503, CrashReportSender::Outcome::refused },
    };
    for (const auto& c : cases) {
        FaultlineEvent event;
        event.message = QString::number(c.status);
        std::atomic<int> outcome { -1 };
        const qsizetype before = m_server.requests().size();
        platform::DispatchQueue::global().async([&] { outcome = int(sender.send(event)); });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return outcome.load() >= 0; }, std::chrono::seconds(60)));
        ASSERT_EQ(m_server.requests().size(), before + 1);
        EXPECT_EQ(outcome.load(), int(c.outcome)) << c.status;
        EXPECT_FALSE(multipartParts(m_server.requests().last()).contains("report")) << "no report part without a crash";
    }

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    QUrl base(QStringLiteral("http://127.0.0.1"));
    base.setPort(closed.serverPort());
    closed.close();
    CrashReportSender unreachable(m_client, CrashReportDSN::parse(dsnFor(base)).valueOr({}), std::chrono::seconds(30));
    EXPECT_EQ(unreachable.send(FaultlineEvent {}), CrashReportSender::Outcome::unreachable);
}

TEST(FaultlineEventScrubber, no_email_address_or_url_query_leaves_in_an_event)
{
    const struct {
        QVariant value;
        QVariant expected;
    } values[] = {
        { QStringLiteral("mail a.b+c@mail.example.org now"), QStringLiteral("mail [email] now") },
        { QStringLiteral("GET https://api.example.com/fetch?token=s3cret&url=x failed"),
            QStringLiteral("GET https://api.example.com/fetch failed") },
        { QStringLiteral("\"http://h/p?q=1#frag\""), QStringLiteral("\"http://h/p#frag\"") },
        { QUrl(QStringLiteral("https://user:pw@h.example/p?token=1")), QUrl(QStringLiteral("https://h.example/p")) },
        { QVariantList { QStringLiteral("x@y.com"), 3 }, QVariantList { QStringLiteral("[email]"), 3 } },
        { QVariantMap {
              { QStringLiteral("nested"), QVariantMap { { QStringLiteral("u"), QStringLiteral("ftp://h/?a=b") } } } },
            QVariantMap {
                { QStringLiteral("nested"), QVariantMap { { QStringLiteral("u"), QStringLiteral("ftp://h/") } } } } },
        { QStringLiteral("no address @ all, 2 @ 3"), QStringLiteral("no address @ all, 2 @ 3") },
        { 42, 42 },
    };
    for (const auto& row : values)
        EXPECT_EQ(faultlineScrubbedValue(row.value), row.expected) << row.value.toString().toStdString();

    FaultlineEvent event;
    event.message = QStringLiteral("Sign-in of me@example.com failed");
    event.tags = QMap<QString, QString> { { QStringLiteral("t"), QStringLiteral("https://h/?q=me") } };
    event.user = FaultlineUser { QStringLiteral("id-1"), QStringLiteral("me@example.com"),
        QStringLiteral("me@example.com"), { { QStringLiteral("from"), QStringLiteral("me@example.com") } } };
    const FaultlineEvent scrubbed = faultlineScrubbedEvent(event);
    EXPECT_EQ(scrubbed.message, QStringLiteral("Sign-in of [email] failed"));
    EXPECT_EQ(scrubbed.tags->value(QStringLiteral("t")), QStringLiteral("https://h/"));
    EXPECT_EQ(scrubbed.user->userID, QStringLiteral("id-1"));
    EXPECT_EQ(scrubbed.user->email, std::nullopt);
    EXPECT_EQ(scrubbed.user->username, std::nullopt) << "a username that is an address";
    EXPECT_EQ(scrubbed.user->data.value(QStringLiteral("from")), QStringLiteral("[email]"));
    EXPECT_FALSE(CrashReportSender::eventJSON(event).contains("me@example.com"));
}
