// An entry of an encrypted journal whose key this device has lost waits
// for the key: its failed upload stores a request for the journal's keys,
// the engine's next start fetches the journal and imports them, and the
// entry then goes up sealed. Two devices of one account on the fake server,
// each with the engine's real collaborators.

#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/tests/QMSyncEngineDevice.h"

#include <gtest/gtest.h>

using testsupport::QMFakeSyncServer;

namespace fetch_journal_keys_road_test {

// Reads through a new private context, so the count covers saved requests alone, and a request the
// engine has inserted but not saved yet is left out.
int fetchKeyRequests(engine_device_test::Device& device)
{
    int count = 0;
    std::unique_ptr<QMManagedObjectContext> reader = device.store.newPrivateContext();
    reader->performAndWait([&] {
        count = int(QMSyncRequest::fetchRequests(QMSyncRequestKind::fetchJournalKeys, std::nullopt, *reader).size());
    });
    return count;
}

// Stopping is asynchronous: the completion sets the flag, and start is called only after the flag
// is seen. False means that the stop was not reported in time or that the start failed.
bool restart(engine_device_test::Device& device)
{
    std::atomic<bool> stopped = false;
    device.engine->stop([&stopped] { stopped = true; });
    if (!engine_device_test::Device::waitUntil([&stopped] { return stopped.load(); }))
        return false;
    return device.engine->start().ok();
}

} // namespace fetch_journal_keys_road_test

using namespace fetch_journal_keys_road_test;

TEST(QMSyncFetchJournalKeysRoad, an_entry_waiting_for_its_journal_key_goes_up_sealed_once_the_key_is_fetched)
{
    QMFakeSyncServer server;
    const QMWebSession session { server.baseURL(),
        QMWebAuthToken {
            engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
    QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    // Both devices share this key pair, so the second can open what the first sealed for the
    // account.
    const std::shared_ptr<CryptoKeyPair> userKey = crypto_test::newPair();

    {
        // The first device is gone at the end of this block, so what the second one knows can only
        // have come from the server.
        engine_device_test::Device first(session, userKey);
        QMManagedObjectContext& main = first.store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
        journal->setName(QStringLiteral("Private letters"));
        journal->setHiddenValue(false);
        journal->setWantsEncryptionValue(true);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
        entry->setUuid(QStringLiteral("E1"));
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("Dear Ada"));
        entry->setChangeID(QStringLiteral("E1-c1"));
        QMTestStore::save(main);
        ASSERT_TRUE(first.engine->start().ok());
        first.syncUntilQuiet();
    }
    ASSERT_EQ(server.journalIDs().size(), 1);
    const QString journalID = server.journalIDs().first();

    engine_device_test::Device second(session, userKey);
    ASSERT_TRUE(second.engine->start().ok());
    second.syncUntilQuiet();
    // This also shows that the second device held the journal's key, which makes the later failure
    // a result of forgetting it.
    ASSERT_EQ(second.savedEntryTexts().size(), 1u) << "the journal and its entry came down";

    // The journal's key goes missing here; a new entry waits for it.
    second.keys->forget(CryptoKeyUsage::forJournalID(journalID));
    QMManagedObjectContext& main = second.store.mainContext();
    QMEntry* written = QMEntry::insertInManagedObjectContext(&main);
    written->setUuid(QStringLiteral("E2"));
    written->setJournal(QMJournal::journalWithSyncJournalID(journalID, &main));
    written->setMarkdownText(QStringLiteral("The key is under the third stone"));
    written->setChangeID(QStringLiteral("E2-c1"));
    QMTestStore::save(main);
    second.engine->syncEntriesNow(std::nullopt, std::nullopt);
    second.settle();
    // The count below reads saved rows, so the engine's context must have nothing left to save
    // first.
    ASSERT_TRUE(engine_device_test::Device::waitUntil([&] { return !second.engineHasUnsavedChanges(); }));
    ASSERT_FALSE(server.entryIDs(journalID).contains(QStringLiteral("E2")));
    ASSERT_EQ(fetchKeyRequests(second), 1) << "the failed upload asked for the journal's keys";

    // The second device's first sync also talked to the server. Clearing the log leaves only calls
    // made from the restart on for the search below.
    server.clearRequests();
    ASSERT_TRUE(restart(second));
    second.syncUntilQuiet();

    bool fetched = false;
    // The whole path must match, so a call for the journal's entries, which has a longer path,
    // does not pass for the journal's own fetch.
    for (const testsupport::QMFakeRequest& request : server.requests())
        fetched = fetched || (request.method == "GET" && request.path == "/api/v3/sync/journals/" + journalID.toUtf8());
    EXPECT_TRUE(fetched) << "the request fetched the journal";
    EXPECT_EQ(fetchKeyRequests(second), 0) << "and was done";
    // A missing entry ends the test here, before last() is asked of its revisions.
    ASSERT_TRUE(server.entryIDs(journalID).contains(QStringLiteral("E2")));
    const QMFakeSyncServer::StoredRevision uploaded = server.revisions(journalID, QStringLiteral("E2")).last();
    // The flag alone is only what the upload says of itself, so the payload is also searched for
    // words of the entry's text.
    EXPECT_TRUE(uploaded.encrypted);
    EXPECT_FALSE(uploaded.payload.contains("third stone"));
}
