// The user key fetcher: no fingerprint, stored keys, downloaded keys opened with the master key,
// server replies and kept master keys.
#include "core/sync/Encryption/UserKeys/QMUserKeyFetcher.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include "platform/testsupport/CallRecorder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <condition_variable>

using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
namespace user_key_fetcher_test {

using Kind = QMUserKeyFetcher::UserKeyResult::Kind;

const QString kUserID = QStringLiteral("42");
// Both master keys belong to the same user and differ only in their secret, so a failure to open a
// key comes from the secret and not from the account.
const UserMasterKey kMasterKey(kUserID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));
const UserMasterKey kOtherMasterKey(kUserID, QByteArrayLiteral("ZYXWVUTRQPNMLKJHGFEDCBA98764322"));

// Creates the pair on the first call and returns the same object afterwards, so all tests share
// one key and can compare pointers as well as fingerprints.
const std::shared_ptr<CryptoKeyPair>& accountKey()
{
    static const std::shared_ptr<CryptoKeyPair> pair = crypto_test::processWidePair();
    return pair;
}
// The test with a mismatched fingerprint relies on this pair being different from accountKey().
const std::shared_ptr<CryptoKeyPair>& otherKey()
{
    static const std::shared_ptr<CryptoKeyPair> pair = crypto_test::processWidePair();
    return pair;
}

// The server's copy of `pair`, its private half sealed by `masterKey`.
QByteArray userKeyJSON(const CryptoKeyPair& pair, const UserMasterKey& masterKey)
{
    // The PEM text is sealed by the master key, so only a holder of the same master key can get
    // the private half back.
    const QByteArray sealed = *masterKey.cryptor()->encryptData(*pair.privateKeyPEMData());
    // The sealed bytes are binary, so they are sent as base64 to fit in a JSON string.
    nlohmann::json body = { { "publicKey", pair.publicKeyPEMData()->toStdString() },
        { "fingerprint", pair.keyFingerprint()->toStdString() },
        { "encryptedPrivateKey", sealed.toBase64().toStdString() } };
    return QByteArray::fromStdString(body.dump());
}

// The outcomes a fetcher reported, in order.
class Outcomes {
public:
    QMUserKeyFetcher::Completion completion()
    {
        // The callback keeps a pointer to this object, which therefore has to outlive the fetch.
        // The tests make sure of it by waiting for the queue before they leave the scope.
        return [this](const QMUserKeyFetcher::UserKeyResult& result) { m_results.record(result); };
    }
    std::vector<QMUserKeyFetcher::UserKeyResult> results() const
    {
        const QList<QMUserKeyFetcher::UserKeyResult> results = m_results.calls();
        return { results.begin(), results.end() };
    }

private:
    testsupport::CallRecorder<QMUserKeyFetcher::UserKeyResult> m_results;
};

// Runs the fetcher against a local HTTPS server and a key store in memory. A test signs in with a
// fingerprint, enqueues the server's replies, calls fetch() and then reads the outcomes, with the
// request and import counts showing what was done on the way.
class QMUserKeyFetcherTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        // The fake server's certificate has to be accepted by the client for this session before
        // the first fetch, or the TLS connection would be refused.
        QMWebClient::clientForWebSession(session())->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    }

    // Built from the same values on every call, so the client prepared in SetUp and the session
    // passed to a fetch agree.
    QMWebSession session() const
    {
        return { server.baseURL(), QMWebAuthToken { kUserID, QStringLiteral("token"), {} } };
    }
    // The fingerprint is what the fetcher looks for in the key store and compares a downloaded key
    // with. It is saved before the fetch because the fetcher works from the store's coordinator.
    void signInWithFingerprint(const QString& fingerprint)
    {
        QMUser* user = crypto_test::signIn(store, kUserID);
        user->setUserKeyFingerprint(fingerprint);
        QMTestStore::save(store.mainContext());
    }
    // Starts a fetch and waits until every download it queued has ended.
    void fetch(const UserMasterKey& masterKey = kMasterKey)
    {
        fetcher.fetchUserKey(masterKey, session(), outcomes.completion());
        // After this the outcomes can be read at once, with no polling.
        fetcher.queue().waitUntilAllOperationsAreFinished();
    }
    // The one outcome reported so far.
    QMUserKeyFetcher::UserKeyResult onlyOutcome() const
    {
        const auto results = outcomes.results();
        // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so a wrong
        // count is only recorded here. The empty case then gets a default result, because front()
        // on an empty vector is undefined.
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? QMUserKeyFetcher::UserKeyResult() : results.front();
    }
    bool storeHoldsAccountKeyAsUserKey()
    {
        // The lookup joins the user's ID with the fingerprint, so it asks for the account key in
        // its role as this user's key.
        const std::shared_ptr<CryptoKeyPair> stored
            = keys->existingKeyPairForKeyID(CryptoKeyID::forUserID(kUserID, *accountKey()->keyFingerprint()));
        return stored != nullptr;
    }

    QMFakeHTTPSServer server;
    QMTestStore store;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    // Takes store and keys, which must therefore be declared above it.
    QMUserKeyFetcher fetcher { store.coordinator(), nullptr, keys };
    Outcomes outcomes;
};

TEST_F(QMUserKeyFetcherTest, without_a_user_fingerprint_the_key_is_not_found_and_nothing_is_sent)
{
    // The first fetch runs with nobody signed in and the second with a user whose fingerprint is
    // empty. Both must report an error; neither may stay silent or ask the server.
    fetch();
    signInWithFingerprint(QString());
    fetch();
    const auto results = outcomes.results();
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) {
        EXPECT_EQ(result.kind, Kind::error);
        EXPECT_TRUE(result.error && QMSyncErrorIs(*result.error, QMSyncError::encryptionKeyNotFound));
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMUserKeyFetcherTest, a_stored_key_answers_at_once_whatever_the_case_of_the_fingerprint)
{
    keys->add(CryptoKeyUsage::forUserID(kUserID), accountKey());
    // The key is stored under its own spelling while the account has it in upper case, so a lookup
    // that minded case would miss it and go to the server.
    signInWithFingerprint(accountKey()->keyFingerprint()->toUpper());
    fetch();
    EXPECT_EQ(onlyOutcome().kind, Kind::existingKey);
    // Compares pointers: the very pair that was added comes back, not a rebuilt copy.
    EXPECT_EQ(onlyOutcome().keyPair, accountKey());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QMUserKeyFetcherTest, a_downloaded_key_is_opened_with_the_master_key_and_stored_as_the_user_key)
{
    const QMSyncLogCapture log;
    // The reply carries the fingerprint as the key spells it. A comparison that minded case would
    // treat the download as another key and report nothing.
    signInWithFingerprint(accountKey()->keyFingerprint()->toUpper());
    server.enqueue(QMFakeReply::json(200, userKeyJSON(*accountKey(), kMasterKey)));
    fetch();

    EXPECT_EQ(onlyOutcome().kind, Kind::downloadedNewKey);
    ASSERT_TRUE(onlyOutcome().keyPair);
    EXPECT_EQ(onlyOutcome().keyPair->keyFingerprint(), accountKey()->keyFingerprint());
    EXPECT_TRUE(storeHoldsAccountKeyAsUserKey());
    EXPECT_EQ(keys->imports(), 1);
    // Must hold before the next line takes the first request from the list.
    ASSERT_EQ(server.requestCount(), 1);
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target(), "/api/users/key");
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_TRUE(log.logged(QStringLiteral("Fetched and decrypted user crypto key. Attempting journal sync again.")));
}

TEST_F(QMUserKeyFetcherTest, server_replies_map_to_outcomes)
{
    signInWithFingerprint(*accountKey()->keyFingerprint());
    QByteArray tampered = userKeyJSON(*accountKey(), kMasterKey);
    {
        nlohmann::json body = nlohmann::json::parse(tampered.toStdString());
        // The damage is done to the decoded bytes and then encoded again, so the base64 stays
        // valid and the fault shows up only when the key is opened.
        QByteArray sealed = QByteArray::fromBase64(QByteArray::fromStdString(body["encryptedPrivateKey"]));
        // Flips the lowest bit of the middle byte. The length stays the same, and a single changed
        // bit must be enough for the key to be refused.
        sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 0x01);
        body["encryptedPrivateKey"] = sealed.toBase64().toStdString();
        tampered = QByteArray::fromStdString(body.dump());
    }
    nlohmann::json noPrivateKey = nlohmann::json::parse(userKeyJSON(*accountKey(), kMasterKey).toStdString());
    // Removes the field altogether, which must be reported as missing information and not as a
    // failed decryption.
    noPrivateKey.erase("encryptedPrivateKey");

    struct Case {
        const char* name;
        QMFakeReply reply;
        Kind kind;
        // Left empty, the domain and code are not compared. For the malformed reply the test asks
        // only that some error is reported.
        QString errorDomain;
        int errorCode;
        // Left empty, no particular log line is expected.
        QString logLine;
    };
    const Case cases[] = {
        { "no key on the account", QMFakeReply::errorDocument(404, 404, "Not found"), Kind::noKeyOnAccount, {}, 0,
            QStringLiteral("No user key found on the account") },
        { "a key sealed by another master key", QMFakeReply::json(200, userKeyJSON(*accountKey(), kOtherMasterKey)),
            Kind::error, QMSyncErrorDomain, int(QMSyncError::decryptionFailed),
            QStringLiteral("Attempted to fetch a user key, but we were unable to decrypt it. Keeping the master key; "
                           "the account needs the one that opens its user key") },
        { "a damaged sealed key", QMFakeReply::json(200, tampered), Kind::error, QMSyncErrorDomain,
            int(QMSyncError::decryptionFailed), {} },
        { "no sealed key in the reply", QMFakeReply::json(200, QByteArray::fromStdString(noPrivateKey.dump())),
            Kind::error, QMSyncErrorDomain, int(QMSyncError::missingRequiredInformation), {} },
        { "a server failure", QMFakeReply::errorDocument(500, 1234, "Broken"), Kind::error, QMWebErrorDomain, 1234,
            {} },
        { "a reply that is no user key", QMFakeReply::json(200, "{\"publicKey\": 7}"), Kind::error, {}, 0, {} },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new capture and new outcomes for each row, so a line or result from an earlier row
        // cannot satisfy a later one.
        const QMSyncLogCapture log;
        Outcomes caseOutcomes;
        server.enqueue(testCase.reply);
        fetcher.fetchUserKey(kMasterKey, session(), caseOutcomes.completion());
        fetcher.queue().waitUntilAllOperationsAreFinished();
        const auto results = caseOutcomes.results();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results.front().kind, testCase.kind);
        if (testCase.kind == Kind::error) {
            ASSERT_TRUE(results.front().error);
            if (!testCase.errorDomain.isEmpty()) {
                EXPECT_EQ(results.front().error->domain(), testCase.errorDomain);
                EXPECT_EQ(results.front().error->code(), testCase.errorCode);
            }
        }
        if (!testCase.logLine.isEmpty()) {
            EXPECT_TRUE(log.logged(testCase.logLine)) << log.messages().join(QStringLiteral("\n")).toStdString();
        }
        // Applies to the server failure and the malformed reply, whose expected domain is not the
        // sync one. Their result must be logged once and not repeated.
        if (testCase.kind == Kind::error && testCase.errorDomain != QMSyncErrorDomain) {
            EXPECT_TRUE(log.messages().filter(QStringLiteral("USER KEY FETCH Result - error(")).size() == 1);
        }
    }
    // None of the replies holds a key that can be opened, so nothing may have reached the key
    // store.
    EXPECT_EQ(keys->imports(), 0);
    // One request for each row: a failed fetch, even one with status 500, is not tried again by
    // itself.
    EXPECT_EQ(server.requestCount(), int(std::size(cases)));
}

TEST_F(QMUserKeyFetcherTest, a_master_key_that_does_not_open_the_user_key_is_kept)
{
    // The keychain starts with the same master key that is used for the fetch, while the server's
    // copy is sealed by the other one.
    ASSERT_TRUE(kOtherMasterKey.saveToKeychain().ok());
    signInWithFingerprint(*accountKey()->keyFingerprint());
    server.enqueue(QMFakeReply::json(200, userKeyJSON(*accountKey(), kMasterKey)));
    fetch(kOtherMasterKey);

    EXPECT_TRUE(onlyOutcome().masterKeyDoesNotOpenUserKey());
    // A master key that fails on this reply must not be deleted, so reading the keychain
    // afterwards has to give the same key.
    EXPECT_EQ(UserMasterKey::fromKeychain(kUserID), kOtherMasterKey);
    EXPECT_FALSE(storeHoldsAccountKeyAsUserKey());
}

TEST_F(QMUserKeyFetcherTest, a_downloaded_key_of_another_fingerprint_is_stored_but_not_reported)
{
    const QMSyncLogCapture log;
    // The account expects otherKey while the server sends accountKey, properly sealed by the right
    // master key.
    signInWithFingerprint(*otherKey()->keyFingerprint());
    server.enqueue(QMFakeReply::json(200, userKeyJSON(*accountKey(), kMasterKey)));
    fetch();

    // The completion is not called at all in this case, so a caller must not count on an answer to
    // every fetch. The log line below is the only sign of the mismatch.
    EXPECT_TRUE(outcomes.results().empty());
    EXPECT_TRUE(storeHoldsAccountKeyAsUserKey());
    EXPECT_TRUE(log.logged(QStringLiteral("We successfully fetched a user key, but it did not match the user's "
                                          "fingerprint. (fetched %1, expected %2)")
                               .arg(*accountKey()->keyFingerprint(), *otherKey()->keyFingerprint())));
}

TEST_F(QMUserKeyFetcherTest, a_second_request_while_one_is_queued_is_dropped)
{
    signInWithFingerprint(*accountKey()->keyFingerprint());
    server.enqueue(QMFakeReply::json(200, userKeyJSON(*accountKey(), kMasterKey)));
    // With the queue held, the first download is certain to be still waiting when the second
    // request arrives. Otherwise it might finish first, and the second request would be a new
    // fetch.
    fetcher.queue().setSuspended(true);
    Outcomes second;
    fetcher.fetchUserKey(kMasterKey, session(), outcomes.completion());
    fetcher.fetchUserKey(kMasterKey, session(), second.completion());
    fetcher.queue().setSuspended(false);
    fetcher.queue().waitUntilAllOperationsAreFinished();

    EXPECT_EQ(onlyOutcome().kind, Kind::downloadedNewKey);
    // The dropped request gets no callback, neither with the first one's result nor with an error.
    EXPECT_TRUE(second.results().empty());
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(QMUserKeyFetcherTest, a_cancelled_download_reports_user_cancelled)
{
    signInWithFingerprint(*accountKey()->keyFingerprint());
    // Held so that the cancellation reaches the download before it starts, which is why no reply
    // is enqueued and no request is counted.
    fetcher.queue().setSuspended(true);
    fetcher.fetchUserKey(kMasterKey, session(), outcomes.completion());
    fetcher.queue().cancelAllOperations();
    // The queue is released again so that the cancelled operation can end and report. The wait
    // below depends on that.
    fetcher.queue().setSuspended(false);
    fetcher.queue().waitUntilAllOperationsAreFinished();

    EXPECT_EQ(onlyOutcome().kind, Kind::error);
    ASSERT_TRUE(onlyOutcome().error);
    EXPECT_TRUE(onlyOutcome().error->is(QMCocoaErrorDomain, QMUserCancelledError));
    EXPECT_EQ(server.requestCount(), 0);
}

// Calls the unlocking step directly, without a server, a queue or the fixture, to reach the point
// where decryption works but the key store rejects the result.
TEST(QMSyncFetchUserKeyOperation, an_import_failure_is_the_result)
{
    crypto_test::MemoryKeyStore keys;
    QMWebUserKey key;
    // Sealed by the right master key, so it opens, but the text inside is not a PEM key and fails
    // on import.
    key.encryptedPrivateKey = QMWebLockedKey(*kMasterKey.cryptor()->encryptData(QByteArrayLiteral("no private key")));
    const auto result = QMSyncFetchUserKeyOperation::unlockAndStore(key, kMasterKey, keys);
    EXPECT_EQ(result.kind, QMSyncFetchUserKeyOperation::Result::Kind::error);
    ASSERT_TRUE(result.error);
    // The key store's own error is passed on as it is, not turned into a sync error such as
    // decryptionFailed.
    EXPECT_EQ(result.error->domain(), QStringLiteral("MemoryKeyStore"));
    EXPECT_EQ(result.description(), QStringLiteral("error(") + result.error->description() + QStringLiteral(")"));
    // A failed import leaves no partly stored key behind.
    EXPECT_TRUE(keys.listAvailableKeys().isEmpty());
}

} // namespace user_key_fetcher_test
