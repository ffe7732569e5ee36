#include "QMCore/NetServices/QMNSWebEntryUpload.h"
#include "QMCore/Configuration/QMNetworkHTTPClient.h"
#include "QMCore/NetServices/QMNSEntryUploadClient.h"
#include "QMCore/WebClient/QMWebClient.h"
#include "QMCore/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

namespace web_entry_upload_test {

class Delegate : public QMNSEntryUploadClientDelegate {
public:
    void entryUploadClientRequestDidSucceed(QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&,
        const QMNSEntryUploadResponse& r) override
    {
        finish(r, std::nullopt);
    }
    void entryUploadClientRequestDidFail(
        QMNSEntryUploadClient&, const std::shared_ptr<QMNSEntryUploadRequest>&, const QMError& e) override
    {
        finish(std::nullopt, e);
    }
    void finish(std::optional<QMNSEntryUploadResponse> r, std::optional<QMError> e)
    {
        std::lock_guard lock(mutex);
        response = std::move(r);
        error = std::move(e);
        done = true;
        changed.notify_all();
    }
    // Hang guard only.
    bool wait()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::optional<QMNSEntryUploadResponse> response;
    std::optional<QMError> error;
};

std::shared_ptr<QMNSUploadRevision> revisionWithThumbnail()
{
    QMResult<QMWebEntry> entry = QMWebEntry::fromJSONData(
        R"({"id":"E1","moments":[{"type":"image","id":"IMG-1","thumbnail":{"data":"AP8NCg==","md5":"abc"}}]})");
    EXPECT_TRUE(entry.ok());
    QMWebRevision revision;
    revision.entryID = QStringLiteral("E1");
    revision.type = RevisionType::update;
    revision.entry = std::make_shared<QMWebEntry>(*entry);
    return std::make_shared<QMNSWebUploadRevision>(revision);
}

TEST(QMNSWebEntryUpload, uploads_over_verified_tls_through_the_web_client_and_route_table)
{
    struct Case {
        const char* name;
        bool trust;
        testsupport::QMFakeReply reply;
        QString errorDomain; // empty: success
        int errorCode;
    };
    const std::vector<Case> cases = {
        { "accepted", true,
            testsupport::QMFakeReply::bytes(200,
                "{\"revision\":{\"revisionId\":3,\"type\":\"update\"},\"outcome\":\"updated\"}\n{\"id\":\"E1\"}",
                "application/octet-stream"),
            {}, 0 },
        { "conflict document", true, testsupport::QMFakeReply::errorDocument(409, 409, "conflict"), "QMWebErrorDomain",
            409 },
        { "untrusted certificate", false, testsupport::QMFakeReply::empty(200), QMURLErrorDomain, 0 },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        testsupport::QMFakeHTTPSServer server;
        server.enqueue(c.reply);
        QMNetworkHTTPClient http;
        auto web = std::make_shared<QMWebClient>(http, server.baseURL());
        QMURLSessionConfiguration configuration;
        if (c.trust)
            configuration.additionalCACertificates = { testsupport::QMFakeHTTPSServer::certificate() };
        auto delegate = std::make_shared<Delegate>();
        QMNSEntryUploadClient::Options options;
        options.syncBlocker = [] { return std::optional<QMError>(); };
        auto client = *QMNSEntryUploadClient::create(configuration, dir.filePath("up"),
            std::make_shared<QMNSWebEntryUploadWebClient>(web), delegate, nullptr, options);
        auto request = QMNSEntryUploadRequest::uploadRequest("E1", "J1", revisionWithThumbnail(), 2);
        client->addRequest(request);
        QFile file(QDir(dir.filePath("up")).filePath(request->fileName()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray written = file.readAll();
        ASSERT_TRUE(delegate->wait()) << c.name;
        // Failures are reported before the file goes; let that completion end.
        client->sessionClient()->delegateQueue()->waitUntilAllOperationsAreFinished();

        if (c.errorDomain.isEmpty()) {
            ASSERT_TRUE(delegate->response) << c.name << " " << delegate->error->description().toStdString();
            const auto& revision = static_cast<const QMNSWebUploadRevision&>(*delegate->response->revision);
            EXPECT_EQ(revision.webRevision().revisionID, 3) << c.name;
            EXPECT_EQ(delegate->response->outcome, "updated") << c.name;
            EXPECT_NE(revision.entry(), nullptr) << c.name;
        } else {
            ASSERT_TRUE(delegate->error) << c.name;
            EXPECT_EQ(delegate->error->domain(), c.errorDomain) << c.name;
            if (c.errorCode) {
                EXPECT_EQ(delegate->error->code(), c.errorCode) << c.name;
            }
        }
        if (c.trust) {
            ASSERT_EQ(server.requestCount(), 1) << c.name;
            const testsupport::QMFakeRequest sent = server.requests()[0];
            EXPECT_EQ(sent.method, "PUT") << c.name;
            EXPECT_EQ(sent.path, "/api/v3/sync/entries/J1/E1") << c.name;
            EXPECT_EQ(sent.query, "parent=2") << c.name;
            EXPECT_EQ(
                sent.header("Content-Type"), "multipart/form-data; boundary=" + request->multipartBoundary().toUtf8());
            EXPECT_EQ(sent.body, written) << c.name;
            EXPECT_TRUE(sent.body.contains("name=\"thumbnail.IMG-1\"")) << c.name;
            EXPECT_TRUE(sent.body.contains(QByteArray("\x00\xff\r\n", 4))) << c.name;
        } else {
            EXPECT_EQ(server.requestCount(), 0) << c.name;
        }
        EXPECT_FALSE(file.exists()) << c.name;
    }
}

} // namespace web_entry_upload_test
