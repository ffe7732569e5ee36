// Stored sync requests carried out by a running engine against the fake
// sync server: a request saved by another context of the store reaches its
// endpoint, makes its local update and leaves the queue; a refused call
// keeps it stored for a later attempt.

#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Sync/tests/QMSyncRequestsServerFixture.h"

#include <functional>

namespace request_handlers_server_test {

using namespace sync_requests_server_test;

using QMSyncRequestHandlersServerTest = QMSyncRequestsServerFixture;

// One row of the table below. `queue` inserts the request, and any rows it needs, without saving;
// the loop saves, waits for an empty queue and only then runs `check`.
struct RequestCase {
    const char* name;
    std::function<void(QMSyncRequestHandlersServerTest&)> queue;
    QByteArray method;
    QByteArray path;
    // What the server and the store show afterwards.
    std::function<void(QMSyncRequestHandlersServerTest&)> check;
};

// The cases run in turn on one server and one store, so each uses identifiers of its own or leaves
// nothing that the next would trip over.
TEST_F(QMSyncRequestHandlersServerTest, each_request_reaches_its_endpoint_makes_its_local_change_and_leaves_the_queue)
{
    const RequestCase cases[] = {
        { "notifications read",
            [](auto& t) {
                QMSyncRequest::insertRequest(
                    NotificationMarkAsReadRequest { { "n1", "n2" }, QStringLiteral("n1n2") }, t.main());
            },
            "PUT", "/api/users/notifications/read",
            [](auto& t) {
                EXPECT_EQ(
                    jsonObject(t.server.commentsAsReceived()).value("read").toArray(), (QJsonArray { "n1", "n2" }));
            } },
        { "entry reaction set",
            [](auto& t) {
                QMSyncRequest::insertRequest(
                    EntryReactionUploadRequest { "E1", "J1", QStringLiteral("love") }, t.main());
            },
            "PUT", "/api/shares/J1/entries/E1/reaction",
            [](auto& t) {
                EXPECT_EQ(jsonObject(t.server.commentsAsReceived()).value("reactions").toObject().value("J1/E1"),
                    QJsonValue("love"));
            } },
        { "entry reaction removed",
            [](auto& t) {
                // Without a reaction the same kind of request becomes a DELETE instead of a PUT.
                // It uses E2, so the reaction just set on E1 plays no part, and the call seen by
                // the server is the whole proof.
                QMSyncRequest::insertRequest(EntryReactionUploadRequest { "E2", "J1", {} }, t.main());
            },
            "DELETE", "/api/shares/J1/entries/E2/reaction", [](auto&) {} },
        { "comment deleted",
            [](auto& t) {
                // The comment is put on both sides: the server needs one to delete, and the store
                // needs one whose removal can be seen.
                t.server.addComment("J1", "E1", "C7");
                t.comment("J1", "E1", "C7");
                QMSyncRequest::insertRequest(EntryCommentDeleteRequest { "C7", "E1", "J1" }, t.main());
            },
            "DELETE", "/api/journals/J1/entries/E1/comments/C7",
            [](auto& t) {
                EXPECT_FALSE(jsonObject(t.server.commentsAsReceived())
                                 .value("comments")
                                 .toObject()
                                 .value("J1/E1")
                                 .toObject()
                                 .contains("C7"));
                EXPECT_FALSE(t.storedComment("J1", "C7")) << "the local comment goes after the server's";
            } },
        { "participant declined",
            [](auto& t) {
                // The requester's local row is there before the request is queued, so its removal
                // afterwards is the request's doing.
                t.pendingParticipant("U5", "J9");
                QMSyncRequest::insertRequest(PendingParticipantDeletionRequest { "U5", "J9" }, t.main());
            },
            "DELETE", "/api/shares/decline-access",
            [](auto& t) {
                // The server notes a decline as journal then user, the reverse of the request's
                // own field order: U5 and J9 become "J9/U5".
                EXPECT_EQ(
                    jsonObject(t.server.sharesAsReceived()).value("declined").toArray(), (QJsonArray { "J9/U5" }));
                // No value means that the row no longer exists. A value of false would mean that
                // it is still there and not being processed.
                EXPECT_EQ(t.storedProcessing("U5", "J9"), std::nullopt) << "the requester is gone";
            } },
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the earlier cases' calls, so served() below can only find a call made for this
        // case.
        server.clearRequests();
        c.queue(*this);
        // The save hands the request over: the engine works in another context and cannot see a
        // row that is merely inserted here.
        QMTestStore::save(main());
        // The wait counts all stored requests, so one left behind would also spoil the next case;
        // the test ends at once instead.
        ASSERT_TRUE(processUntil(0)) << storedRequests() << " requests left";
        EXPECT_TRUE(served(c.method, c.path));
        c.check(*this);
    }
}

// Each endpoint refuses one call, and both requests must then still be stored with their claim
// released, one retry counted and a reason noted.
TEST_F(QMSyncRequestHandlersServerTest, a_refused_call_keeps_the_request_and_shows_the_requester_again)
{
    server.failNextRequests("/api/users/notifications/read", 1);
    server.failNextRequests("/api/shares/decline-access", 1);
    QMSyncRequest::insertRequest(NotificationMarkAsReadRequest { { "n1" }, QStringLiteral("n1") }, main());
    pendingParticipant("U5", "J9");
    QMSyncRequest::insertRequest(PendingParticipantDeletionRequest { "U5", "J9" }, main());
    QMTestStore::save(main());

    // Two requests are left both before and after their refusal, and the
    // queue's processor may not yet run when first asked: the queue is
    // worked until each was tried once.
    const auto triedOnce = [&] {
        // A row counts once it has a retry, so 2 means that both requests were attempted and both
        // are still stored. A request that succeeded would have left the queue and kept the count
        // below 2.
        int tried = 0;
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait([&] {
            for (QMSyncRequest* request : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, *reader))
                tried += request->numberOfRetriesValue() > 0 ? 1 : 0;
        });
        return tried == 2;
    };
    // The two untried rows already satisfy processUntil(2), so its result proves nothing alone;
    // triedOnce() is asked before it, to stop as soon as possible, and again after it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return triedOnce() || (processUntil(2) && triedOnce()); }))
        << storedRequests() << " requests left, not each tried once";
    std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
    reader->performAndWait([&] {
        for (QMSyncRequest* request : QMSyncRequest::fetchRequests(std::nullopt, std::nullopt, *reader)) {
            EXPECT_FALSE(request->runningValue());
            // Exactly one: a refused request must not be tried again within the same run.
            EXPECT_EQ(request->numberOfRetriesValue(), 1);
            EXPECT_FALSE(request->failureReason().isEmpty());
        }
    });
    // Here false differs from no value: the requester's row still exists, and its processing mark
    // has been taken back.
    EXPECT_EQ(storedProcessing("U5", "J9"), false) << "a failed decline lists the requester again";
    EXPECT_TRUE(jsonObject(server.sharesAsReceived()).value("declined").toArray().isEmpty());
}

// Three requesters ask for one journal. The approvals differ in a single point each, so every
// refusal has one cause.
TEST_F(QMSyncRequestHandlersServerTest, only_a_requester_whose_key_the_invitation_binds_is_granted_the_vault_key)
{
    // The owner's encrypted journal, on the server with its vault.
    const QString journalID = syncedEncryptedJournal(QStringLiteral("Family"));
    ASSERT_FALSE(journalID.isEmpty());

    const QByteArray invitationKey = *randomBytesOfLength(32);
    const QByteArray otherKey = *randomBytesOfLength(32);
    // Only the public halves are kept, since the test checks who was granted and what was signed
    // but never opens a grant.
    const QByteArray pem2 = *crypto_test::newPair()->publicKeyPEMData();
    const QByteArray pem3 = *crypto_test::newPair()->publicKeyPEMData();
    const QByteArray pem4 = *crypto_test::newPair()->publicKeyPEMData();
    const QByteArray swapped = *crypto_test::newPair()->publicKeyPEMData();
    // U2 has the same key in both places and an HMAC made with the invitation's key. U3 changes
    // only the HMAC key and U4 only one of the two public keys.
    const QList<Requester> requesters = {
        { "U2", pem2, pem2, invitationKey },
        // Its HMAC was not made with the invitation's key.
        { "U3", pem3, pem3, otherKey },
        // The request would grant a key other than the one the HMAC binds.
        { "U4", pem4, swapped, invitationKey },
    };
    ASSERT_TRUE(server.setJournalMember(journalID, "is_shared", "true"));
    // The value is JSON text, so a string carries its own quotes, while true and [] stand as they
    // are.
    ASSERT_TRUE(server.setJournalMember(journalID, "owner_id", "\"U1\""));
    ASSERT_TRUE(server.setJournalMember(journalID, "participants", "[]"));
    ASSERT_TRUE(server.setJournalMember(
        journalID, "invite_list", pendingApprovals(requesters, journalID, invitationKey, *userKey)));
    for (const Requester& requester : requesters) {
        // Each requester gets a local row before its request, so the end of the test can tell a
        // removed row from one that is listed again.
        pendingParticipant(requester.userID, journalID);
        QMSyncRequest::insertRequest(PendingParticipantApprovalRequest { requester.userID, journalID,
                                         QString::fromUtf8(requester.requestedKeyPEM) },
            main());
    }
    QMTestStore::save(main());

    // All three requests leave the queue, the two refused ones too. A failed check of the key is a
    // final answer, unlike a refused server call, which keeps the request for another attempt.
    ASSERT_TRUE(processUntil(0)) << storedRequests() << " requests left";

    const QJsonObject grants
        = jsonObject(server.sharesAsReceived()).value("grants").toObject().value(journalID).toObject();
    // Comparing the whole list of names also rules out a grant for U3 or U4, not only a missing
    // one for U2.
    EXPECT_EQ(grants.keys(), QStringList { "U2" }) << "only the bound requester is granted";
    const QJsonObject granted = grants.value("U2").toObject();
    const QJsonObject grant = granted.value("grant").toObject();
    EXPECT_EQ(grant.value("user_id").toString(), QStringLiteral("U2"));
    // The fingerprint is worked out anew from the requester's own PEM, so a grant made for another
    // key would not match.
    const std::optional<RSACryptor> requesterKey = RSACryptor::initWithPublicKeyString(QString::fromUtf8(pem2));
    EXPECT_EQ(grant.value("user_fingerprint").toString(), requesterKey->keyFingerprint());
    // The owner vouches for exactly the key that was checked.
    const std::optional<RSACryptor> ownerKey = RSACryptor::initWithKey(userKey->key());
    // The signature is decoded from base64 and checked with the owner's key over the exact PEM
    // bytes of pem2; a signature over any other text would fail.
    EXPECT_TRUE(ownerKey->verifySignature(
        QByteArray::fromBase64(granted.value("participant_public_key_signature_by_owner").toString().toLatin1()),
        pem2));
    // The approved row is gone, so there is no value; the two refused rows remain with the mark
    // false.
    EXPECT_EQ(storedProcessing("U2", journalID), std::nullopt) << "the approved requester is no longer pending";
    EXPECT_EQ(storedProcessing("U3", journalID), false) << "the refused ones are listed again";
    EXPECT_EQ(storedProcessing("U4", journalID), false);
}

} // namespace request_handlers_server_test
