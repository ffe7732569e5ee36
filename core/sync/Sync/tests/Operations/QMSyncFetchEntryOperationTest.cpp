// Fetching one entry: the request and opened record, cancellation before start, failures, and
// sealed, damaged or plain content.
#include "core/sync/Sync/Operations/QMSyncFetchEntryOperation.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMBlobTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/tests/QMSyncFeedTestSupport.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

using namespace feed_test;
using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
namespace fetch_entry_test {

// The entry reply: the revision line, then the blob.
QMFakeReply entryReply(const QByteArray& blob)
{
    // The compiler joins the raw string and the "\n" before the blob is added. That newline ends
    // the revision line; what follows is content, even if it contains newlines of its own.
    return QMFakeReply::bytes(200,
        R"({"outcome":"clean","revision":{"type":"update","entryId":"E1","revisionId":7}})"
        "\n" + blob,
        "application/octet-stream");
}

// Runs the fetch against a local HTTPS server and a test store. A test queues a reply, calls run()
// with a decryptor and inspects the result and what the server received.
class QMSyncFetchEntryOperationTest : public ::testing::Test {
protected:
    QMSyncFetchEntryOperationTest()
    {
        // The server is a member, so it is already constructed when the body of the constructor
        // asks for its address.
        session.baseURL = server.baseURL();
        session.authToken = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("fetch-token"), std::nullopt };
        // The client is looked up by session, so the session must be filled in first. Without the
        // added certificate the client would not accept the test server's TLS connection.
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
        context = std::shared_ptr<QMManagedObjectContext>(store.newPrivateContext());
    }

    // Written and saved through the main context, so that the fetch finds the journal from its own
    // private context. The flag decides whether plain content is accepted for it.
    void addJournal(bool wantsEncryption)
    {
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setWantsEncryptionValue(wantsEncryption);
        QMTestStore::save(store.mainContext());
    }

    std::shared_ptr<QMSyncFetchEntryOperation> makeFetch(std::shared_ptr<QMSyncFeedEntryDecrypting> crypto)
    {
        return std::make_shared<QMSyncFetchEntryOperation>(
            context, QMSyncEntryIdentifier(QStringLiteral("J1"), QStringLiteral("E1")), session, std::move(crypto));
    }

    // The reply arrives asynchronously, so the result is read only after the operation has
    // finished.
    QMSyncFetchEntryOperation::Result run(std::shared_ptr<QMSyncFeedEntryDecrypting> crypto)
    {
        auto fetch = makeFetch(std::move(crypto));
        fetch->start();
        fetch->waitUntilFinished();
        EXPECT_TRUE(fetch->isFinished());
        return fetch->result();
    }

    QMFakeHTTPSServer server;
    QMTestStore store;
    QMWebSession session;
    // makeFetch reads this member at each call, which lets the failure test point the fetch at a
    // different store for each case. Declared after the store, it is also destroyed before it.
    std::shared_ptr<platform::ManagedObjectContext> context;
    // Stands in for the crypto service: in these tests "sealed:" before the content makes it open
    // and "fail:" makes it fail. It also counts its calls and remembers whether encryption was
    // required.
    std::shared_ptr<FakeDecryptor> decryptor = std::make_shared<FakeDecryptor>();
};

// A crypto service with one key pair for journal J1.
struct RealCrypto {
    // One pair both seals the test content and is filed under the journal's key usage, so the
    // service can open what sealed() made. The members with initialisers are ready before this
    // body uses them.
    explicit RealCrypto(QMTestStore& store)
    {
        keys->add(CryptoKeyUsage::forJournalID(QStringLiteral("J1")), pair);
        service = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
        decryptor = std::make_shared<QMSyncCryptoFeedEntryDecryptor>(service);
    }
    QByteArray sealed(const QByteArray& plain) const
    {
        // A failed encryption turns into an empty array, so callers have to check for that before
        // they use the result.
        return QMSyncCryptoService::encrypt(plain, *pair, true).valueOr({});
    }

    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<CryptoKeyPair> pair = crypto_test::newPair();
    std::shared_ptr<QMSyncCryptoService> service;
    std::shared_ptr<QMSyncCryptoFeedEntryDecryptor> decryptor;
};

} // namespace fetch_entry_test

using namespace fetch_entry_test;
using FetchKind = QMSyncFetchEntryOperation::Result::Kind;

TEST_F(QMSyncFetchEntryOperationTest, fetches_the_entry_by_journal_then_entry_and_attaches_the_opened_record)
{
    addJournal(false);
    server.enqueue(entryReply("sealed:" + entryJSON("E1")));
    const QMSyncFetchEntryOperation::Result result = run(decryptor);
    // The kind is asserted before the optional revision is opened, and the message prints the
    // error if there is one.
    ASSERT_EQ(result.kind, FetchKind::revision) << (result.error ? result.error->description().toStdString() : "");
    ASSERT_TRUE(result.revision.has_value());
    EXPECT_EQ(result.revision->revisionID, 7);
    EXPECT_EQ(result.revision->entryID, QStringLiteral("E1"));
    ASSERT_TRUE(result.revision->entry);
    EXPECT_EQ(result.revision->entry->entryID(), QStringLiteral("E1"));
    // The text comes from the sealed JSON, not from the revision line, so it shows that the opened
    // content was parsed and attached.
    EXPECT_EQ(result.revision->entry->bodyText(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(decryptor->calls, 1);
    EXPECT_FALSE(result.error.has_value());

    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    // The journal comes before the entry in the path; with the two swapped the address would still
    // look valid.
    EXPECT_EQ(request.path, "/api/v3/sync/entries/J1/E1");
    EXPECT_EQ(request.query, "") << "no parameters";
    EXPECT_TRUE(request.header("authorization").contains("fetch-token"));
}

TEST_F(QMSyncFetchEntryOperationTest, cancelled_before_start_it_finishes_incomplete_without_a_request)
{
    auto fetch = makeFetch(decryptor);
    bool completed = false;
    // The block refers to a local variable, so the test must wait for the end before it returns.
    // It is expected to run for a cancelled operation as well.
    fetch->setCompletionBlock([&] { completed = true; });
    fetch->cancel();
    fetch->start();
    fetch->waitUntilFinished();
    EXPECT_TRUE(fetch->isFinished());
    EXPECT_TRUE(completed);
    EXPECT_EQ(fetch->result().kind, FetchKind::incomplete);
    // Cancelling before start must keep the fetch off the network altogether, not merely discard
    // the reply.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(decryptor->calls, 0);
}

TEST_F(QMSyncFetchEntryOperationTest, request_and_content_failures_end_as_errors)
{
    struct Case {
        const char* name;
        bool wantsEncryption;
        QMFakeReply reply;
        QString domain;
        int code;
    };
    // The first three cases fail in the request, the last two in the content of a successful
    // reply. Each expects the domain and code of the layer that failed, and a dropped connection
    // keeps its URL error.
    const QList<Case> cases = {
        { "not found", false, QMFakeReply::errorDocument(404, 404, "Entry not found"), QMWebErrorDomain, 404 },
        { "server error", false, QMFakeReply::html(500, "<h1>down</h1>"), QMWebErrorDomain, 500 },
        { "dropped", false, QMFakeReply::dropped(), NSURLErrorDomain, QMURLErrorNetworkConnectionLost },
        { "key not downloaded", false, entryReply("fail:22"), QMSyncErrorDomain,
            int(QMSyncError::journalKeyNotDownloaded) },
        { "plain entry of an encrypted journal", true, entryReply(entryJSON("E1")), QMSyncErrorDomain,
            int(QMSyncError::contentNotEncrypted) },
    };
    for (const Case& c : cases) {
        // Each case gets its own store, because they all use "J1" and differ in its encryption
        // flag.
        QMTestStore caseStore;
        context = std::shared_ptr<QMManagedObjectContext>(caseStore.newPrivateContext());
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&caseStore.mainContext());
        journal->setSyncJournalID(QStringLiteral("J1"));
        journal->setWantsEncryptionValue(c.wantsEncryption);
        QMTestStore::save(caseStore.mainContext());

        server.enqueue(c.reply);
        const QMSyncFetchEntryOperation::Result result = run(decryptor);
        // ASSERT ends all remaining cases as well, since the error is dereferenced below.
        ASSERT_EQ(result.kind, FetchKind::error) << c.name;
        ASSERT_TRUE(result.error.has_value()) << c.name;
        EXPECT_EQ(result.error->domain(), c.domain) << c.name;
        EXPECT_EQ(result.error->code(), c.code) << c.name;
        EXPECT_FALSE(result.revision.has_value()) << c.name;
        EXPECT_EQ(decryptor->lastRequiresEncryption, c.wantsEncryption) << c.name;
        // The decryptor is shared by the cases, so a value remembered from one must not be taken
        // for the answer of the next.
        decryptor->lastRequiresEncryption = false;
    }
}

TEST_F(QMSyncFetchEntryOperationTest, sealed_entries_open_with_the_journal_key_and_damaged_or_plain_ones_fail)
{
    // The journal wants encryption, which is why the plain reply at the end has to be refused.
    addJournal(true);
    // The service uses the coordinator of the store that holds the journal, as the fetch does.
    RealCrypto crypto(store);
    const QByteArray plain(R"({"id":"E1","body":"sealed body"})");
    const QByteArray sealed = crypto.sealed(plain);
    // An empty blob would mean that sealing failed, and the index computed for the damaged copy
    // would be negative.
    ASSERT_FALSE(sealed.isEmpty());

    server.enqueue(entryReply(sealed));
    const QMSyncFetchEntryOperation::Result opened = run(crypto.decryptor);
    ASSERT_EQ(opened.kind, FetchKind::revision) << (opened.error ? opened.error->description().toStdString() : "");
    EXPECT_EQ(opened.revision->entry->bodyText(), QStringLiteral("sealed body"));

    // The GCM tag sits before the 16-byte digest; the digest is made to
    // match again, so only the tag check can refuse the blob.
    QByteArray flippedTag = sealed;
    // Eight bytes before the digest is inside the tag. For a blob of 100 bytes the digest starts
    // at 84 and the index is 76.
    const qsizetype tagByte = flippedTag.size() - 16 - 8;
    // One flipped bit is enough, and the XOR guarantees that the byte differs from what it was.
    flippedTag[tagByte] = char(flippedTag[tagByte] ^ 0x01);
    server.enqueue(entryReply(encryption_test::withDigest(flippedTag)));
    const QMSyncFetchEntryOperation::Result damaged = run(crypto.decryptor);
    ASSERT_EQ(damaged.kind, FetchKind::error);
    EXPECT_TRUE(QMSyncErrorIs(*damaged.error, QMSyncError::decryptionFailed))
        << damaged.error->description().toStdString();
    EXPECT_FALSE(damaged.revision.has_value());

    // These are the same bytes whose sealed form opened above, so the missing encryption is the
    // one reason left to refuse them.
    server.enqueue(entryReply(plain));
    const QMSyncFetchEntryOperation::Result refused = run(crypto.decryptor);
    ASSERT_EQ(refused.kind, FetchKind::error);
    EXPECT_TRUE(QMSyncErrorIs(*refused.error, QMSyncError::contentNotEncrypted));
}
