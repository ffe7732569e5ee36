// Entry uploads over verified TLS through the web client, sealed for encrypted journals, reaching
// another store.
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/Blobs/QMSyncSymmetricEncryptionParameters.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadClient.h"
#include "core/sync/NetServices/Transfers/QMNSSyncCryptoUploadEncryptor.h"
#include "core/entities/Tags/QMTag.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace web_entry_upload_test {

// Records how one upload ended. When a test blocks in wait(), the report has to arrive from
// another thread, so the outcome is guarded by the mutex; the tests that pump the main queue poll
// isDone() instead.
class Delegate : public QMNSEntryUploadClientDelegate {
public:
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptionServiceForEntryUploadClient(QMNSEntryUploadClient&) override
    {
        // Null unless a test sets it, as the first test leaves it, and the body then goes out in
        // plain form. It is read without the lock, so it has to be set before addRequest().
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
    // Both callbacks end here with one side filled and the other nullopt, so once done is true
    // either response or error holds a value. Both are stored before done is set, under the same
    // lock, so whoever sees done also sees the outcome.
    void finish(std::optional<QMNSEntryUploadResponse> r, std::optional<QMError> e)
    {
        std::lock_guard lock(mutex);
        response = std::move(r);
        error = std::move(e);
        done = true;
        changed.notify_all();
    }
    // Returns at once, which suits a test that delivers the reports itself by running the main
    // queue.
    bool isDone()
    {
        std::lock_guard lock(mutex);
        return done;
    }
    // Hang guard only.
    bool wait()
    {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so a report that came before this call is not
        // missed. The result is false if 30 seconds pass without one.
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return done; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    // The tests read response and error without the lock, which holds because they first see done
    // through wait() or isDone(), and each delegate serves one request.
    std::optional<QMNSEntryUploadResponse> response;
    std::optional<QMError> error;
    std::shared_ptr<QMNSEntryUploadEncryptor> encryptor;
};

// The bytes of the part called `name` in a multipart body.
QByteArray partNamed(const QByteArray& body, const QByteArray& boundary, const QByteArray& name)
{
    // The closing quote is part of the search, so asking for "thumbnail.IMG-1" does not match a
    // part named "thumbnail.IMG-10".
    const qsizetype header = body.indexOf("name=\"" + name + "\"");
    // A missing part gives an empty array, the same as a part with no bytes.
    if (header < 0)
        return {};
    // The blank line ends the part's headers; adding 4 steps over its two CR LF pairs to the first
    // content byte.
    const qsizetype start = body.indexOf("\r\n\r\n", header) + 4;
    // The CR LF before the delimiter belongs to the delimiter, not to the part. Content 00 FF 0D
    // 0A is followed by another 0D 0A and the boundary, so the match starts at the fifth byte and
    // the content keeps its own line ending.
    const qsizetype end = body.indexOf("\r\n--" + boundary, start);
    return body.mid(start, end - start);
}

// Builds an update of entry E1 with one image whose thumbnail is inline base64. The tests expect
// the upload to carry that thumbnail as a part of its own, named after the moment's ID and holding
// the decoded bytes.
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
    // One server reply with the outcome it must lead to. An empty errorDomain selects the success
    // checks.
    struct Case {
        const char* name;
        bool trust;
        testsupport::QMFakeReply reply;
        QString errorDomain; // empty: success
        // Zero leaves the code unchecked, as for the untrusted certificate, where just the domain
        // is compared.
        int errorCode;
    };
    // The accepted reply is a line of JSON about the revision, a newline, then the entry. The
    // conflict row expects HTTP status 409 to come back as the error code. The last row queues a
    // 200 that is not reached, because the connection fails while the certificate is checked.
    const std::vector<Case> cases = {
        { "accepted", true,
            testsupport::QMFakeReply::bytes(200,
                "{\"revision\":{\"revisionId\":3,\"type\":\"update\"},\"outcome\":\"updated\"}\n{\"id\":\"E1\"}",
                "application/octet-stream"),
            {}, 0 },
        { "conflict document", true, testsupport::QMFakeReply::errorDocument(409, 409, "conflict"), QMWebErrorDomain,
            409 },
        { "untrusted certificate", false, testsupport::QMFakeReply::empty(200), QMURLErrorDomain, 0 },
    };
    // Each case gets its own directory, server and client, so request counts start at zero and no
    // upload file is left from the case before.
    for (const Case& c : cases) {
        // Declared before the client, so the directory is removed after the test has let go of the
        // client that writes into it.
        QTemporaryDir dir;
        testsupport::QMFakeHTTPSServer server;
        server.enqueue(c.reply);
        QMNetworkHTTPClient http;
        auto web = std::make_shared<QMWebClient>(http, server.baseURL());
        QMURLSessionConfiguration configuration;
        // The fake server's certificate is accepted just because it is added here as a further
        // authority; leaving it out is what makes the untrusted case fail.
        if (c.trust)
            configuration.additionalCACertificates = { testsupport::QMFakeHTTPSServer::certificate() };
        auto delegate = std::make_shared<Delegate>();
        QMNSEntryUploadClient::Options options;
        // An empty optional means nothing holds the upload back.
        options.syncBlocker = [] { return std::optional<QMError>(); };
        // The null queue leaves the client to report on a queue of its own. That is needed here,
        // since this thread blocks in wait() and could not run the reports itself.
        auto client = *QMNSEntryUploadClient::create(configuration, dir.filePath("up"),
            std::make_shared<QMNSWebEntryUploadWebClient>(web), delegate, nullptr, options);
        // The last argument is the parent revision, which appears in the request as "parent=2".
        auto request = QMNSEntryUploadRequest::uploadRequest("E1", "J1", revisionWithThumbnail(), 2);
        client->addRequest(request);
        // The body is on disk as soon as addRequest() returns. It has to be read now, because the
        // file is expected to be gone once the upload has ended.
        QFile file(QDir(dir.filePath("up")).filePath(request->fileName()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray written = file.readAll();
        ASSERT_TRUE(delegate->wait()) << c.name;
        // Failures are reported before the file goes; let that completion end.
        client->sessionClient()->delegateQueue()->waitUntilAllOperationsAreFinished();

        if (c.errorDomain.isEmpty()) {
            // The message dereferences error, but it is evaluated just when response is empty, and
            // after a successful wait() the error is then set.
            ASSERT_TRUE(delegate->response) << c.name << " " << delegate->error->description().toStdString();
            // The cast is unchecked. It relies on the web client handed to create() producing
            // revisions of this type.
            const auto& revision = static_cast<const QMNSWebUploadRevision&>(*delegate->response->revision);
            // The revision number and outcome come from the first line of the reply, the entry
            // from what follows the newline.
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
            // Exactly one request also shows that the 409 was not retried.
            ASSERT_EQ(server.requestCount(), 1) << c.name;
            const testsupport::QMFakeRequest sent = server.requests()[0];
            EXPECT_EQ(sent.method, "PUT") << c.name;
            EXPECT_EQ(sent.path, "/api/v3/sync/entries/J1/E1") << c.name;
            EXPECT_EQ(sent.query, "parent=2") << c.name;
            // The request owns the boundary, so the header names the same one that separates the
            // parts in the file.
            EXPECT_EQ(
                sent.header("Content-Type"), "multipart/form-data; boundary=" + request->multipartBoundary().toUtf8());
            // The server must receive the file byte for byte, with nothing encoded again on the
            // way.
            EXPECT_EQ(sent.body, written) << c.name;
            EXPECT_TRUE(sent.body.contains("name=\"thumbnail.IMG-1\"")) << c.name;
            // The length 4 is needed because the literal starts with a zero byte. Without it the
            // array would end there, be empty, and be found in any body.
            EXPECT_TRUE(sent.body.contains(QByteArray("\x00\xff\r\n", 4))) << c.name;
        } else {
            // Verification fails during the handshake, before any HTTP request is sent, so nothing
            // of the entry reaches the server.
            EXPECT_EQ(server.requestCount(), 0) << c.name;
        }
        // The file must go after a success, a refusal and a failed connection alike. The check
        // looks at the path, not at the handle still open here.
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
    // The fingerprint ties the journal to the key just added for J1. The service works from the
    // coordinator and not from this context, so the journal is saved before anything is sealed.
    journal->setActiveKeyFingerprint(keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).keyFingerprint);
    QMTestStore::save(store.mainContext());

    // The body text differs from the uploaded entry, so finding it in the response later proves
    // that the reply was opened and not the sent entry echoed.
    const QMResult<QByteArray> returnedBlob
        = service->encryptedEntryData(R"({"id":"E1","body":"from the server"})", QStringLiteral("J1"));
    ASSERT_TRUE(returnedBlob.ok());
    QTemporaryDir dir;
    testsupport::QMFakeHTTPSServer server;
    // The revision line stays plain JSON; just the entry after the newline is sealed.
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
    // Calling delegate->wait() here would block the very thread that has to run the report, and
    // the upload would seem never to end.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return delegate->isDone(); }, testsupport::kWaitLimit));

    ASSERT_EQ(server.requestCount(), 1);
    const QByteArray sent = server.requests()[0].body;
    const QByteArray boundary = request->multipartBoundary().toUtf8();
    // A sealed upload replaces the "content" part by "encrypted-content"; no plain copy may travel
    // beside it.
    EXPECT_FALSE(sent.contains("name=\"content\""));
    const QByteArray sealedEntry = partNamed(sent, boundary, "encrypted-content");
    // Entry and thumbnail are sealed in different blob versions, 2 here and 1 for the media below,
    // and each is opened by its own method of the service.
    EXPECT_EQ(Q7BinaryVersion(sealedEntry), 2u);
    const QMResult<QByteArray> openedEntry = service->decryptedEntryData(sealedEntry);
    ASSERT_TRUE(openedEntry.ok());
    EXPECT_TRUE(openedEntry->contains("\"id\":\"E1\""));
    const QByteArray sealedThumbnail = partNamed(sent, boundary, "thumbnail.IMG-1");
    EXPECT_EQ(Q7BinaryVersion(sealedThumbnail), 1u);
    // The thumbnail opens to the four decoded bytes, so it was sealed as binary and not as the
    // base64 text of the JSON.
    EXPECT_EQ(*service->decryptedMediaObject(sealedThumbnail), QByteArray("\x00\xff\r\n", 4));
    EXPECT_TRUE(sent.contains("Content-Type: vnd/quillmark-encrypted\r\n"));

    ASSERT_TRUE(delegate->response) << delegate->error->description().toStdString();
    const auto& revision = static_cast<const QMNSWebUploadRevision&>(*delegate->response->revision);
    EXPECT_EQ(revision.webRevision().revisionID, 4);
    ASSERT_NE(revision.webRevision().entry, nullptr);
    // The client has already opened the sealed reply when it reports, so the delegate gets a
    // readable entry.
    EXPECT_EQ(revision.webRevision().entry->bodyText(), QStringLiteral("from the server"));
}

// Two devices of one account: the first writes an entry in an encrypted
// journal, the server keeps only what it was sent, and the second device
// opens that and applies it to its own store.
TEST(QMNSWebEntryUpload, a_local_entry_reaches_another_store_through_the_server_sealed)
{
    // Both services share this key store, which stands for two devices that hold the same journal
    // key. Their data stores are separate.
    auto keys = std::make_shared<crypto_test::MemoryKeyStore>();
    const QString fingerprint = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("J1"))).keyFingerprint;
    // Makes the same journal in either store, with equal sync ID and fingerprint. It does not
    // save; the caller saves its context afterwards.
    auto journalIn = [&](QMTestStore& store) {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setActiveKeyFingerprint(fingerprint);
        return journal;
    };
    QMTestStore first;
    QMTestStore second;
    auto firstService = std::make_shared<QMSyncCryptoService>(first.coordinator(), keys);
    auto secondService = std::make_shared<QMSyncCryptoService>(second.coordinator(), keys);

    // The accented letter takes two bytes in UTF-8, so the trip also covers text beyond ASCII.
    const QString text = QStringLiteral("Dinner by the river, caf\u00e9 au lait after");
    QMEntry* written = QMEntry::insertInManagedObjectContext(&first.mainContext());
    written->setJournal(journalIn(first));
    written->setMarkdownText(text);
    written->setStarredValue(true);
    written->setTags({ QMTag::tagWithName(QStringLiteral("travel"), first.mainContext()) });
    QMTestStore::save(first.mainContext());
    // This record is what gets uploaded and also the reference that the second device's copy is
    // compared with.
    std::optional<QMWebEntry> record = QMWebEntry::fromEntry(written);
    ASSERT_TRUE(record);
    const QString entryID = *record->entryID();

    // The server stores the sealed content as it came and hands it back.
    testsupport::QMFakeHTTPSServer server;
    // The reply is computed from the request, so the blob returned is exactly the one the first
    // device sealed.
    server.setHandler([](const testsupport::QMFakeRequest& sent) {
        const QByteArray type = sent.header("Content-Type");
        // Nine is the length of "boundary=". In "multipart/form-data; boundary=X" the match is at
        // 21, so mid(30) yields X.
        const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
        return testsupport::QMFakeReply::bytes(200,
            "{\"revision\":{\"revisionId\":1,\"type\":\"update\"},\"outcome\":\"created\"}\n"
                + partNamed(sent.body, boundary, "encrypted-content"),
            "application/octet-stream");
    });
    QTemporaryDir dir;
    QMNetworkHTTPClient http;
    auto web = std::make_shared<QMWebClient>(http, server.baseURL());
    QMURLSessionConfiguration configuration;
    configuration.additionalCACertificates = { testsupport::QMFakeHTTPSServer::certificate() };
    auto delegate = std::make_shared<Delegate>();
    delegate->encryptor = std::make_shared<QMNSSyncCryptoUploadEncryptor>(firstService);
    QMNSEntryUploadClient::Options options;
    options.syncBlocker = [] { return std::optional<QMError>(); };
    // The main queue is not owned here, so the deleter does nothing; an ordinary shared_ptr would
    // delete it when the last copy goes.
    auto mainQueue = std::shared_ptr<platform::OperationQueue>(&platform::OperationQueue::main(), [](auto*) {});
    auto client = *QMNSEntryUploadClient::create(configuration, dir.filePath("up"),
        std::make_shared<QMNSWebEntryUploadWebClient>(web), delegate, mainQueue, options);
    QMWebRevision revision;
    revision.entryID = entryID;
    revision.type = RevisionType::update;
    // The revision gets a copy, so the reference record stays untouched by the upload.
    revision.entry = std::make_shared<QMWebEntry>(*record);
    client->addRequest(QMNSEntryUploadRequest::uploadRequest(
        entryID, QStringLiteral("J1"), std::make_shared<QMNSWebUploadRevision>(revision), std::nullopt));
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return delegate->isDone(); }, testsupport::kWaitLimit));
    ASSERT_TRUE(delegate->response) << delegate->error->description().toStdString();

    // What the server saw holds neither the text nor the tag.
    ASSERT_EQ(server.requestCount(), 1);
    const QByteArray sent = server.requests()[0].body;
    EXPECT_FALSE(sent.contains(text.toUtf8()));
    // A single ASCII word is looked for as well, because the whole text would also be missed if
    // the accented letter had merely been escaped in JSON.
    EXPECT_FALSE(sent.contains("Dinner"));
    EXPECT_FALSE(sent.contains("travel"));
    const QByteArray type = server.requests()[0].header("Content-Type");
    const QByteArray stored = partNamed(sent, type.mid(type.indexOf("boundary=") + 9), "encrypted-content");

    // The second device opens the stored bytes and applies the record.
    QMResult<QByteArray> opened = secondService->decryptedEntryData(stored);
    ASSERT_TRUE(opened.ok());
    QMResult<QMWebEntry> received = QMWebEntry::fromJSONData(*opened);
    ASSERT_TRUE(received.ok());
    // Equality covers the whole way through JSON, sealing, upload and opening, before any store of
    // the second device is involved.
    EXPECT_EQ(*received, *record);
    QMEntry* arrived = QMEntry::insertInManagedObjectContext(&second.mainContext());
    arrived->setJournal(journalIn(second));
    // A new entry takes the server's ID before the record is applied.
    arrived->setUuid(entryID);
    received->updateEntry(*arrived);
    // Saving clears the pending changes, so the hasChanges() check at the end sees just what the
    // second updateEntry() does.
    QMTestStore::save(second.mainContext());
    EXPECT_EQ(entryID, written->uuid());
    EXPECT_EQ(arrived->markdownText(), text);
    EXPECT_TRUE(arrived->starredValue());
    ASSERT_EQ(arrived->tags().size(), 1);
    EXPECT_EQ(arrived->tags()[0]->name(), QStringLiteral("travel"));
    EXPECT_EQ(arrived->creationDate(), written->creationDate());
    // Applied again, the same record changes nothing.
    received->updateEntry(*arrived);
    EXPECT_FALSE(second.mainContext().hasChanges());
}

} // namespace web_entry_upload_test
