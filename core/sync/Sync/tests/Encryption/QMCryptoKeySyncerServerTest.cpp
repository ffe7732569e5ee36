// The key syncer against the fake sync server, with the web client it makes
// for itself: the session's trust in the server is all it is given, as in
// the running application. One device publishes the account's keys; the
// next device of the account takes them, but only keys whose signature
// checks, and leaves a record holding any other key as it is.

#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/model/SyncRecords/RecordSync/QMWebRecordCrypting.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

using testsupport::QMFakeSyncServer;

namespace key_syncer_server_test {

const QString kUserID = QString::fromLatin1(QMFakeSyncServer::defaultUserID);
const UserMasterKey kMasterKey(kUserID, QByteArrayLiteral("ABCDEFGHJKLMNPQRTUVWXYZ23467898"));

QMNetServicesStatus::Environment boardEnvironment()
{
    QMNetServicesStatus::Environment environment;
    environment.isSignedIn = [] { return true; };
    environment.pausedUntil = [] { return std::optional<QDateTime>(); };
    environment.appResumeDate = [] { return QDateTime(); };
    return environment;
}

// One device of the account: its store, key store and key syncer.
struct Device {
    explicit Device(const QUrl& server)
    {
        crypto_test::signIn(store, kUserID);
        QMSyncGlobals::globalsInContext(store.mainContext())->setServerURL(server);
        QMTestStore::save(store.mainContext());
        syncer = QMCryptoKeySyncer::create(server, store.coordinator(), crypto, status);
    }
    ~Device()
    {
        syncer->stop({});
        EXPECT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));
    }
    void syncOnce(const QMWebSession& session)
    {
        syncer->start(session, {});
        ASSERT_TRUE(testsupport::waitUntil([&] { return !syncer->isTransferring(); }));
    }
    QStringList fingerprints(const CryptoKeyUsage& usage)
    {
        QStringList found;
        for (const CryptoKeyID& key : keys->existingKeyIDsForKeyUsage(usage))
            found.append(key.keyFingerprint);
        return found;
    }

    QMTestStore store;
    std::shared_ptr<crypto_test::MemoryKeyStore> keys = std::make_shared<crypto_test::MemoryKeyStore>();
    std::shared_ptr<QMSyncCryptoService> crypto = std::make_shared<QMSyncCryptoService>(store.coordinator(), keys);
    std::shared_ptr<QMNetServicesStatus> status = std::make_shared<QMNetServicesStatus>(boardEnvironment());
    std::shared_ptr<QMCryptoKeySyncer> syncer;
};

class QMCryptoKeySyncerServerTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        SharedKeychainTest::SetUp();
        UserMasterKey::setSignedInUserIDProvider([] { return std::optional<QString>(kUserID); });
        QMCryptoKeySyncer::setLastKeyImportDate(std::nullopt);
        session = { server.baseURL(),
            QMWebAuthToken { kUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
        // The session's trust, as the application sets it up.
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    }
    void TearDown() override
    {
        QMCryptoKeySyncer::setLastKeyImportDate(std::nullopt);
        UserMasterKey::setSignedInUserIDProvider({});
        SharedKeychainTest::TearDown();
    }
    int keyRecordFetches() const
    {
        int count = 0;
        for (const testsupport::QMFakeRequest& request : server.requests())
            count += request.method == "GET" && request.path == "/api/v4/sync/named/cryptoKeys" ? 1 : 0;
        return count;
    }

    QMFakeSyncServer server;
    QMWebSession session;
};

} // namespace key_syncer_server_test

using namespace key_syncer_server_test;

TEST_F(QMCryptoKeySyncerServerTest, the_start_fetches_the_key_record_from_the_server_the_session_trusts)
{
    Device device(server.baseURL());
    device.syncOnce(session);
    EXPECT_EQ(keyRecordFetches(), 1);
    // The server answered that there is no record; without a master key none
    // can be made, and that, not a refused connection, is what is reported.
    const QMNetServicesStatusValue status = device.status->juniperStatus(QMCryptoKeySyncer::cryptoKeyStatusKind());
    ASSERT_TRUE(status.errorValue());
    EXPECT_EQ(QMSyncErrorFromError(*status.errorValue()), QMSyncError::masterKeyRequired);
}

TEST_F(QMCryptoKeySyncerServerTest, keys_published_by_one_device_reach_the_next_only_when_their_signatures_check)
{
    ASSERT_TRUE(kMasterKey.saveToKeychain().ok());
    QStringList userKeys;
    QStringList contentKeys;
    {
        Device first(server.baseURL());
        first.syncOnce(session);
        userKeys = first.fingerprints(CryptoKeyUsage::forUserID(kUserID));
        contentKeys = first.fingerprints(CryptoKeyUsage::forContentUserID(kUserID));
    }
    ASSERT_EQ(userKeys.size(), 1) << "the first device made the user key";
    ASSERT_EQ(contentKeys.size(), 1) << "and a content key";
    const std::optional<QByteArray> published = server.namedRecord(QMCryptoKeySyncer::recordName());
    ASSERT_TRUE(published) << "the first device published its keys";

    {
        Device second(server.baseURL());
        second.syncOnce(session);
        EXPECT_EQ(second.fingerprints(CryptoKeyUsage::forUserID(kUserID)), userKeys);
        EXPECT_EQ(second.fingerprints(CryptoKeyUsage::forContentUserID(kUserID)), contentKeys);
        EXPECT_TRUE(QMCryptoKeySyncer::lastKeyImportDate().has_value());
    }

    // The record's content key now carries a signature that does not verify.
    QMResult<QMCryptoKeyRecord> record = QMCryptoKeyRecord::decoded(*published, QMWebRecordCodingInfo());
    ASSERT_TRUE(record.ok());
    ASSERT_TRUE(record->content && record->content->contentKeys.size() == 1);
    QByteArray& signature = record->content->contentKeys.first().signature;
    ASSERT_FALSE(signature.isEmpty());
    signature[signature.size() / 2] = char(signature[signature.size() / 2] ^ 0x01);
    std::atomic<bool> replaced = false;
    QMWebClient::clientForWebSession(session)->updateRecord<QMCryptoKeyRecord>(
        *record, [&](QMResult<QMCryptoKeyRecord> answer) {
            EXPECT_TRUE(answer.ok());
            replaced = true;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return replaced.load(); }));
    const std::optional<QByteArray> tampered = server.namedRecord(QMCryptoKeySyncer::recordName());

    QMCryptoKeySyncer::setLastKeyImportDate(std::nullopt);
    Device third(server.baseURL());
    third.syncOnce(session);
    EXPECT_EQ(third.fingerprints(CryptoKeyUsage::forUserID(kUserID)), userKeys)
        << "the user key opens with the master key";
    EXPECT_FALSE(third.fingerprints(CryptoKeyUsage::forContentUserID(kUserID)).contains(contentKeys.first()))
        << "a content key whose signature fails is not taken";
    // Nor is the record rewritten without it: the other devices still hold
    // that key, and the user decides what becomes of the record.
    EXPECT_EQ(server.namedRecord(QMCryptoKeySyncer::recordName()), tampered);
    EXPECT_TRUE(third.fingerprints(CryptoKeyUsage::forContentUserID(kUserID)).isEmpty()) << "no key made to replace it";
    const QMNetServicesStatusValue status = third.status->juniperStatus(QMCryptoKeySyncer::cryptoKeyStatusKind());
    ASSERT_TRUE(status.errorValue());
    EXPECT_EQ(QMSyncErrorFromError(*status.errorValue()), QMSyncError::decryptionFailed);
}
