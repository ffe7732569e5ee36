#include "QMCore/CrashReporting/CrashReportSender.h"
#include "QMCore/HTTP/QMNetworkHTTPClient.h"
#include "QMCore/HTTP/tests/FakeHTTPServer.h"
#include "QMCore/CrashReporting/CrashLogging.h"
#include "QMCore/CrashReporting/CrashReportDSN.h"
#include "QMCore/CrashReporting/CrashSignalHandler.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

using platform::CrashReportDSN;
using platform::CrashReportSender;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;
using testsupport::FakeHTTPServer;

namespace {

const QString kReportKey = QStringLiteral("0123456789abcdef0123456789ABCDEF");

QString dsnFor(const QUrl& base, const QString& project = QStringLiteral("42"))
{
    return QStringLiteral("http://%1@127.0.0.1:%2/%3").arg(kReportKey).arg(base.port()).arg(project);
}

void writeReportFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The named parts of a multipart/form-data body.
QMap<QByteArray, QByteArray> multipartParts(const FakeHTTPRequest& request)
{
    QMap<QByteArray, QByteArray> parts;
    const QByteArray type = request.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    const QByteArray delimiter = "--" + type.mid(at + 9);
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf(delimiter, start);
        if (next < 0)
            break;
        const QByteArray part
            = request.body.mid(start + 2, next - start - 4); // skip CRLF after delimiter and before next
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        const QByteArray headers = part.left(headerEnd);
        const qsizetype nameAt = headers.indexOf("name=\"");
        const QByteArray name = headers.mid(nameAt + 6, headers.indexOf('"', nameAt + 6) - nameAt - 6);
        parts.insert(name, part.mid(headerEnd + 4));
        position = next;
    }
    return parts;
}

// A provider with fixed answers.
class FixedProvider : public CrashLoggingDataProvider {
public:
    QString dsn;
    bool optedOut = false;
    std::optional<PathlogUser> user;

    QString endpointDSN() const override { return dsn; }
    bool userOptedOut() const override { return optedOut; }
    QString environmentName() const override { return QStringLiteral("release"); }
    QString releaseName() const override { return QStringLiteral("com.example.test@1.0+7"); }
    std::optional<PathlogUser> reportingUser() const override { return user; }
    QVariantMap additionalUserData() const override { return { { QStringLiteral("extra"), QStringLiteral("x") } }; }
    bool shouldEnableAutomaticSessionTracking() const override { return !optedOut; }
    PerformanceTracking performanceTracking() const override { return PerformanceTracking::disabled(); }
};

class CrashReportSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_directory = CrashLogging::reportsDirectory();
        QDir(m_directory).removeRecursively();
        QDir().mkpath(m_directory);
    }
    void TearDown() override
    {
        platform::CrashSignalHandler::uninstall();
        QDir(m_directory).removeRecursively();
    }
    QStringList remaining() const { return QDir(m_directory).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString m_directory;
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

TEST_F(CrashReportSenderTest, accepted_reports_are_sent_whole_and_removed)
{
    const QByteArray first = "Quillmark crash report\nsignal: 11 (SIGSEGV)\nbacktrace:\n\x01\xff binary tail";
    writeReportFile(m_directory + QStringLiteral("/1700000000-10.qmcrash"), first);
    writeReportFile(m_directory + QStringLiteral("/1700000100-11.qmcrash"), "second report");
    writeReportFile(m_directory + QStringLiteral("/.1700000200-12.partial"), "half a report");
    writeReportFile(m_directory + QStringLiteral("/notes.txt"), "not a report");

    const CrashReportDSN dsn = CrashReportDSN::parse(dsnFor(m_server.baseURL())).valueOr({});
    CrashReportSender sender(m_client, dsn, std::chrono::seconds(30));
    const QVariantMap facts { { QStringLiteral("release"), QStringLiteral("r@1+2") },
        { QStringLiteral("user"), QVariantMap { { QStringLiteral("id"), QStringLiteral("u1") } } } };
    EXPECT_EQ(sender.sendPendingReports(m_directory, facts), 2);

    EXPECT_EQ(remaining(), (QStringList { QStringLiteral(".1700000200-12.partial"), QStringLiteral("notes.txt") }));
    const QList<FakeHTTPRequest> requests = m_server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/42/crash-reports");
    EXPECT_EQ(requests[0].headers.value("x-quillmark-crash-key"), kReportKey.toLower().toLatin1());
    EXPECT_TRUE(requests[0].headers.value("content-type").startsWith("multipart/form-data; boundary="));

    const QMap<QByteArray, QByteArray> parts = multipartParts(requests[0]);
    EXPECT_EQ(parts.value("report"), first);
    const QJsonObject event = QJsonDocument::fromJson(parts.value("event")).object();
    EXPECT_EQ(event.value(QStringLiteral("release")).toString(), QStringLiteral("r@1+2"));
    EXPECT_EQ(
        event.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("u1"));
    EXPECT_EQ(event.value(QStringLiteral("report_file")).toString(), QStringLiteral("1700000000-10.qmcrash"));
    EXPECT_EQ(event.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2023-11-14T22:13:20Z"));
    EXPECT_EQ(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
    EXPECT_EQ(event.value(QStringLiteral("event_id")).toString().size(), 32);
    EXPECT_EQ(multipartParts(requests[1]).value("report"), "second report");
}

TEST_F(CrashReportSenderTest, refused_reports_stay_for_the_next_launch)
{
    writeReportFile(m_directory + QStringLiteral("/1-1.qmcrash"), "refused");
    writeReportFile(m_directory + QStringLiteral("/2-2.qmcrash"), "accepted");
    writeReportFile(m_directory + QStringLiteral("/3-3.qmcrash"), "server error");
    m_server.setHandler([](const FakeHTTPRequest& request) {
        const QByteArray report = multipartParts(request).value("report");
        if (report == "refused")
            return FakeHTTPReply { 400, {} };
        if (report == "server error")
            return FakeHTTPReply { 503, {} };
        return FakeHTTPReply { 202, {} };
    });
    CrashReportSender sender(
        m_client, CrashReportDSN::parse(dsnFor(m_server.baseURL())).valueOr({}), std::chrono::seconds(30));
    EXPECT_EQ(sender.sendPendingReports(m_directory, {}), 1);
    EXPECT_EQ(remaining(), (QStringList { QStringLiteral("1-1.qmcrash"), QStringLiteral("3-3.qmcrash") }));
    EXPECT_EQ(m_server.requests().size(), 3);
}

TEST_F(CrashReportSenderTest, an_unreachable_service_keeps_every_report)
{
    writeReportFile(m_directory + QStringLiteral("/1-1.qmcrash"), "a");
    writeReportFile(m_directory + QStringLiteral("/2-2.qmcrash"), "b");
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    QUrl base(QStringLiteral("http://127.0.0.1"));
    base.setPort(closed.serverPort());
    closed.close();
    CrashReportSender sender(m_client, CrashReportDSN::parse(dsnFor(base)).valueOr({}), std::chrono::seconds(30));
    EXPECT_EQ(sender.sendPendingReports(m_directory, {}), 0);
    EXPECT_EQ(remaining().size(), 2);
}

TEST_F(CrashReportSenderTest, front_end_start_follows_opt_out_and_service_address)
{
    const struct {
        const char* label;
        bool optedOut;
        bool withDSN;
        bool startSucceeds;
        bool capturing;
        bool sends;
    } cases[] = {
        { "opted out", true, true, true, false, false },
        { "no service configured", false, false, false, true, false },
        { "configured and opted in", false, true, true, true, true },
    };
    for (const auto& c : cases) {
        writeReportFile(m_directory + QStringLiteral("/5-5.qmcrash"), "pending");
        auto provider = std::make_shared<FixedProvider>();
        provider->optedOut = c.optedOut;
        provider->dsn = c.withDSN ? dsnFor(m_server.baseURL()) : QString();
        provider->user = PathlogUser { QStringLiteral("u9"), QStringLiteral("e@x"), QStringLiteral("e@x") };
        CrashLogging crashLogging(provider, nullptr, std::chrono::seconds(15), m_client);
        const qsizetype before = m_server.requests().size();

        const QMStatus started = crashLogging.start();
        EXPECT_EQ(started.ok(), c.startSucceeds) << c.label;
        if (!c.withDSN && !started.ok()) {
            EXPECT_EQ(started.error().domain(), platform::CrashReportDSNErrorDomain) << c.label;
        }
        EXPECT_EQ(crashLogging.isCapturing(), c.capturing) << c.label;
        EXPECT_EQ(platform::CrashSignalHandler::isInstalled(), c.capturing) << c.label;
        EXPECT_EQ(crashLogging.isSessionTrackingEnabled(), !c.optedOut) << c.label;

        if (c.sends) {
            ASSERT_TRUE(platform::runMainQueueUntil([&] { return remaining().isEmpty(); }, std::chrono::seconds(60)))
                << c.label;
            ASSERT_EQ(m_server.requests().size(), before + 1);
            const QJsonObject event
                = QJsonDocument::fromJson(multipartParts(m_server.requests().last()).value("event")).object();
            EXPECT_EQ(event.value(QStringLiteral("user")).toObject().value(QStringLiteral("username")).toString(),
                QStringLiteral("e@x"));
            EXPECT_EQ(event.value(QStringLiteral("environment")).toString(), QStringLiteral("release"));
            EXPECT_EQ(event.value(QStringLiteral("extra")).toObject().value(QStringLiteral("extra")).toString(),
                QStringLiteral("x"));
        } else {
            // Synchronous sending gives the same verdict and sends nothing.
            const QMResult<int> sent = crashLogging.sendPendingReports();
            EXPECT_EQ(sent.ok(), c.optedOut) << c.label;
            EXPECT_EQ(m_server.requests().size(), before) << c.label;
            EXPECT_EQ(remaining(), QStringList { QStringLiteral("5-5.qmcrash") }) << c.label;
        }
        platform::CrashSignalHandler::uninstall();
        QFile::remove(m_directory + QStringLiteral("/5-5.qmcrash"));
    }
}
