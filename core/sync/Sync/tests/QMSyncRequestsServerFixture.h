#pragma once
// A signed-in device whose engine runs its real collaborators against the
// fake sync server, for tests of the stored sync requests: a request saved
// by a context of the test (as a user action saves it) reaches the engine's
// processor, whose handlers call the server and update the store.

#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/tests/QMSyncEngineDevice.h"
#include "platform/testsupport/WaitUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace sync_requests_server_test {

using engine_device_test::Device;
using testsupport::QMFakeSyncServer;

inline QJsonObject jsonObject(const std::optional<QByteArray>& bytes)
{
    return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
}

// One user waiting to join: who they are, the key they sent, the key the
// approving request carries and the key their HMAC was made with.
struct Requester {
    QString userID;
    QByteArray publicKeyPEM;
    QByteArray requestedKeyPEM;
    QByteArray hmacKey;
};

// The journal's pending approvals as the server lists them: each bound to
// the invitation key `invitationKey`, sealed for and signed by `owner`.
inline QByteArray pendingApprovals(const QList<Requester>& requesters, const QString& journalID,
    const QByteArray& invitationKey, const CryptoKeyPair& owner)
{
    const std::optional<RSACryptor> ownerCryptor = RSACryptor::initWithKey(owner.key());
    const std::optional<QByteArray> sealed = ownerCryptor->encryptData(invitationKey);
    QJsonArray list;
    for (const Requester& requester : requesters) {
        list.append(QJsonObject {
            { "journal_id", journalID },
            { "encrypted_invitation_key", QString::fromLatin1(sealed->toBase64()) },
            { "encrypted_invitation_key_signature_by_owner",
                QString::fromLatin1(ownerCryptor->signData(*sealed).toBase64()) },
            { "user_requesting_shared_journal_access",
                QJsonObject { { "id", requester.userID }, { "public_key", QString::fromUtf8(requester.publicKeyPEM) },
                    { "public_key_hmac",
                        QString::fromLatin1(hmac(requester.publicKeyPEM, requester.hmacKey).toBase64()) } } },
        });
    }
    return QJsonDocument(QJsonObject { { "pending_approvals", list } }).toJson(QJsonDocument::Compact);
}

// Public: the case tables reach the helpers through the fixture.
class QMSyncRequestsServerFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
        device = std::make_unique<Device>(session, userKey);
        ASSERT_TRUE(device->engine->start().ok());
    }
    void TearDown() override { device.reset(); }

    QMManagedObjectContext& main() { return device->store.mainContext(); }

    // Stored requests, read on a context of the store's own.
    int storedRequests()
    {
        int count = 0;
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait(
            [&] { count = int(QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, *reader).size()); });
        return count;
    }
    // Asks the engine to work its queue until `remaining` requests are left
    // and none is under way; false when that never happened (a hang guard,
    // not a timing check).
    bool processUntil(int remaining)
    {
        bool stuck = false;
        const bool reached = testsupport::waitUntil([&] {
            std::atomic<bool> done = false;
            device->engine->processPendingSyncRequestsNow([&done] { done = true; });
            stuck = !Device::waitUntil([&done] { return done.load(); });
            return stuck || (storedRequests() == remaining && runningRequests() == 0);
        });
        return reached && !stuck;
    }
    int runningRequests()
    {
        int count = 0;
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait([&] { count = int(QMSyncRequest::fetchRequests(std::nullopt, true, *reader).size()); });
        return count;
    }
    bool served(const QByteArray& method, const QByteArray& path)
    {
        for (const testsupport::QMFakeRequest& request : server.requests()) {
            if (request.method == method && request.path == path)
                return true;
        }
        return false;
    }
    // An encrypted journal of the signed-in user, synced: the server holds
    // it with its vault, the device its key. Its server ID.
    QString syncedEncryptedJournal(const QString& name)
    {
        QMJournal* local = QMJournal::insertInManagedObjectContext(&main());
        local->setName(name);
        local->setHiddenValue(false);
        local->setWantsEncryptionValue(true);
        QMTestStore::save(main());
        const QStringList before = server.journalIDs();
        device->syncUntilQuiet();
        EXPECT_TRUE(Device::waitUntil([this] { return !device->engineHasUnsavedChanges(); }));
        main().refreshAllObjects();
        for (const QString& journalID : server.journalIDs()) {
            if (!before.contains(journalID))
                return journalID;
        }
        ADD_FAILURE() << "the journal did not reach the server";
        return QString();
    }
    QMEntryComment* comment(const QString& journalID, const QString& entryID, const QString& uuid)
    {
        QMEntryComment* made = QMEntryComment::insertInManagedObjectContext(&main());
        made->setJournalID(journalID);
        made->setEntryID(entryID);
        made->setUuid(uuid);
        return made;
    }
    QMPendingParticipant* pendingParticipant(const QString& userID, const QString& journalID)
    {
        QMPendingParticipant* made = QMPendingParticipant::insertInManagedObjectContext(&main());
        made->setUserID(userID);
        made->setJournalID(journalID);
        made->setIsProcessingValue(true);
        return made;
    }
    // Whether the store still holds the comment, read afresh.
    bool storedComment(const QString& journalID, const QString& uuid)
    {
        bool found = false;
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait([&] { found = QMEntryComment::fetchComment(journalID, uuid, *reader) != nullptr; });
        return found;
    }
    // The requester's stored isProcessing; none when it is gone.
    std::optional<bool> storedProcessing(const QString& userID, const QString& journalID)
    {
        std::optional<bool> processing;
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait([&] {
            if (QMPendingParticipant* found = QMPendingParticipant::pendingParticipant(userID, journalID, *reader))
                processing = found->isProcessingValue();
        });
        return processing;
    }

    QMFakeSyncServer server;
    const QMWebSession session { server.baseURL(),
        QMWebAuthToken {
            engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
    const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();
    std::unique_ptr<Device> device;
};

} // namespace sync_requests_server_test
