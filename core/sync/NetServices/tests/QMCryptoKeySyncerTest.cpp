// The key syncer: first records by POST, missing records, push decisions, replacing differing
// records, and the user's choice.
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"

#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"

#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/foundation/Support/QMISO8601.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"
#include "core/foundation/Scheduling/tests/QMFakeClock.h"
#include "core/sync/WebClient/QMResponseChecks.h"
#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

using crypto_test::MemoryKeyStore;
using testsupport::QMFakeHTTPSServer;
using testsupport::QMFakeReply;
using testsupport::QMFakeRequest;

namespace key_syncer_test {

using Kind = QMNetServicesStatusValue::Kind;

// The token, the master key and the key usages all carry this one ID, so that the keys found for
// the signed-in user are the ones the tests made.
const QString kUserID = QStringLiteral("42");
const QString kToken = QStringLiteral("token-abc");
// Locks the user key's private half in the records built below. It gets into the keychain only
// where a test saves it; a test that does not save it runs on a device without a master key.
const UserMasterKey kMasterKey(kUserID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));

// The server's side of the key record: 404 until a record is posted, then
// the stored record; pushes are stored with an "id" and a sync date.
class KeyServer {
public:
    explicit KeyServer(QMFakeHTTPSServer& server)
    {
        // The handler keeps a pointer to this object, so no request may arrive once it is gone.
        // The fixture's TearDown waits for the running transfer before the members are destroyed.
        server.setHandler([this](const QMFakeRequest& request) { return answer(request); });
    }

    void setRecord(std::optional<QByteArray> value)
    {
        // Requests may be answered on another thread than the test's, so tests read and replace
        // the record through these two methods, under the mutex that answer() holds.
        std::lock_guard lock(mutex);
        record = std::move(value);
    }
    std::optional<QByteArray> storedRecord()
    {
        std::lock_guard lock(mutex);
        return record;
    }

    std::optional<QByteArray> record;
    // Used for GET only; a push is still stored as usual. Tests set it between transfers, as it is
    // not written under the mutex.
    std::optional<QMFakeReply> fetchReply; // instead of the stored record
    // Runs on each GET while the client is still waiting for its reply, which lets a test act in
    // the middle of a fetch.
    std::function<void()> beforeFetchReply;

private:
    QMFakeReply answer(const QMFakeRequest& request)
    {
        // Called before the mutex is taken: std::mutex is not recursive, so a hook that used
        // setRecord() or storedRecord() would otherwise block on itself.
        if (request.method == "GET" && beforeFetchReply)
            beforeFetchReply();
        std::lock_guard lock(mutex);
        if (request.method == "GET") {
            if (fetchReply)
                return *fetchReply;
            if (!record)
                return QMFakeReply::empty(404);
            return QMFakeReply::json(200, *record);
        }
        // With false as the last argument a body that is no JSON gives a discarded value instead
        // of an exception, and is answered with 400.
        nlohmann::json json = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (json.is_discarded())
            return QMFakeReply::json(400, "{}");
        // A first record comes without an ID and gets this one, while a replaced record keeps its
        // own. The slash is useful: the PUT that follows has to write it as %2F to reach the right
        // path.
        if (!json.contains("id"))
            json["id"] = "rec/1";
        json["sync_date"] = "2024-03-05T07:08:09.123+0000";
        // The reply to the push and the next GET carry the same bytes. The added date also means
        // that a push leaves its mark on the stored record, even if the pushed content is the
        // same.
        record = QByteArray::fromStdString(json.dump());
        return QMFakeReply::json(200, *record);
    }

    std::mutex mutex;
};

QMNetServicesStatus::Environment boardEnvironment(std::shared_ptr<QMClock> clock)
{
    // A user is signed in and nothing is paused, so that only the transfers' results and the clock
    // shape the statuses the tests look at.
    QMNetServicesStatus::Environment environment;
    environment.clock = std::move(clock);
    environment.isSignedIn = [] { return true; };
    environment.pausedUntil = [] { return std::optional<QDateTime>(); };
    environment.appResumeDate = [] { return QDateTime(); };
    return environment;
}

std::shared_ptr<QMWebClient> trustingClient(const QMWebSession& session)
{
    // Given to the syncer as the function that makes its client, so each client it makes accepts
    // the fake server's certificate from its first request on.
    auto client = std::make_shared<QMWebClient>(session);
    client->addCertificateAuthorities({ QMFakeHTTPSServer::certificate() });
    return client;
}

class QMCryptoKeySyncerTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        user = crypto_test::signIn(store, kUserID);
        QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(store.mainContext());
        globals->setServerURL(QUrl(QStringLiteral("https://sync.example.com")));
        // The syncer gets the store's coordinator, not this context, so the user and the globals
        // have to be saved before it can find them.
        QMTestStore::save(store.mainContext());
        UserMasterKey::setSignedInUserIDProvider([] { return std::optional<QString>(kUserID); });
        // The import date is static and outlives a syncer. It is cleared here as well as in
        // TearDown, because several tests check that it is still unset at their end.
        QMCryptoKeySyncer::setLastKeyImportDate(std::nullopt);
        // The address is the same as the one saved in the globals above. The requests go
        // elsewhere, to the base URL of the session passed to start(), which is the fake server.
        syncer = QMCryptoKeySyncer::create(QUrl(QStringLiteral("https://sync.example.com")), store.coordinator(),
            crypto, status, 3600.0, &trustingClient);
    }
    void TearDown() override
    {
        // The order matters: the stop comes first, then the wait for a transfer that is still
        // using the store, the keys and the server, and only then is the syncer released and the
        // rest taken down.
        syncer->stop({});
        EXPECT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));
        syncer.reset();
        // Reply decoding elsewhere must not see this test's imports.
        QMCryptoKeySyncer::setLastKeyImportDate(std::nullopt);
        UserMasterKey::setSignedInUserIDProvider({});
        SharedKeychainTest::TearDown();
    }

    QMWebSession session() const { return { server.baseURL(), QMWebAuthToken { kUserID, kToken, {} } }; }
    // One transfer started by start(), waited for.
    void syncOnce()
    {
        // The wait below relies on start() having begun the transfer by the time it returns. Tests
        // call this repeatedly without a stop in between; each call gives a new fetch.
        syncer->start(session(), {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));
    }
    // The board files the status under cryptoKey, in the singular; cryptoKeys is the record's name
    // on the server and its client ID.
    QMNetServicesStatusValue keyStatus() const { return status->juniperStatus(QStringLiteral("cryptoKey")); }
    std::optional<QMSyncError> keyStatusError() const
    {
        const QMNetServicesStatusValue current = keyStatus();
        // Empty in two cases: when the status holds no error, and when its error is not one of the
        // sync errors, such as a web error.
        return current.errorValue() ? QMSyncErrorFromError(*current.errorValue()) : std::nullopt;
    }
    // The user's stored fingerprints, read afresh.
    std::pair<QString, QString> userFingerprints()
    {
        std::pair<QString, QString> result;
        // A new context reads what was saved by the transfer, not the objects the main context
        // already holds. performAndWait() returns after the block has run, so the block may fill
        // the local result by reference.
        auto reader = store.newPrivateContext();
        reader->performAndWait([&] {
            QMUser* current = QMUser::currentUserInContext(*reader);
            result = { current->userKeyFingerprint(), current->activeContentKeyFingerprint() };
        });
        return result;
    }
    QMCryptoKeyRecord storedRecord()
    {
        // Both dereferences need a value: call this only when the server holds a record, and one
        // that decodes.
        return *QMCryptoKeyRecord::decoded(*keyServer.storedRecord(), QMWebRecordCodingInfo());
    }
    QByteArray encoded(const QMCryptoKeyRecord& record) const { return *record.encoded(QMWebRecordCodingInfo()); }
    // A record as this device would publish it, built from its own keys.
    QMCryptoKeyRecord recordOf(
        const CryptoKeyID& userKey, const QList<CryptoKeyID>& contentKeys, const QString& active, const QString& syncID)
    {
        // The private half is locked with kMasterKey, whichever master key the keychain holds. The
        // user key has to be in keys, and the callers save the user's key fingerprint first, as
        // the content keys are signed through the crypto service.
        QMCryptoKeyRecord record(QMWebContentKeyVault { *QMSyncCryptoService::juniperUserKey(
                                                            *keys->existingKeyPairForKeyID(userKey), kMasterKey),
                                     active, *crypto->signedContentKeys(contentKeys) },
            QDateTime::currentDateTimeUtc());
        // With an ID the record looks like one the server has already accepted, so a push that
        // replaces it is a PUT to that ID rather than a POST.
        record.syncID = syncID;
        record.clientID = QStringLiteral("cryptoKeys");
        return record;
    }

    // Members are initialised in the order they are declared, and later ones use earlier ones:
    // keyServer needs server, crypto needs store and keys, and status needs clock. Keep that order
    // when adding members.
    QMFakeHTTPSServer server;
    KeyServer keyServer { server };
    QMTestStore store;
    QMUser* user = nullptr;
    std::shared_ptr<MemoryKeyStore> keys = std::make_shared<MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> crypto = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    // The board's clock, by which the syncer dates its transfers too.
    std::shared_ptr<timing_test::FakeClock> clock = std::make_shared<timing_test::FakeClock>();
    std::shared_ptr<QMNetServicesStatus> status = std::make_shared<QMNetServicesStatus>(boardEnvironment(clock));
    std::shared_ptr<QMCryptoKeySyncer> syncer;
};

TEST_F(QMCryptoKeySyncerTest, a_new_account_gets_its_first_record_by_post)
{
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    // Moves the clock away from its starting point, so that a date taken before the transfer would
    // differ. The clock then stands still, which lets the dates below be compared exactly.
    clock->advance(std::chrono::minutes(3));
    const QDateTime started = clock->now();
    syncer->start(session(), {});
    // The first push names the new user key; its reply gives the user the
    // fingerprint that signs content keys, and the transfer the generated
    // key asked for publishes them under the record's ID.
    ASSERT_TRUE(server.waitForRequests(4, 60000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));

    const QList<QMFakeRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    struct Expected {
        const char* method;
        const char* target;
        bool hasBody;
    };
    // The first transfer finds nothing and posts. The second fetches the record just stored, which
    // does not have the new content key yet, and replaces it under the ID rec/1, written as
    // rec%2F1 in the path.
    const Expected expected[] = {
        { "GET", "/api/v4/sync/named/cryptoKeys", false },
        { "POST", "/api/v4/sync/named/cryptoKeys", true },
        { "GET", "/api/v4/sync/named/cryptoKeys", false },
        { "PUT", "/api/v4/sync/rec%2F1", true },
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].method, expected[i].method) << i;
        EXPECT_EQ(requests[i].target(), expected[i].target) << i;
        EXPECT_EQ(requests[i].header("authorization"), kToken.toUtf8()) << i;
        EXPECT_EQ(!requests[i].body.isEmpty(), expected[i].hasBody) << i;
    }

    const nlohmann::json posted = nlohmann::json::parse(requests[1].body.toStdString());
    EXPECT_EQ(posted["kind"], "contentKeys");
    EXPECT_EQ(posted["client_id"], "cryptoKeys");
    // The fields have to be left out altogether: contains() is also true for a field that is
    // present with the value null.
    for (const char* absent : { "id", "name", "parent_id", "sync_date", "deletion_requested" })
        EXPECT_FALSE(posted.contains(absent)) << absent;
    const std::optional<QDateTime> edited = QMISO8601Parse(
        QString::fromStdString(posted["user_edit_date"].get<std::string>()), QMISO8601MillisecondsOffset);
    ASSERT_TRUE(edited);
    EXPECT_EQ(*edited, started) << "the transfer's start, by the board's clock";
    const nlohmann::json put = nlohmann::json::parse(requests[3].body.toStdString());
    EXPECT_EQ(put["id"], "rec/1");

    const QMCryptoKeyRecord record = storedRecord();
    ASSERT_TRUE(record.content);
    const QList<CryptoKeyID> userKeys = keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forUserID(kUserID));
    const QList<CryptoKeyID> contentKeys = keys->existingKeyIDsForKeyUsage(CryptoKeyUsage::forContentUserID(kUserID));
    // One key of each kind after two transfers: the second used the keys of the first and made no
    // more.
    ASSERT_EQ(userKeys.size(), 1);
    ASSERT_EQ(contentKeys.size(), 1);
    EXPECT_EQ(record.content->userKey.fingerprint, userKeys.first().keyFingerprint);
    EXPECT_EQ(record.content->activeContentKeyFingerprint, contentKeys.first().keyFingerprint);
    ASSERT_EQ(record.content->contentKeys.size(), 1);
    EXPECT_EQ(record.content->contentKeys.first().fingerprint, contentKeys.first().keyFingerprint);
    // The user key's private half opens only with the master key.
    EXPECT_EQ(*kMasterKey.cryptor()->decryptData(record.content->userKey.encryptedPrivateKey),
        *keys->existingKeyPairForKeyID(userKeys.first())->privateKeyPEMData());

    // The two fingerprints are stored differently: the user key's in upper case, the content key's
    // just as the key store gives it. The record itself carries both in the key store's form.
    EXPECT_EQ(userFingerprints(),
        std::make_pair(userKeys.first().keyFingerprint.toUpper(), contentKeys.first().keyFingerprint));
    EXPECT_EQ(QMCryptoKeySyncer::lastKeyImportDate(), std::optional<QDateTime>(started))
        << "the second transfer imported the record";
    EXPECT_EQ(keyStatus().kind(), Kind::idle);
    EXPECT_EQ(keyStatus().date(), std::optional<QDateTime>(started));
}

TEST_F(QMCryptoKeySyncerTest, a_missing_record_is_told_by_the_web_error_404_only)
{
    struct Case {
        const char* name;
        QMFakeReply reply;
        bool posts;
    };
    // Both the HTTP status and the error's code have to be 404. In the third case the status is
    // 404 but the document says 7, so the record does not count as missing; nor does it with a
    // 410.
    const Case cases[] = {
        { "bare 404", QMFakeReply::empty(404), true },
        { "404 error document", QMFakeReply::errorDocument(404, 404, "Not found"), true },
        { "404 carrying another server code", QMFakeReply::errorDocument(404, 7, "Gone"), false },
        { "410", QMFakeReply::empty(410), false },
    };
    // No master key: a push stops before it is built, so each case sends one
    // request and its status tells whether it went for a push.
    for (const Case& c : cases) {
        keyServer.fetchReply = c.reply;
        syncOnce();
        // masterKeyRequired comes from the attempted push, so it proves that the reply was taken
        // for a missing record. The other replies leave a web error, which is no QMSyncError and
        // gives nullopt.
        EXPECT_EQ(keyStatusError(), c.posts ? std::optional(QMSyncError::masterKeyRequired) : std::nullopt) << c.name;
        // Checked apart from the line above, since nullopt there would fit a status without an
        // error just as well.
        EXPECT_EQ(keyStatus().kind(), Kind::error) << c.name;
    }
    EXPECT_EQ(server.requestCount(), 4);
}

TEST_F(QMCryptoKeySyncerTest, the_push_decision_follows_fingerprints_and_key_sets)
{
    const CryptoKeyID userKey = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    const CryptoKeyID contentKey = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    // User, key store and master key are all in place and agree with each other, so that whatever
    // a case changes in the server's record is the only possible reason for a push.
    user->setUserKeyFingerprint(userKey.keyFingerprint.toUpper());
    user->setActiveContentKeyFingerprint(contentKey.keyFingerprint);
    QMTestStore::save(store.mainContext());
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    const QString local = contentKey.keyFingerprint;

    struct Case {
        const char* name;
        // Alters a record that matches this device exactly, before the server gets it.
        std::function<void(QMWebContentKeyVault&)> change;
        bool pushes;
    };
    // The case of letters is ignored for the user key and for the active key, but not in the set
    // of content keys, where an upper-case fingerprint counts as another key and leads to a push.
    const Case cases[] = {
        { "equal", [](QMWebContentKeyVault&) {}, false },
        { "user key in upper case",
            [](QMWebContentKeyVault& v) { v.userKey.fingerprint = v.userKey.fingerprint.toUpper(); }, false },
        { "active key in upper case",
            [](QMWebContentKeyVault& v) { v.activeContentKeyFingerprint = v.activeContentKeyFingerprint.toUpper(); },
            false },
        { "content key fingerprint in upper case",
            [](QMWebContentKeyVault& v) { v.contentKeys[0].fingerprint = v.contentKeys[0].fingerprint.toUpper(); },
            true },
        { "no content key on the server", [](QMWebContentKeyVault& v) { v.contentKeys.clear(); }, true },
        { "another active key", [](QMWebContentKeyVault& v) { v.activeContentKeyFingerprint = QStringLiteral("ff"); },
            true },
    };
    for (const Case& c : cases) {
        QMCryptoKeyRecord record = recordOf(userKey, { contentKey }, local, QStringLiteral("rec/7"));
        c.change(*record.content);
        keyServer.setRecord(encoded(record));
        const qsizetype before = server.requestCount();
        syncOnce();
        // Only the requests of this case: one for the fetch, and a second if the record was
        // replaced.
        const QList<QMFakeRequest> requests = server.requests().mid(before);
        ASSERT_EQ(requests.size(), c.pushes ? 2 : 1) << c.name;
        EXPECT_EQ(keyStatus().kind(), Kind::idle) << c.name;
        if (c.pushes) {
            EXPECT_EQ(requests[1].method, QByteArray("PUT")) << c.name;
            EXPECT_EQ(storedRecord().content->activeContentKeyFingerprint, local) << c.name;
        }
        // The server's active fingerprint is stored as received.
        const QString active = c.pushes ? local : record.content->activeContentKeyFingerprint;
        // After the third case the user's active fingerprint is therefore in upper case. The
        // fourth case brings the local form back, so a case must not count on what an earlier one
        // left here.
        EXPECT_EQ(userFingerprints(), std::make_pair(userKey.keyFingerprint.toUpper(), active)) << c.name;
    }
    EXPECT_TRUE(QMCryptoKeySyncer::lastKeyImportDate().has_value());
    EXPECT_EQ(QMWebRecordCodingInfo::juniperResponseDecoder().cryptoKeySyncDate, QMCryptoKeySyncer::lastKeyImportDate())
        << "reply decoding sees the import";
    // The import date is set although no key was added: the device already held each key in the
    // records, and reading such a record still counts as an import.
    EXPECT_EQ(keys->imports(), 0);
}

TEST_F(QMCryptoKeySyncerTest, a_record_that_differs_is_replaced_under_its_sync_id)
{
    const CryptoKeyID userKey = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    const CryptoKeyID contentKey = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    // No active content key is set for the user, and the record names one that does not exist, so
    // the syncer has to choose one itself.
    user->setUserKeyFingerprint(userKey.keyFingerprint);
    QMTestStore::save(store.mainContext());
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    // The server's record knows no content key yet, and names an active key
    // that is gone.
    keyServer.setRecord(encoded(recordOf(userKey, {}, QStringLiteral("gone"), QStringLiteral("rec/7?#%"))));

    syncOnce();
    const QList<QMFakeRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].method, QByteArray("PUT"));
    // The slash becomes %2F, the question mark %3F, the hash %23 and the percent sign %25. Left as
    // they are, the first three would split the path, begin a query and begin a fragment.
    EXPECT_EQ(requests[1].target(), QByteArray("/api/v4/sync/rec%2F7%3F%23%25")) << "the ID stays one path segment";
    const QMCryptoKeyRecord pushed = storedRecord();
    // The escaping is for the path only; in the record's body the ID is unchanged.
    EXPECT_EQ(pushed.syncID, QStringLiteral("rec/7?#%"));
    EXPECT_EQ(pushed.content->activeContentKeyFingerprint, contentKey.keyFingerprint)
        << "the first local content key becomes active";
    ASSERT_EQ(pushed.content->contentKeys.size(), 1);
    EXPECT_EQ(pushed.content->contentKeys.first().fingerprint, contentKey.keyFingerprint);
    EXPECT_EQ(keyStatus().kind(), Kind::idle);
}

TEST_F(QMCryptoKeySyncerTest, a_record_that_cannot_be_imported_is_never_replaced)
{
    // Another device's record whose user key this device does not hold.
    MemoryKeyStore otherDevice;
    // The key is made in a store of its own, so this device knows it only through the server's
    // record.
    const CryptoKeyID otherUser = otherDevice.addNew(CryptoKeyUsage::forUserID(kUserID));
    QMCryptoKeyRecord record(QMWebContentKeyVault { *QMSyncCryptoService::juniperUserKey(
                                                        *otherDevice.existingKeyPairForKeyID(otherUser), kMasterKey),
                                 QStringLiteral("x"), {} },
        QDateTime::currentDateTimeUtc());
    record.syncID = QStringLiteral("rec/9");
    const QByteArray original = encoded(record);
    // The same, but naming a user key fingerprint its sealed key does not
    // have, with one content key: the signer is never found.
    QMCryptoKeyRecord misnamed = record;
    misnamed.content->userKey.fingerprint = QString(64, QLatin1Char('e'));
    // The key's data are mere fillers. The case expects encryptionKeyNotFound rather than
    // decryptionFailed, so it is the missing signer that gets reported, not the unusable data.
    misnamed.content->contentKeys.append(QMJuniperContentKey {
        QString(64, QLatin1Char('c')), QStringLiteral("PEM"), QByteArray("Q7 sealed"), QByteArray("signature") });

    struct Case {
        const char* name;
        QByteArray record;
        std::optional<UserMasterKey> localMasterKey;
        QMSyncError error;
    };
    // The three stop at different points: the user key cannot be opened with the wrong master key,
    // there is no master key to try, or the user key opens but is not the one named as signer.
    const Case cases[] = {
        { "another master key here", original,
            UserMasterKey(kUserID, QByteArrayLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB")),
            QMSyncError::decryptionFailed },
        { "no master key here", original, std::nullopt, QMSyncError::masterKeyRequired },
        { "signer not held", encoded(misnamed), kMasterKey, QMSyncError::encryptionKeyNotFound },
    };
    for (const Case& c : cases) {
        // Each case needs a fresh keychain. Otherwise the master key saved by the first case would
        // still be there in the second, which has to run without one.
        reset();
        keyServer.setRecord(c.record);
        if (c.localMasterKey) {
            ASSERT_TRUE(c.localMasterKey->saveToKeychain().ok());
        }
        const qsizetype before = server.requestCount();
        syncOnce();
        EXPECT_EQ(server.requestCount() - before, 1) << c.name << ": fetch only, nothing replaced";
        // Compared byte by byte. A push would have changed the record, if only by the sync date
        // the server adds.
        EXPECT_EQ(*keyServer.storedRecord(), c.record) << c.name;
        EXPECT_EQ(keyStatus().kind(), Kind::error) << c.name;
        EXPECT_EQ(keyStatusError(), c.error) << c.name;
    }
    // A failed import leaves the date unset, so reply decoding does not take the record for
    // imported.
    EXPECT_FALSE(QMCryptoKeySyncer::lastKeyImportDate().has_value());
}

// The user's answer to a kept record: the transfer it starts replaces the
// record under its sync ID with this device's keys, once; without the
// master key nothing is replaced.
TEST_F(QMCryptoKeySyncerTest, the_users_answer_replaces_a_kept_record_with_this_devices_keys_once)
{
    const CryptoKeyID userKey = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    const CryptoKeyID contentKey = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    user->setUserKeyFingerprint(userKey.keyFingerprint);
    QMTestStore::save(store.mainContext());
    // Another device's record, its user key locked with a master key this
    // device does not have.
    MemoryKeyStore otherDevice;
    const CryptoKeyID otherUser = otherDevice.addNew(CryptoKeyUsage::forUserID(kUserID));
    QMCryptoKeyRecord record(QMWebContentKeyVault { *QMSyncCryptoService::juniperUserKey(
                                                        *otherDevice.existingKeyPairForKeyID(otherUser), kMasterKey),
                                 QStringLiteral("x"), {} },
        QDateTime::currentDateTimeUtc());
    record.syncID = QStringLiteral("rec/9");
    const QByteArray original = encoded(record);
    // Differs from kMasterKey, which locked the other device's user key. With it this device can
    // lock its own keys for a push but cannot open the record on the server.
    const UserMasterKey localMasterKey(kUserID, QByteArrayLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"));

    // Without the master key the answer replaces nothing.
    keyServer.setRecord(original);
    syncOnce();
    syncer->replaceUnreadableKeyRecordWithLocalKeys();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));
    // One fetch from syncOnce() and one from the transfer that the answer started, which ended
    // where the push needed the master key.
    EXPECT_EQ(server.requestCount(), 2) << "two fetches, no push";
    EXPECT_EQ(*keyServer.storedRecord(), original);
    EXPECT_EQ(keyStatusError(), QMSyncError::masterKeyRequired);

    ASSERT_TRUE(localMasterKey.saveToKeychain().ok());
    syncOnce();
    // The answer given earlier, without a master key, does not carry over: now that a push would
    // be possible, the record is kept again until a new answer comes.
    EXPECT_TRUE(QMCryptoKeySyncer::isKeptUnreadableRecordStatus(keyStatus())) << "kept until the user answers";
    EXPECT_EQ(*keyServer.storedRecord(), original);

    const qsizetype before = server.requestCount();
    // Starts a transfer by itself. That transfer still fetches first, which is how it learns the
    // sync ID to replace, and then pushes: two requests.
    syncer->replaceUnreadableKeyRecordWithLocalKeys();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));
    const QList<QMFakeRequest> requests = server.requests().mid(before);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].method, QByteArray("PUT"));
    EXPECT_EQ(requests[1].target(), QByteArray("/api/v4/sync/rec%2F9"));
    const QMCryptoKeyRecord pushed = storedRecord();
    EXPECT_EQ(pushed.syncID, QStringLiteral("rec/9"));
    // Compared without regard to case, as the user's fingerprint is not written in the same case
    // everywhere.
    EXPECT_EQ(pushed.content->userKey.fingerprint.toLower(), userKey.keyFingerprint.toLower());
    ASSERT_EQ(pushed.content->contentKeys.size(), 1);
    EXPECT_EQ(pushed.content->contentKeys.first().fingerprint, contentKey.keyFingerprint);
    EXPECT_EQ(keyStatus().kind(), Kind::idle);
    // The request is used up by the push that carried it out. If it stayed set, the next
    // unreadable record would be replaced without asking the user.
    EXPECT_FALSE(syncer->replacementRequested());

    // The answer was for that one record: another unreadable one is kept.
    keyServer.setRecord(original);
    const qsizetype later = server.requestCount();
    syncOnce();
    EXPECT_EQ(server.requestCount() - later, 1);
    EXPECT_EQ(*keyServer.storedRecord(), original);
    EXPECT_TRUE(QMCryptoKeySyncer::isKeptUnreadableRecordStatus(keyStatus()));
}

// The server's record holds a content key this device cannot take. A push
// is built from the keys held here and would drop it for every device: the
// record stays, the transfer reports, and the keys that did import stay.
TEST_F(QMCryptoKeySyncerTest, a_record_holding_a_key_that_does_not_import_here_is_kept)
{
    const CryptoKeyID userKey = keys->addNew(CryptoKeyUsage::forUserID(kUserID));
    const CryptoKeyID held = keys->addNew(CryptoKeyUsage::forContentUserID(kUserID));
    // A key this device does hold, but for a shared journal. It lets the second case below show
    // that being able to check and open a content key is not enough; it has to belong to the user
    // key.
    const CryptoKeyID journalKey = keys->addNew(CryptoKeyUsage::forJournalID(QStringLiteral("SHARED")));
    user->setUserKeyFingerprint(userKey.keyFingerprint.toUpper());
    user->setActiveContentKeyFingerprint(held.keyFingerprint);
    QMTestStore::save(store.mainContext());
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    const std::shared_ptr<CryptoKeyPair> userPair = keys->existingKeyPairForKeyID(userKey);
    const std::shared_ptr<CryptoKeyPair> journalPair = keys->existingKeyPairForKeyID(journalKey);

    // Another device of the account, holding the user key.
    MemoryKeyStore otherDevice;
    // Both devices share the user key, so content keys published by the other one are properly
    // signed for this account unless a case spoils them.
    otherDevice.add(CryptoKeyUsage::forUserID(kUserID), userPair);
    // The deleter does nothing because otherDevice is a local variable and must not be deleted
    // through the pointer. The publisher is declared after it and so is destroyed first.
    QMSyncCryptoService publisher(store.coordinator(), std::shared_ptr<MemoryKeyStore>(&otherDevice, [](auto*) {}));
    const auto publish = [&](const CryptoKeyID& keyID) { return **publisher.signedContentKey(keyID, *userPair); };
    const auto signWith = [](const CryptoKeyPair& signer, QMJuniperContentKey& key) {
        // Signs the key as it stands at the moment of the call, so a case that changes the sealed
        // private key does that first and signs afterwards.
        key.signature = RSACryptor::initWithKey(signer.key())->signData(*key.signedMessage());
    };

    // Each case breaks one thing: the signer is a stranger, the signer and the seal belong to the
    // journal key, or the signature is right but the private key is not sealed at all.
    const struct {
        const char* name;
        std::function<void(QMJuniperContentKey&, const CryptoKeyPair&)> spoil;
    } cases[] = {
        { "signed by another key",
            [&](QMJuniperContentKey& key, const CryptoKeyPair&) { signWith(*crypto_test::newPair(), key); } },
        { "signed and sealed by a shared journal's key",
            [&](QMJuniperContentKey& key, const CryptoKeyPair& pair) {
                key.encryptedPrivateKey = *QMSyncCryptoService::encrypt(*pair.privateKeyPEMData(), *journalPair, false);
                signWith(*journalPair, key);
            } },
        { "its private key in the clear",
            [&](QMJuniperContentKey& key, const CryptoKeyPair& pair) {
                key.encryptedPrivateKey = *pair.privateKeyPEMData();
                signWith(*userPair, key);
            } },
    };
    for (const auto& c : cases) {
        // New keys for each case, since a good key imported by an earlier case stays on this
        // device and would make the check for it below pass by itself.
        const CryptoKeyID fresh = otherDevice.addNew(CryptoKeyUsage::forContentUserID(kUserID));
        const CryptoKeyID refused = otherDevice.addNew(CryptoKeyUsage::forContentUserID(kUserID));
        QMJuniperContentKey refusedKey = publish(refused);
        c.spoil(refusedKey, *otherDevice.existingKeyPairForKeyID(refused));
        QMCryptoKeyRecord record = recordOf(userKey, { held }, held.keyFingerprint, QStringLiteral("rec/5"));
        // The good key is put before the refused one. It is imported even though the transfer as a
        // whole then ends with an error.
        record.content->contentKeys.append(publish(fresh));
        record.content->contentKeys.append(refusedKey);
        const QByteArray original = encoded(record);
        keyServer.setRecord(original);

        const qsizetype before = server.requestCount();
        syncOnce();
        // From the second case on this device also holds good keys from earlier cases that the
        // record lacks. That difference alone would call for a push, but the refused key takes
        // precedence and prevents it.
        EXPECT_EQ(server.requestCount() - before, 1) << c.name << ": fetch only, nothing replaced";
        EXPECT_EQ(*keyServer.storedRecord(), original) << c.name;
        EXPECT_EQ(keyStatus().kind(), Kind::error) << c.name;
        // The three refusals share one error, whether the signature or the sealing was at fault.
        EXPECT_EQ(keyStatusError(), QMSyncError::decryptionFailed) << c.name;
        EXPECT_TRUE(keys->existingKeyPairWithFingerprint(fresh.keyFingerprint)) << c.name << ": the good key is kept";
        EXPECT_FALSE(keys->existingKeyPairWithFingerprint(refused.keyFingerprint)) << c.name;
    }
}

TEST_F(QMCryptoKeySyncerTest, fetch_outcomes_without_a_push)
{
    // A record with a kind, a date and an ID but no vault in it: valid to decode, with nothing to
    // import.
    QMCryptoKeyRecord empty;
    empty.userEditDate = QDateTime::currentDateTimeUtc();
    empty.kind = QMWebContentKeyVault::kind();
    empty.syncID = QStringLiteral("rec/1");
    struct Case {
        const char* name;
        QMFakeReply reply;
        Kind state;
    };
    // Only the empty record ends in idle; the other replies are errors. None of them means that
    // the record is missing, so unlike a 404 none leads to a push.
    const Case cases[] = {
        { "record without content", QMFakeReply::json(200, encoded(empty)), Kind::idle },
        { "server error", QMFakeReply::errorDocument(500, 500, "unavailable"), Kind::error },
        { "HTML error page", QMFakeReply::html(500, "<html>oops</html>"), Kind::error },
        { "unreadable record", QMFakeReply::json(200, "[1]"), Kind::error },
        { "dropped connection", QMFakeReply::dropped(), Kind::error },
    };
    for (const Case& c : cases) {
        keyServer.fetchReply = c.reply;
        const qsizetype before = server.requestCount();
        syncOnce();
        EXPECT_EQ(server.requestCount() - before, 1) << c.name;
        EXPECT_EQ(keyStatus().kind(), c.state) << c.name;
    }
    // No key was generated either. Keys are made for a first record, and a server that merely
    // failed to answer must not set that off.
    EXPECT_TRUE(keys->listAvailableKeys().isEmpty());
    EXPECT_FALSE(QMCryptoKeySyncer::lastKeyImportDate().has_value());
}

TEST_F(QMCryptoKeySyncerTest, a_syncer_stopped_while_fetching_does_not_push)
{
    // With the master key saved and a 404 as the reply, this transfer would go on to post. The
    // stop is thus the only thing that can hold it back.
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    // Stops the syncer while its GET is still open, so the reply arrives after the client is gone.
    keyServer.beforeFetchReply = [this] { syncer->stop({}); };
    syncer->start(session(), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));
    EXPECT_EQ(server.requestCount(), 1);
    // The interrupted transfer reports notSignedIn, not masterKeyRequired, so it ended before it
    // began to build a push.
    EXPECT_EQ(keyStatusError(), QMSyncError::notSignedIn);

    // Without a client a transfer ends at once.
    keyServer.beforeFetchReply = {};
    syncer->performTransfer();
    // Read without waiting: the call has to return with the transfer already over.
    EXPECT_FALSE(syncer->isTransferring());
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(QMCryptoKeySyncerTest, a_stop_completes_only_once_the_running_transfer_has_let_go)
{
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    // Both values are atomic because the stop's completion may run on another thread than the
    // test's.
    std::atomic<int> stopsCompleted = 0;
    std::atomic<bool> completedDuringTransfer = false;
    // The hook refers to local variables of this test, so it is cleared further down, before they
    // go out of scope.
    keyServer.beforeFetchReply = [&] {
        syncer->stop([&] {
            // Looked at inside the completion itself. Afterwards the transfer would be over in any
            // case, and a completion that came too early would go unnoticed.
            if (syncer->isTransferring())
                completedDuringTransfer = true;
            ++stopsCompleted;
        });
    };
    syncer->start(session(), {});
    // Waits for the completion, not for the end of the transfer, since the completion is the later
    // of the two.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stopsCompleted.load() > 0; }));
    EXPECT_FALSE(completedDuringTransfer.load()) << "the store may be closed as soon as the stop completes";
    EXPECT_FALSE(syncer->isTransferring());
    EXPECT_EQ(stopsCompleted.load(), 1);

    // Without a transfer the stop completes at once.
    keyServer.beforeFetchReply = {};
    // A plain bool is enough here: with no transfer running, the completion is called before
    // stop() returns.
    bool completed = false;
    syncer->stop([&] { completed = true; });
    EXPECT_TRUE(completed);
}

TEST_F(QMCryptoKeySyncerTest, polls_retry_only_after_errors)
{
    struct Case {
        const char* name;
        std::optional<QMNetServicesStatusValue> status;
        bool schedules;
    };
    // The unknown case has to stay first. It sets no status, and once a later case has put one on
    // the board, that status remains.
    const Case cases[] = {
        { "unknown", std::nullopt, false },
        { "idle", QMNetServicesStatusValue::idle(QDateTime::currentDateTimeUtc()), false },
        { "error", QMNetServicesStatusValue::error(QMSyncErrorMake(QMSyncError::decryptionFailed)), true },
    };
    for (const Case& c : cases) {
        // With the delay forced, scheduled work stays pending instead of running, so isScheduled()
        // can be read below. Cancelling first removes what an earlier case left.
        syncer->transferThrottle()->setAlwaysDelay(true);
        syncer->transferThrottle()->cancelScheduledWork();
        if (c.status)
            status->setJuniperStatus(*c.status, QStringLiteral("cryptoKey"));
        platform::NotificationCenter::defaultCenter().post(QMCryptoKeySyncer::pollNowNotificationName());
        // Checked directly after the post, so the syncer has to react to the notification before
        // post() returns. The syncer was never started here; a poll looks only at the status on
        // the board.
        EXPECT_EQ(syncer->transferThrottle()->isScheduled(), c.schedules) << c.name;
    }
    syncer->transferThrottle()->cancelScheduledWork();
}

TEST(QMSyncErrorTest, codes_map_to_cases_and_error_values_with_their_texts)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        { 5, "No user is currently signed in." },
        { 11, "Encryption is enabled for this account, but the encryption key could not be found." },
        { 12, "A master encryption key is required" },
        { 14, "Content could not be decrypted." },
        { 20, "Unable to encrypt content because there is not active content encryption key for this account" },
        { 27, "Sync has been paused." },
    };
    for (const Case& c : cases) {
        const std::optional<QMSyncError> error = QMSyncErrorFromRawValue(c.code);
        ASSERT_TRUE(error.has_value()) << c.code;
        const QMError value = QMSyncErrorMake(*error);
        EXPECT_EQ(value.domain(), QMSyncErrorDomain);
        EXPECT_EQ(value.code(), c.code);
        EXPECT_EQ(value.localizedDescription(), QString::fromUtf8(c.text));
        // Completes the round trip: code 14, for instance, becomes decryptionFailed, then an error
        // value, and then decryptionFailed again.
        EXPECT_EQ(QMSyncErrorFromError(value), error);
    }
    // 28 follows directly on the highest code in the table, and -1 lies below them all; neither is
    // turned into some default case.
    EXPECT_FALSE(QMSyncErrorFromRawValue(28).has_value());
    EXPECT_FALSE(QMSyncErrorFromRawValue(-1).has_value());
    // The code 5 is valid in itself, as the first case shows, but the domain has to match too.
    // Otherwise a foreign error could pass for a sync error that happens to have the same number.
    EXPECT_FALSE(QMSyncErrorFromError(QMError::fromRecord(QStringLiteral("Other"), 5)).has_value());
}

} // namespace key_syncer_test
