#include "QMCore/NetServices/QMNSWebEntryUpload.h"
#include "QMCore/Configuration/QMNetworkHTTPClient.h"
#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Encryption/QMSyncCryptoService.h"
#include "QMCore/Encryption/QMSyncSymmetricEncryptionParameters.h"
#include "QMCore/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/NetServices/QMNSEntryUploadClient.h"
#include "QMCore/NetServices/QMNSSyncCryptoUploadEncryptor.h"
#include "QMCore/WebClient/QMWebClient.h"
#include "QMCore/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace web_entry_upload_test {

class Delegate : public QMNSEntryUploadClientDelegate {
public:
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(QMNSEntryUploadClient&) override
    {
        return encryptor;
    }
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
    bool isDone()
    {
        std::lock_guard lock(mutex);
        return done;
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
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptor;
};

// The bytes of the part called `name` in a multipart body.
QByteArray partNamed(const QByteArray& body, const QByteArray& boundary, const QByteArray& name)
{
    const qsizetype header = body.indexOf("name=\"" + name + "\"");
    if (header < 0)
        return {};
    const qsizetype start = body.indexOf("\r\n\r\n", header) + 4;
    const qsizetype end = body.indexOf("\r\n--" + boundary, start);
    return body.mid(start, end - start);
}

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

namespace web_entry_upload_test {

// The whole road of an entry of an encrypted journal: sealed with the
// journal's key on the way out, and the server's sealed copy opened again
// on the way back.
TEST(QMNSWebEntryUpload, an_encrypted_journal_seals_the_upload_and_opens_the_reply)
{
    QMTestStore store;
    auto keys = std::make_shared<crypto_test::MemoryKeyStore>();
    auto service = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    journal->setSyncJournalID(QStringLiteral("J1"));
    journal->setActiveKeyFingerprint(keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).keyFingerprint);
    QMTestStore::save(store.mainContext());

    const QMResult<QByteArray> returnedBlob
        = service->encryptedEntryData(R"({"id":"E1","body":"from the server"})", QStringLiteral("J1"));
    ASSERT_TRUE(returnedBlob.ok());
    QTemporaryDir dir;
    testsupport::QMFakeHTTPSServer server;
    server.enqueue(testsupport::QMFakeReply::bytes(200,
        "{\"revision\":{\"revisionId\":4,\"type\":\"update\"},\"outcome\":\"updated\"}\n" + *returnedBlob,
        "application/octet-stream"));
    QMNetworkHTTPClient http;
    auto web = std::make_shared<QMWebClient>(http, server.baseURL());
    QMURLSessionConfiguration configuration;
    configuration.additionalCACertificates = { testsupport::QMFakeHTTPSServer::certificate() };
    auto delegate = std::make_shared<Delegate>();
    delegate->encryptor = std::make_shared<QMNSSyncCryptoUploadEncryptor>(service);
    QMNSEntryUploadClient::Options options;
    options.syncBlocker = [] { return std::optional<QMError>(); };
    // Reports come on the main queue, which this test runs until the upload
    // has ended: the reply is opened on the test's own thread.
    auto mainQueue = std::shared_ptr<platform::OperationQueue>(&platform::OperationQueue::main(), [](auto*) {});
    auto client = *QMNSEntryUploadClient::create(configuration, dir.filePath("up"),
        std::make_shared<QMNSWebEntryUploadWebClient>(web), delegate, mainQueue, options);
    auto request = QMNSEntryUploadRequest::uploadRequest("E1", "J1", revisionWithThumbnail(), std::nullopt);
    client->addRequest(request);
    for (int i = 0; i < 3000 && !delegate->isDone(); ++i) {
        platform::DispatchQueue::drainMainQueue();
        QThread::msleep(10);
    }
    ASSERT_TRUE(delegate->isDone());

    ASSERT_EQ(server.requestCount(), 1);
    const QByteArray sent = server.requests()[0].body;
    const QByteArray boundary = request->multipartBoundary().toUtf8();
    EXPECT_FALSE(sent.contains("name=\"content\""));
    const QByteArray sealedEntry = partNamed(sent, boundary, "encrypted-content");
    EXPECT_EQ(Q7BinaryVersion(sealedEntry), 2u);
    const QMResult<QByteArray> openedEntry = service->decryptedEntryData(sealedEntry);
    ASSERT_TRUE(openedEntry.ok());
    EXPECT_TRUE(openedEntry->contains("\"id\":\"E1\""));
    const QByteArray sealedThumbnail = partNamed(sent, boundary, "thumbnail.IMG-1");
    EXPECT_EQ(Q7BinaryVersion(sealedThumbnail), 1u);
    EXPECT_EQ(*service->decryptedMediaObject(sealedThumbnail), QByteArray("\x00\xff\r\n", 4));
    EXPECT_TRUE(sent.contains("Content-Type: vnd/quillmark-encrypted\r\n"));

    ASSERT_TRUE(delegate->response) << delegate->error->description().toStdString();
    const auto& revision = static_cast<const QMNSWebUploadRevision&>(*delegate->response->revision);
    EXPECT_EQ(revision.webRevision().revisionID, 4);
    ASSERT_NE(revision.webRevision().entry, nullptr);
    EXPECT_EQ(revision.webRevision().entry->bodyText(), QStringLiteral("from the server"));
}

} // namespace web_entry_upload_test
