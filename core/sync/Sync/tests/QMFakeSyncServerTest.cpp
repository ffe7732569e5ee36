// The fake sync server against the real clients: the account, the user
// key, journals, record-sync envelopes, unread markers and injected
// failures. Entries and the feed are in QMFakeSyncServerEntriesTest.cpp.
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/sync/Sync/Sharing/QMSyncPushUnreadMarkersOperation.h"
#include "core/sync/Sync/Sharing/QMSyncUnreadMarker.h"
#include "core/sync/Sync/tests/QMFakeSyncServerTestSupport.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebJournalMatchRecord.h"
#include "core/sync/WebRecords/Account/QMWebUserKey.h"

#include <nlohmann/json.hpp>

namespace fake_sync_server_test {

using testsupport::QMFakeSyncServer;

namespace {

QMResult<QMWebUser> fetchUser(QMWebClient& client)
{
    std::promise<QMResult<QMWebUser>> promise;
    auto future = promise.get_future();
    client.fetchCurrentUser([&](const QMWebUser& user) { promise.set_value(user); },
        [&](const QMError& error) { promise.set_value(error); });
    return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
}

QMResult<QMWebJournal> createJournal(QMWebClient& client, const QString& name)
{
    // Only the name is filled in; the journal ID, state and hash that the tests look at come from
    // the server's reply.
    QMWebJournal journal;
    journal.name = name;
    std::promise<QMResult<QMWebJournal>> promise;
    auto future = promise.get_future();
    client.createJournal(
        journal, [&](const QMWebJournal& created) { promise.set_value(created); },
        [&](const QMError& error) { promise.set_value(error); });
    return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
}

QMResult<QList<QMWebJournal>> listJournals(QMWebClient& client, const std::optional<QString>& cursor)
{
    std::promise<QMResult<QList<QMWebJournal>>> promise;
    auto future = promise.get_future();
    client.listJournals(cursor, [&](std::optional<QList<QMWebJournal>> list, std::optional<QMError> error) {
        // A callback with neither a list nor an error becomes code 2, which tells it apart from
        // code 1 below, used when `await` yields nothing.
        if (list)
            promise.set_value(*list);
        else
            promise.set_value(error.value_or(QMError::fromRecord(QStringLiteral("test"), 2)));
    });
    return await(future).value_or(QMError::fromRecord(QStringLiteral("test"), 1));
}

// Adapts a promise to the single-callback form of the record calls. The callback holds a
// reference, so the promise must outlive the request; callers keep it as a local and wait on its
// future before leaving.
template <typename T> std::function<void(QMResult<T>)> into(std::promise<QMResult<T>>& promise)
{
    return [&promise](QMResult<T> result) { promise.set_value(std::move(result)); };
}

// Builds records that differ only in the active fingerprint, so a test can tell by that value
// which write the server kept. The date is fixed, and there is no syncID until a caller sets one.
QMCryptoKeyRecord keyRecord(const QString& activeFingerprint)
{
    QMWebContentKeyVault vault;
    vault.activeContentKeyFingerprint = activeFingerprint;
    QMCryptoKeyRecord record(vault, QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
    record.name = QMCryptoKeySyncer::recordName();
    record.clientID = QMCryptoKeySyncer::recordName();
    return record;
}

} // namespace

TEST(QMFakeSyncServer, serves_the_account_to_a_known_token_and_refuses_any_other)
{
    QMFakeSyncServer server;
    server.setUser(R"({"id":"U1","email":"ada@example.com","master_key_storage":["cloudkit"]})");
    Device device(server);
    QMResult<QMWebUser> user = fetchUser(*device.client);
    ASSERT_TRUE(user.ok()) << text(user.error()).toStdString();
    EXPECT_EQ(user->userID, QStringLiteral("U1"));
    EXPECT_EQ(user->email, QStringLiteral("ada@example.com"));
    EXPECT_EQ(user->masterKeyStorageLocations, QStringList { QStringLiteral("cloudkit") });

    // An unknown token and an empty one must both come back as the invalid-token error, not just
    // as some failure.
    for (const QByteArray& token : { QByteArray("wrong-token"), QByteArray() }) {
        Device stranger(server, token);
        QMResult<QMWebUser> refused = fetchUser(*stranger.client);
        ASSERT_FALSE(refused.ok()) << token.toStdString();
        EXPECT_TRUE(QMWebErrorIsInvalidToken(refused.error())) << text(refused.error()).toStdString();
    }
    server.addToken("second-device");
    // The temporary Device lives until the end of the full expression, so its client stays valid
    // for the whole call.
    EXPECT_TRUE(fetchUser(*Device(server, "second-device").client).ok());
}

TEST(QMFakeSyncServer, keeps_the_first_user_key_and_names_it_by_its_fingerprint)
{
    QMFakeSyncServer server;
    Device device(server);
    // Sends only the public half of a real pair; the other fields are fixed base64 text, which the
    // checks on the fetched key expect back as decoded bytes.
    const auto put = [&](const CryptoKeyPair& pair) {
        const nlohmann::json body { { "publicKey", pair.publicKeyPEMData()->toStdString() },
            { "encryptedPrivateKey", "c2VhbGVk" }, { "nonce", "bm9uY2U=" }, { "signature", "c2ln" } };
        return device.client->execute<QMWebUserKeyResponse>(
            device.client->buildRequest(HTTPMethod::Put, QStringLiteral("/api/users/key"), body),
            QMJSONDecoder::basaltRecordDecoder());
    };
    const auto fetch = [&] {
        return device.client->execute<QMWebUserKey>(
            device.client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/users/key")),
            QMJSONDecoder::basaltRecordDecoder());
    };
    // Asked before any key is put: having no key is a 404, not an empty success.
    QMResult<QMWebUserKey> none = fetch();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().code(), 404);

    const std::shared_ptr<CryptoKeyPair> first = crypto_test::newPair();
    // Worked out on the client side from the same PEM text, so the server's fingerprint is checked
    // against a separate computation. It is lowered in case because the strings are compared
    // exactly.
    const QString fingerprint = RSACryptor::initWithPublicKeyString(QString::fromUtf8(*first->publicKeyPEMData()))
                                    ->keyFingerprint()
                                    .toLower();
    QMResult<QMWebUserKeyResponse> accepted = put(*first);
    ASSERT_TRUE(accepted.ok()) << text(accepted.error()).toStdString();
    EXPECT_TRUE(accepted->accepted);
    EXPECT_EQ(accepted->fingerprint->string(), fingerprint);

    QMResult<QMWebUserKey> stored = fetch();
    ASSERT_TRUE(stored.ok()) << text(stored.error()).toStdString();
    EXPECT_EQ(stored->publicKey, QString::fromUtf8(*first->publicKeyPEMData()));
    EXPECT_EQ(stored->fingerprint->string(), fingerprint);
    EXPECT_EQ(stored->encryptedPrivateKey->data, QByteArray("sealed"));
    EXPECT_EQ(stored->signature->data(), QByteArray("sig"));
    // The account was never set again after the key was put, so the fingerprint must be joined in
    // when the user is served.
    EXPECT_EQ(fetchUser(*device.client)->keyFingerprint(), fingerprint) << "the account names its key";

    QMResult<QMWebUserKeyResponse> second = put(*crypto_test::newPair());
    // The refusal is not an HTTP error: the request succeeds with `accepted` false and carries the
    // fingerprint of the key that stays, so a client can see which key the account has.
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second->accepted) << "a second key never replaces the first";
    EXPECT_EQ(second->fingerprint->string(), fingerprint);
    EXPECT_TRUE(put(*first)->accepted) << "the same key again is fine";
}

TEST(QMFakeSyncServer, a_journal_made_on_one_device_reaches_another_through_the_list_and_its_cursor)
{
    QMFakeSyncServer server;
    server.addToken("second-device");
    Device first(server);
    Device second(server, "second-device");

    QMResult<QMWebJournal> created = createJournal(*first.client, QStringLiteral("Travels"));
    ASSERT_TRUE(created.ok()) << text(created.error()).toStdString();
    ASSERT_TRUE(created->journalID);
    // IDs count up from 1001, so the first journal's ID is known in advance and 999, asked for
    // further down, never belongs to one.
    EXPECT_EQ(*created->journalID, QStringLiteral("1001"));
    EXPECT_EQ(created->state, QStringLiteral("active"));
    EXPECT_TRUE(created->journalHash);
    ASSERT_TRUE(createJournal(*first.client, QStringLiteral("Dreams")).ok());

    QMResult<QList<QMWebJournal>> all = listJournals(*second.client, std::nullopt);
    ASSERT_TRUE(all.ok()) << text(all.error()).toStdString();
    ASSERT_EQ(all->size(), 2);
    EXPECT_EQ(all->at(0).name, QStringLiteral("Travels"));
    EXPECT_EQ(all->at(1).name, QStringLiteral("Dreams"));
    ASSERT_TRUE(all->last().cursor);
    // Each listed journal carries its own cursor, and the last one marks how far this device has
    // read. Passing it back asks only for what changed later.
    const QString cursor = *all->last().cursor;
    EXPECT_TRUE(listJournals(*second.client, cursor)->isEmpty()) << "nothing changed after the cursor";

    // Copied from the created journal so that it keeps the ID the server gave; only the name
    // differs.
    QMWebJournal renamed = *created;
    renamed.name = QStringLiteral("Travels 2024");
    std::promise<QMResult<QMWebJournal>> updated;
    auto updatedFuture = updated.get_future();
    first.client->updateJournal(renamed, [&](std::optional<QMWebJournal> journal, std::optional<QMError> error) {
        updated.set_value(journal ? QMResult<QMWebJournal>(*journal) : QMResult<QMWebJournal>(*error));
    });
    ASSERT_TRUE(await(updatedFuture)->ok());

    QMResult<QList<QMWebJournal>> changed = listJournals(*second.client, cursor);
    ASSERT_TRUE(changed.ok());
    // Only the renamed journal is listed, although it was created before the cursor was taken: an
    // update moves it to a new, higher place in the sequence. Dreams did not change and stays
    // behind the cursor.
    ASSERT_EQ(changed->size(), 1);
    EXPECT_EQ(changed->first().name, QStringLiteral("Travels 2024"));
    EXPECT_NE(changed->first().journalHash, created->journalHash) << "new attributes, new hash";
    EXPECT_GT(changed->first().cursor->toLongLong(), cursor.toLongLong());

    QMResult<QMWebJournal> fetched = second.client->fetchJournal(QStringLiteral("1001"));
    ASSERT_TRUE(fetched.ok());
    EXPECT_EQ(fetched->name, QStringLiteral("Travels 2024"));
    EXPECT_EQ(second.client->fetchJournal(QStringLiteral("999")).error().code(), 404);

    // What the server kept is what the clients sent.
    EXPECT_EQ(server.journalBodiesReceived().size(), 3);
    // The server keeps the last body sent for a journal, so after the rename this is the update's
    // body and not the creation's.
    EXPECT_TRUE(server.journalAsReceived(QStringLiteral("1001"))->contains("Travels 2024"));
}

TEST(QMFakeSyncServer, the_key_record_is_created_once_by_name_then_updated_under_its_sync_id)
{
    QMFakeSyncServer server;
    Device device(server);

    std::promise<QMResult<QMCryptoKeyRecord>> missing;
    auto missingFuture = missing.get_future();
    // Looked up by name, since a client has no sync ID before the record exists.
    QMWebClientFetchNamedKeyRecord(*device.client, QMCryptoKeySyncer::recordName(), into(missing));
    EXPECT_EQ(await(missingFuture)->error().code(), 404) << "no record yet";

    std::promise<QMResult<QMCryptoKeyRecord>> created;
    auto createdFuture = created.get_future();
    device.client->createRecord(keyRecord(QStringLiteral("aa01")), into(created));
    QMResult<QMCryptoKeyRecord> first = *await(createdFuture);
    ASSERT_TRUE(first.ok()) << text(first.error()).toStdString();
    ASSERT_TRUE(first->syncID);
    EXPECT_TRUE(first->syncDate);
    EXPECT_EQ(first->content->activeContentKeyFingerprint, QStringLiteral("aa01"));
    // Read before any other request is made, because `last()` is whatever arrived most recently.
    // It shows that a record with a name is created through the named route.
    EXPECT_EQ(server.requests().last().path, "/api/v4/sync/named/cryptoKeys");

    std::promise<QMResult<QMCryptoKeyRecord>> again;
    auto againFuture = again.get_future();
    // The content differs from the first record's, so the conflict comes from the name alone.
    device.client->createRecord(keyRecord(QStringLiteral("bb02")), into(again));
    EXPECT_EQ(await(againFuture)->error().code(), 409) << "one record per name";

    QMCryptoKeyRecord changed = keyRecord(QStringLiteral("cc03"));
    // The update is addressed by sync ID, which keyRecord leaves unset; without this line the
    // record would not point at the stored one.
    changed.syncID = first->syncID;
    std::promise<QMResult<QMCryptoKeyRecord>> updated;
    auto updatedFuture = updated.get_future();
    device.client->updateRecord(changed, into(updated));
    QMResult<QMCryptoKeyRecord> second = *await(updatedFuture);
    ASSERT_TRUE(second.ok()) << text(second.error()).toStdString();
    EXPECT_EQ(second->syncID, first->syncID);

    std::promise<QMResult<QMCryptoKeyRecord>> fetched;
    auto fetchedFuture = fetched.get_future();
    QMWebClientFetchNamedKeyRecord(*device.client, QMCryptoKeySyncer::recordName(), into(fetched));
    QMResult<QMCryptoKeyRecord> current = *await(fetchedFuture);
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(current->content->activeContentKeyFingerprint, QStringLiteral("cc03"));
    // A single ID shows that the refused creation left no second record behind and that the update
    // reused the first.
    EXPECT_EQ(server.recordIDs(QMWebContentKeyVault::kind()), QStringList { *first->syncID });

    using Page = QMWebChangeFeedRecord<QMWebContentKeyVault>;
    std::promise<QMResult<Page>> page;
    auto pageFuture = page.get_future();
    device.client->fetchRecordChanges<Page>(QMWebContentKeyVault::kind(), std::nullopt, into(page));
    QMResult<Page> changes = *await(pageFuture);
    ASSERT_TRUE(changes.ok()) << text(changes.error()).toStdString();
    // The feed holds one item per record in its latest state, not one per write: aa01 was followed
    // by cc03, yet only cc03 appears.
    ASSERT_EQ(changes->changes.size(), 1);
    EXPECT_EQ(changes->changes.first().content->activeContentKeyFingerprint, QStringLiteral("cc03"));
    ASSERT_TRUE(changes->cursor);

    std::promise<QMResult<Page>> later;
    auto laterFuture = later.get_future();
    device.client->fetchRecordChanges<Page>(QMWebContentKeyVault::kind(), changes->cursor, into(later));
    QMResult<Page> none = *await(laterFuture);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->changes.isEmpty());
    // An empty page hands back the cursor it was asked with, so a client that is up to date keeps
    // its place.
    EXPECT_EQ(none->cursor, changes->cursor);
}

TEST(QMFakeSyncServer, unread_markers_are_listed_and_removed_by_the_push)
{
    QMFakeSyncServer server;
    server.addUnreadMarker(QStringLiteral("m1"), QStringLiteral("1001"), QStringLiteral("E1"));
    server.addUnreadMarker(QStringLiteral("m2"), QStringLiteral("1001"), QStringLiteral("E2"));
    Device device(server);
    QMResult<QByteArray> listed = device.client->executeForData(
        device.client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/shares/unread-entries")));
    ASSERT_TRUE(listed.ok());
    const nlohmann::json list = nlohmann::json::parse(listed->toStdString());
    ASSERT_EQ(list.size(), 2u);
    // Comparing the whole object also fails on an extra or renamed field. m1 is expected first, as
    // the server keeps its markers sorted by ID.
    EXPECT_EQ(list[0], (nlohmann::json { { "id", "m1" }, { "journal_id", "1001" }, { "entry_id", "E1" } }));

    QMTestStore store;
    QMSyncUnreadMarker* marker = QMSyncUnreadMarker::insertInManagedObjectContext(&store.mainContext());
    // The local marker stands for a removal still to be pushed; its ID ties it to m1 on the
    // server.
    marker->setIsDeletion(true);
    marker->setUnreadMarkerID(QStringLiteral("m1"));
    // Saved before the push is built, because the operation works in a private context of its own
    // and not in this one.
    QMTestStore::save(store.mainContext());
    auto push = std::make_shared<QMSyncPushUnreadMarkersOperation>(
        std::shared_ptr<platform::ManagedObjectContext>(store.newPrivateContext()), device.client);
    push->start();
    // The server is inspected only once the operation has finished; checking earlier would race
    // with its request.
    push->waitUntilFinished();
    EXPECT_EQ(server.unreadMarkerIDs(), QStringList { QStringLiteral("m2") });

    std::optional<int> status;
    // The count of 1 is spent by the first removal below, so the identical second call goes
    // through and empties the list.
    server.failNextRequests("/api/shares/unread-entries", 1, 503);
    EXPECT_FALSE(device.client->removeUnreadMarkers({ QStringLiteral("m2") }, &status).ok());
    EXPECT_EQ(status, 503);
    EXPECT_EQ(server.unreadMarkerIDs(), QStringList { QStringLiteral("m2") }) << "a failed removal removes nothing";
    EXPECT_TRUE(device.client->removeUnreadMarkers({ QStringLiteral("m2") }, &status).ok());
    EXPECT_TRUE(server.unreadMarkerIDs().isEmpty());
}

// Two failures are queued for the account path. Attempts 0 and 1 use them up, and the fetch after
// the loop succeeds.
TEST(QMFakeSyncServer, an_injected_failure_hits_only_its_path_and_only_as_often_as_asked)
{
    QMFakeSyncServer server;
    Device device(server);
    server.failNextRequests("/api/users", 2, 500);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QMResult<QMWebUser> failed = fetchUser(*device.client);
        ASSERT_FALSE(failed.ok()) << attempt;
        EXPECT_EQ(failed.error().code(), 500) << attempt;
        // Listing journals between the failures also shows that requests to other paths do not use
        // up the count; otherwise the second attempt would succeed.
        EXPECT_TRUE(listJournals(*device.client, std::nullopt).ok()) << "another path is not touched";
    }
    EXPECT_TRUE(fetchUser(*device.client).ok()) << "the third request goes through";
}

} // namespace fake_sync_server_test
