/*
 * Drives the key syncer end to end against a fake HTTPS server, with an in-memory key store, a
 * test database and a status board that records what it is told. A test prepares local keys, the
 * master key in the keychain and the server's record, then calls start, which fetches the record
 * and decides whether to push. A missing record leads to a POST, a differing one to a PUT under
 * its sync ID; an equal, empty, unreadable or undecryptable one must leave the server untouched.
 * Results are read from the server's request log, the board, the key store and the user's stored
 * fingerprints.
 */
#include "QMCore/Encryption/QMCryptoKeySyncer.h"

#include "QMCore/Encryption/QMSyncSymmetricCryptor.h"

#include "QMCore/Configuration/QMNetworkHTTPClient.h"
#include "QMCore/Encryption/tests/KeychainTestSupport.h"
#include "QMCore/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "QMCore/Sync/QMSyncError.h"
#include "QMCore/SyncRecords/QMSyncGlobals.h"
#include "QMCore/Timing/QMBlockThrottle.h"
#include "QMCore/WebClient/tests/QMFakeHTTPSServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using crypto_test::MemoryKeyStore;
using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;
using State = QMCryptoKeySyncStatus::State;

namespace key_syncer_test {

const QString kUserID = QStringLiteral("42");
const QString kToken = QStringLiteral("token-abc");
// 31 characters, the length a master key has: the 30 letters and digits of the alphabet in order,
// followed by a second "8".
const UserMasterKey kMasterKey(kUserID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));

// Keeps the latest status of each kind for the final checks and the whole sequence of states for
// the passing ones, such as uploading, which a later idle overwrites. Each access takes the mutex,
// so the syncer may report from another thread while a test reads.
class StatusBoard : public QMCryptoKeySyncStatusBoard {
public:
    void setJuniperStatus(const QString& kind, const QMCryptoKeySyncStatus& status) override
    {
        std::lock_guard lock(m_mutex);
        m_statuses[kind] = status;
        m_history.append(status.state);
    }
    QMCryptoKeySyncStatus juniperStatus(const QString& kind) const override
    {
        std::lock_guard lock(m_mutex);
        // A kind that was never reported yields a default-constructed status, not a failure, so a
        // misspelt kind in a test goes unnoticed here.
        return m_statuses.value(kind);
    }
    QList<State> history() const
    {
        std::lock_guard lock(m_mutex);
        return m_history;
    }

private:
    mutable std::mutex m_mutex;
    QMap<QString, QMCryptoKeySyncStatus> m_statuses;
    QList<State> m_history;
};

// The server's side of the key record: 404 until a record is posted, then
// the stored record; pushes are stored with an "id" and a sync date.
class KeyServer {
public:
    explicit KeyServer(QMFakeHTTPSServer& server)
    {
        // The handler keeps a pointer to this object, so a KeyServer must stay at its address
        // while the server answers requests.
        server.setHandler([this](const QMFakeRequest& request) { return answer(request); });
    }

    // Tests set these three fields directly, without the mutex, so they should do so only while no
    // request is being answered.
    std::optional<QByteArray> record;
    int fetchStatus = 200;
    bool dropFetch = false;

    QMFakeReply answer(const QMFakeRequest& request)
    {
        // One lock covers the whole answer, so a fetch sees the record either before or after a
        // push and never halfway through it.
        std::lock_guard lock(mutex);
        if (request.method == "GET") {
            // The order of the checks sets their priority: a dropped connection hides the status,
            // and a forced status hides the record. A test can therefore force a 500 whether or
            // not a record is stored.
            if (dropFetch)
                return QMFakeReply::dropped();
            if (fetchStatus != 200)
                return QMFakeReply::json(fetchStatus, R"({"error":"unavailable"})");
            if (!record)
                return QMFakeReply::json(404, R"({"error":"not found"})");
            return QMFakeReply::json(200, *record);
        }
        // POST and PUT are handled alike and the path is not looked at, so the tests have to check
        // method and target in the request log. Exceptions are turned off in the parse; a bad body
        // shows up as a discarded value and gets a 400.
        nlohmann::json json = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (json.is_discarded())
            return QMFakeReply::json(400, "{}");
        // An ID sent by the client is kept, so a PUT stays under its own ID. The ID given to a new
        // record contains a slash on purpose: it must appear as "rec%2F1" in the path of the next
        // push.
        if (!json.contains("id"))
            json["id"] = "rec/1";
        json["sync_date"] = "2024-03-05T07:08:09.123+0000";
        record = QByteArray::fromStdString(json.dump());
        return QMFakeReply::json(200, *record);
    }

    std::mutex mutex;
};

// Fixture with a signed-in user, a server with no record and a syncer that is created but not
// started. Member order matters: keyServer takes server by reference, and crypto is built from
// store and keys, so those must be declared first.
class QMCryptoKeySyncerTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        // The user and the server URL must be in the saved store before the syncer is created,
        // since other contexts read only what has been saved.
        user = crypto_test::signIn(store, kUserID);
        QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(store.mainContext());
        globals->setServerURL(QUrl(QStringLiteral("https://sync.example.com")));
        QMTestStore::save(store.mainContext());
        UserMasterKey::setSignedInUserIDProvider([] { return std::optional<QString>(kUserID); });
        // The import date is reached through a static function and outlives a single fixture;
        // without clearing it, a test could see the date of the one before.
        QMCryptoKeySyncer::setLastKeyImportDate(std::nullopt);
        syncer = QMCryptoKeySyncer::create(
            QUrl(QStringLiteral("https://sync.example.com")), store.coordinator(), crypto, status, http, 3600.0);
    }
    void TearDown() override
    {
        // The syncer goes first, while the user ID provider and the base fixture's keychain setup
        // it may still use are in place. The provider is static as well and has to be cleared for
        // the next test.
        syncer.reset();
        UserMasterKey::setSignedInUserIDProvider({});
        SharedKeychainTest::TearDown();
    }

    QMCryptoKeySyncerSession session() const { return { server.baseURL(), kToken }; }
    // The user's stored fingerprints, read afresh.
    std::pair<QString, QString> userFingerprints()
    {
        std::pair<QString, QString> result;
        // The syncer may save from a context of its own, so the values come from a new context and
        // not from the user object held by the fixture. Waiting for the block makes it fine to
        // capture the local result by reference.
        auto reader = store.newPrivateContext();
        reader->performAndWait([&] {
            QMUser* current = QMUser::currentUserInContext(*reader);
            result = { current->userKeyFingerprint(), current->activeContentKeyFingerprint() };
        });
        return result;
    }
    // Dereferences the record and the decoding result unchecked; call it only when the server
    // holds a record that decodes.
    QMCryptoKeyRecord storedRecord() const { return *QMCryptoKeyRecord::fromJSONData(*keyServer.record); }

    QMFakeHTTPSServer server;
    KeyServer keyServer { server };
    QMTestStore store;
    QMUser* user = nullptr;
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> crypto = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    std::shared_ptr<StatusBoard> status = std::make_shared<StatusBoard>();
    std::shared_ptr<QMHTTPClient> http
        = std::make_shared<QMNetworkHTTPClient>(QMFakeHTTPSServer::trustingConfiguration());
    std::shared_ptr<QMCryptoKeySyncer> syncer;
};

TEST_F(QMCryptoKeySyncerTest, a_new_account_gets_its_first_record_by_post)
{
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    syncer->start(session());
    // The first push names the new user key; its reply gives the user the
    // fingerprint that signs content keys, and the transfer the generated
    // key asked for publishes them under the record's ID.
    ASSERT_TRUE(server.waitForRequests(4, 60000));
    syncer->stop();
    syncer->performTransfer(); // waits for the transfer under way

    const QList<QMFakeRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    struct Expected {
        const char* method;
        const char* target;
        bool hasBody;
    };
    // The record has no ID at the first push, so it is posted to the named address; the reply
    // supplies "rec/1", and the second push addresses that ID with its slash escaped.
    const Expected expected[] = {
        { "GET", "/api/v4/sync/named/cryptoKeys", false },
        { "POST", "/api/v4/sync/named/cryptoKeys", true },
        { "GET", "/api/v4/sync/named/cryptoKeys", false },
        { "PUT", "/api/v4/sync/rec%2F1", true },
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        EXPECT_EQ(requests[i].target(), expected[i].target) << i;
        // The token is sent as it is, with no scheme word in front.
        EXPECT_EQ(requests[i].header("authorization"), kToken.toUtf8()) << i;
        EXPECT_EQ(requests[i].header("accept"), QByteArray("vnd.quillmark+json; version=2.0")) << i;
        EXPECT_EQ(!requests[i].body.isEmpty(), expected[i].hasBody) << i;
        // Only the two pushes have a body, and a fetch must not announce a content type.
        EXPECT_EQ(requests[i].hasHeader("content-type"), expected[i].hasBody) << i;
    }
    EXPECT_EQ(requests[1].header("content-type"), QByteArray("application/json; charset=utf-8"));

    const nlohmann::json posted = nlohmann::json::parse(requests[1].body.toStdString());
    EXPECT_EQ(posted["kind"], "contentKeys");
    EXPECT_EQ(posted["client_id"], "cryptoKeys");
    EXPECT_FALSE(posted.contains("id"));
    const nlohmann::json put = nlohmann::json::parse(requests[3].body.toStdString());
    EXPECT_EQ(put["id"], "rec/1");

    const QMCryptoKeyRecord record = storedRecord();
    ASSERT_TRUE(record.content);
    // Exactly one key of each usage proves that the second transfer reused the keys of the first
    // instead of generating new ones.
    const QList<CryptoKeyID> userKeys = keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forUserID(kUserID));
    const QList<CryptoKeyID> contentKeys = keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forContentUserID(kUserID));
    ASSERT_EQ(userKeys.size(), 1);
    ASSERT_EQ(contentKeys.size(), 1);
    EXPECT_EQ(record.content->userKey.fingerprint, userKeys.first().keyFingerprint);
    EXPECT_EQ(record.content->activeContentKeyFingerprint, contentKeys.first().keyFingerprint);
    ASSERT_EQ(record.content->contentKeys.size(), 1);
    EXPECT_EQ(record.content->contentKeys.first().fingerprint, contentKeys.first().keyFingerprint);
    // The user key's private half opens only with the master key.
    EXPECT_EQ(*kMasterKey.cryptor()->decryptData(record.content->userKey.encryptedPrivateKey),
        *keys->existingKeyPairForKeyID(userKeys.first())->privateKeyPEMData());

    // The user key's fingerprint is stored in upper case, the content key's as the key store gives
    // it, so only the first is converted.
    EXPECT_EQ(userFingerprints(),
        std::make_pair(userKeys.first().keyFingerprint.toUpper(), contentKeys.first().keyFingerprint));
    EXPECT_TRUE(QMCryptoKeySyncer::lastKeyImportDate().has_value()) << "the second transfer imported the record";
    EXPECT_TRUE(status->history().contains(State::uploading));
    // The board's kind is "cryptoKey", while the request path and the client ID say "cryptoKeys".
    EXPECT_EQ(status->juniperStatus(QStringLiteral("cryptoKey")).state, State::idle);
}

TEST_F(QMCryptoKeySyncerTest, a_record_equal_to_the_local_keys_is_not_pushed)
{
    // The local keys are put in place first and the record is built from them, so there is nothing
    // to import and nothing to push. The master key wraps the record's user key but is not saved
    // to the keychain in this test.
    const CryptoKeyID userKey = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    const CryptoKeyID contentKey = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    user->setUserKeyFingerprint(userKey.keyFingerprint.toUpper());
    QMTestStore::save(store.mainContext());
    QMCryptoKeyRecord record;
    record.userEditDate = QDateTime::currentDateTimeUtc();
    record.syncID = QStringLiteral("rec/7");
    record.content = QMWebContentKeyVault { *QMSyncCryptoService::juniperUserKey(
                                                *keys->existingKeyPairForKeyID(userKey), kMasterKey),
        contentKey.keyFingerprint, *crypto->signedContentKeys({ contentKey }) };
    keyServer.record = record.toJSONData();

    syncer->start(session());
    // The count is taken right after start without a wait, so the test relies on the first
    // transfer being finished when start returns.
    ASSERT_EQ(server.requests().size(), 1) << "fetch only";
    EXPECT_EQ(status->juniperStatus(QStringLiteral("cryptoKey")).state, State::idle);
    // The import date is set although the key store counts no import: it marks that a record was
    // processed, not that a key was added.
    EXPECT_TRUE(QMCryptoKeySyncer::lastKeyImportDate().has_value());
    // The active content key fingerprint was not set on the user above; it must come from the
    // record.
    EXPECT_EQ(userFingerprints(), std::make_pair(userKey.keyFingerprint.toUpper(), contentKey.keyFingerprint));
    EXPECT_EQ(keys->imports(), 0);
}

TEST_F(QMCryptoKeySyncerTest, a_record_that_differs_is_replaced_under_its_sync_id)
{
    const CryptoKeyID userKey = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    const CryptoKeyID contentKey = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    user->setUserKeyFingerprint(userKey.keyFingerprint);
    QMTestStore::save(store.mainContext());
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    QMCryptoKeyRecord record;
    record.userEditDate = QDateTime::currentDateTimeUtc();
    // Each of the four characters after "rec" and "7" would break the URL if left raw: "/" would
    // split the segment, "?" start a query, "#" a fragment and "%" an escape. They must arrive as
    // %2F, %3F, %23 and %25.
    record.syncID = QStringLiteral("rec/7?#%");
    // The server's record knows no content key yet.
    record.content = QMWebContentKeyVault { *QMSyncCryptoService::juniperUserKey(
                                                *keys->existingKeyPairForKeyID(userKey), kMasterKey),
        QStringLiteral("gone"), {} };
    keyServer.record = record.toJSONData();

    syncer->start(session());
    const QList<QMFakeRequest> requests = server.requests();
    const QMCryptoKeySyncStatus after = status->juniperStatus(QStringLiteral("cryptoKey"));
    ASSERT_EQ(requests.size(), 2) << (after.error ? after.error->description().toStdString() : "");
    EXPECT_EQ(requests[1].method, QByteArray("PUT"));
    EXPECT_EQ(requests[1].target(), QByteArray("/api/v4/sync/rec%2F7%3F%23%25")) << "the ID stays one path segment";
    const QMCryptoKeyRecord pushed = storedRecord();
    // The push must carry the ID it fetched; a new ID would create a second record beside the
    // first.
    EXPECT_EQ(pushed.syncID, record.syncID);
    EXPECT_EQ(pushed.content->activeContentKeyFingerprint, contentKey.keyFingerprint)
        << "the first local content key becomes active";
    ASSERT_EQ(pushed.content->contentKeys.size(), 1);
    EXPECT_EQ(pushed.content->contentKeys.first().fingerprint, contentKey.keyFingerprint);
    EXPECT_EQ(status->juniperStatus(QStringLiteral("cryptoKey")).state, State::idle);
}

TEST_F(QMCryptoKeySyncerTest, an_undecryptable_record_is_never_replaced)
{
    // Another device's record whose user key this device does not hold.
    MemoryKeyStore otherDevice;
    // The key pair is made in a separate key store, so the syncer's own store holds no matching
    // private key and must unwrap the one in the record.
    const CryptoKeyID otherUser = otherDevice.addNew(CryptoKeyUsage::forUserID(kUserID));
    QMCryptoKeyRecord record;
    record.userEditDate = QDateTime::currentDateTimeUtc();
    record.syncID = QStringLiteral("rec/9");
    record.content = QMWebContentKeyVault { *QMSyncCryptoService::juniperUserKey(
                                                *otherDevice.existingKeyPairForKeyID(otherUser), kMasterKey),
        QStringLiteral("x"), {} };
    const QByteArray original = record.toJSONData();

    struct Case {
        const char* name;
        std::optional<UserMasterKey> localMasterKey;
        QMSyncError error;
    };
    // The two cases must stay distinguishable: a wrong master key is a failed decryption, a
    // missing one asks for the key to be entered. Both leave the record alone, since replacing it
    // would lose the other device's keys.
    const Case cases[] = {
        { "another master key here", UserMasterKey(kUserID, QByteArrayLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB")),
            QMSyncError::decryptionFailed },
        { "no master key here", std::nullopt, QMSyncError::masterKeyRequired },
    };
    for (const Case& c : cases) {
        // The first case saves a master key in the keychain; the second can report
        // masterKeyRequired only once that key is gone.
        reset();
        keyServer.record = original;
        if (c.localMasterKey) {
            ASSERT_TRUE(c.localMasterKey->saveToKeychain().ok());
        }
        // The server's log grows over the cases, so only the requests after this point belong to
        // the current one.
        const qsizetype before = server.requests().size();
        syncer->start(session());
        const QList<QMFakeRequest> requests = server.requests().mid(before);
        ASSERT_EQ(requests.size(), 1) << c.name << ": fetch only, nothing replaced";
        EXPECT_EQ(*keyServer.record, original) << c.name;
        const QMCryptoKeySyncStatus current = status->juniperStatus(QStringLiteral("cryptoKey"));
        EXPECT_EQ(current.state, State::error) << c.name;
        ASSERT_TRUE(current.error) << c.name;
        EXPECT_EQ(QMSyncErrorFromError(*current.error), c.error) << c.name;
        // No user key may be generated as a fallback, because a new one would not match the record
        // on the server.
        EXPECT_TRUE(keys->listAvailableKeys().isEmpty()) << c.name;
    }
    EXPECT_FALSE(QMCryptoKeySyncer::lastKeyImportDate().has_value());
}

TEST_F(QMCryptoKeySyncerTest, fetch_outcomes_without_a_push)
{
    struct Case {
        const char* name;
        int fetchStatus;
        std::optional<QByteArray> record;
        State state;
    };
    QMCryptoKeyRecord empty;
    empty.userEditDate = QDateTime::currentDateTimeUtc();
    empty.syncID = QStringLiteral("rec/1");
    // A status of 0 stands for a dropped connection in this table. The first case differs from a
    // 404: the record exists but has no content, which ends idle and without a push.
    const Case cases[] = {
        { "record without content", 200, empty.toJSONData(), State::idle },
        { "server error", 500, std::nullopt, State::error },
        { "unreadable record", 200, QByteArray("<html>oops</html>"), State::error },
        { "dropped connection", 0, std::nullopt, State::error },
    };
    for (const Case& c : cases) {
        // All three server settings are written in every round, so no case inherits a setting from
        // the one before.
        keyServer.dropFetch = c.fetchStatus == 0;
        keyServer.fetchStatus = c.fetchStatus == 0 ? 200 : c.fetchStatus;
        keyServer.record = c.record;
        const qsizetype before = server.requests().size();
        syncer->start(session());
        EXPECT_EQ(server.requests().size() - before, 1) << c.name;
        EXPECT_EQ(status->juniperStatus(QStringLiteral("cryptoKey")).state, c.state) << c.name;
    }
    EXPECT_TRUE(keys->listAvailableKeys().isEmpty());
}

TEST_F(QMCryptoKeySyncerTest, a_stopped_syncer_sends_nothing_and_polls_retry_only_after_errors)
{
    // The syncer has had no start call, so this also covers a stop before any session is given.
    syncer->stop();
    syncer->performTransfer();
    EXPECT_TRUE(server.requests().isEmpty());

    struct Case {
        const char* name;
        std::optional<QMCryptoKeySyncStatus> status;
        bool schedules;
    };
    // "unknown" has to stay first: it leaves the board untouched, and a status set by another case
    // would remain for it.
    const Case cases[] = {
        { "unknown", std::nullopt, false },
        { "idle", QMCryptoKeySyncStatus::idle(QDateTime::currentDateTimeUtc()), false },
        { "error", QMCryptoKeySyncStatus::failed(QMSyncErrorMake(QMSyncError::decryptionFailed)), true },
    };
    for (const Case& c : cases) {
        // With the delay forced, requested work stays pending, where isScheduled can see it,
        // instead of running at once. Cancelling then removes whatever the previous case left.
        syncer->transferThrottle()->setAlwaysDelay(true);
        syncer->transferThrottle()->cancelScheduledWork();
        if (c.status)
            status->setJuniperStatus(QStringLiteral("cryptoKey"), *c.status);
        // The schedule is checked on the next line, so the syncer must handle the notification
        // during the post.
        platform::NotificationCenter::defaultCenter().post(QMCryptoKeySyncer::pollNowNotificationName());
        EXPECT_EQ(syncer->transferThrottle()->isScheduled(), c.schedules) << c.name;
    }
    // The error case leaves a transfer pending; it is dropped before the fixture is torn down.
    syncer->transferThrottle()->cancelScheduledWork();
}

} // namespace key_syncer_test
