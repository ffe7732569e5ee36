// The unified-feed pull against the fake sync server: other members'
// comments and reactions read page by page from the stored cursor, items
// whose journal key is missing kept for later, the cursor stored after
// each applied page.

#include "core/sync/Sync/Feed/QMSyncUnifiedFeedPullOperation.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItem.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/Sync/tests/QMSyncEngineDevice.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/sync/Sync/tests/QMUnifiedFeedItems.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>

using testsupport::QMFakeSyncServer;

namespace unified_feed_pull_test {

using unified_feed_items::commentItem;
using unified_feed_items::reactionItem;

const QString kPlain = QStringLiteral("1001");
const QString kWaiting = QStringLiteral("1002");

class QMSyncUnifiedFeedPull : public ::testing::Test {
protected:
    // The client needs the fake server's certificate among its authorities before the first
    // request is made.
    QMSyncUnifiedFeedPull() { client->addCertificateAuthorities({ QMFakeSyncServer::certificate() }); }

    // Journal 1001 in the clear and 1002 waiting for its key, each with
    // entry E1; `synced` false: neither has a server ID yet.
    void addJournals(bool synced = true)
    {
        QMManagedObjectContext& main = store.mainContext();
        // The server ID doubles as the journal's name, so the journals can be told apart even when
        // `synced` is false and no ID is set.
        for (const auto& [syncID, encrypted] : { std::pair { kPlain, false }, std::pair { kWaiting, true } }) {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
            journal->setName(syncID);
            journal->setHiddenValue(false);
            if (synced)
                journal->setSyncJournalID(syncID);
            journal->setWantsEncryption(encrypted);
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
            entry->setUuid(QStringLiteral("E1"));
            entry->setJournal(journal);
        }
        // The pull works on `engineContext`, not on the main context, so the journals must be
        // saved before it can find them.
        QMTestStore::save(main);
    }

    // Each call makes a new operation but shares the context, client and crypto service, so calls
    // in a row act as successive pulls on one device, linked by the stored cursor.
    void runPull()
    {
        auto operation = std::make_shared<QMSyncUnifiedFeedPullOperation>(engineContext, client, crypto);
        operation->start();
        operation->waitUntilFinished();
        EXPECT_TRUE(operation->isFinished());
        EXPECT_FALSE(operation->isExecuting());
    }

    // The feed requests made, as sent (path and query).
    QList<QByteArray> feedTargets() const
    {
        // The target keeps the query, so the tests can see which cursor each request carried;
        // requests to other paths are left out.
        QList<QByteArray> targets;
        for (const auto& request : server.requests()) {
            if (request.path == "/api/feed")
                targets << request.target();
        }
        return targets;
    }

    // Read on a context of its own, so only what was saved shows.
    template <typename Read> void readSaved(Read read)
    {
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] { read(*reader); });
    }
    // nullopt means that no cursor row was saved at all, which differs from a row holding a null
    // cursor.
    std::optional<QString> storedCursor()
    {
        std::optional<QString> cursor;
        readSaved([&](platform::ManagedObjectContext& context) {
            if (QMSyncCursor* row = QMSyncCursor::cursor(QStringLiteral("unifiedFeedSync"), context))
                cursor = row->cursor();
        });
        return cursor;
    }
    QStringList savedComments() { return unified_feed_items::savedComments(store); }

    // Members are built in this order and destroyed in reverse: the client needs the server's URL,
    // and the context and crypto service are made from the store, so `server` and `store` must
    // come before them.
    QMFakeSyncServer server;
    std::shared_ptr<QMWebClient> client = std::make_shared<QMWebClient>(QMWebSession { server.baseURL(),
        QMWebAuthToken { QStringLiteral("U1"), QString::fromLatin1(QMFakeSyncServer::defaultToken), {} } });
    QMTestStore store;
    std::shared_ptr<platform::ManagedObjectContext> engineContext { store.newPrivateContext() };
    std::shared_ptr<QMSyncCryptoService> crypto
        = std::make_shared<QMSyncCryptoService>(store.coordinator(), std::make_shared<crypto_test::MemoryKeyStore>());
};

TEST_F(QMSyncUnifiedFeedPull, without_a_synced_journal_nothing_is_asked)
{
    addJournals(false);
    // An item is ready on the server, so the empty request list comes from the missing server IDs
    // and not from an empty feed.
    server.addFeedItem(commentItem(kPlain, "C1", "hello"));
    runPull();
    EXPECT_TRUE(feedTargets().isEmpty());
    EXPECT_EQ(storedCursor(), std::nullopt);
}

TEST_F(QMSyncUnifiedFeedPull, pages_follow_each_other_from_the_stored_cursor_until_the_last)
{
    addJournals();
    server.addFeedItem(commentItem(kPlain, "C1", R"({"ops":["Lovely heron"]})"));
    server.addFeedItem(reactionItem(kPlain, "R1", "C1", "u3", "like"));
    server.addFeedItem(commentItem(kPlain, "C2", "Where was this?", "u3"));
    QMSyncLogCapture log;
    runPull();
    // The server gives two items a page. The first request has no cursor and brings C1 and R1 with
    // cursor 2; the second brings C2 with cursor 3 and is the last, so no third request follows.
    EXPECT_EQ(feedTargets(), (QList<QByteArray> { "/api/feed", "/api/feed?cursor=2" }));
    EXPECT_EQ(storedCursor(), QStringLiteral("3"));
    // Each string gives journal, comment and author, then any reaction as member=reaction. C1 was
    // added without an author and shows the default u2.
    EXPECT_EQ(savedComments(), (QStringList { "1001/C1:u2:u3=like", "1001/C2:u3" }));
    EXPECT_EQ(log.messages().filter(QStringLiteral("UNIFIED FEED - Successfully retrieved 2 entities")).size(), 1);
    EXPECT_EQ(log.messages().filter(QStringLiteral("UNIFIED FEED - Processing 1 entities...")).size(), 1);

    // The next pull goes on from there; a page without items ends it and
    // changes nothing.
    server.clearRequests();
    // This is the fourth item: the first pull below asks with 3, applies it and stores 4, and the
    // second asks with 4 and gets nothing.
    server.addFeedItem(commentItem(kPlain, "C1", "Lovely heron, edited", "u2", "update"));
    runPull();
    runPull();
    EXPECT_EQ(feedTargets(), (QList<QByteArray> { "/api/feed?cursor=3", "/api/feed?cursor=4" }));
    EXPECT_EQ(storedCursor(), QStringLiteral("4"));
    // These strings do not carry the text, so they stay the same after the edit and show that the
    // reaction outlived it. The new text is checked separately below.
    EXPECT_EQ(savedComments(), (QStringList { "1001/C1:u2:u3=like", "1001/C2:u3" }));
    readSaved([](platform::ManagedObjectContext& context) {
        QMEntryComment* comment = QMEntryComment::fetchComment(QStringLiteral("1001"), QStringLiteral("C1"), context);
        ASSERT_TRUE(comment);
        EXPECT_EQ(comment->richTextJSON(), QStringLiteral("Lovely heron, edited"));
    });
    EXPECT_TRUE(log.logged(QStringLiteral("UNIFIED FEED - Nothing new since 4")));
}

TEST_F(QMSyncUnifiedFeedPull, items_waiting_for_a_journal_key_are_kept_once_each_and_failures_do_not_stop_the_page)
{
    addJournals();
    // Sealed under a key this device does not hold yet.
    const QByteArray sealed = QMSyncCryptoService::encrypt("hidden", *crypto_test::newPair(), true).value();
    server.addFeedItem(commentItem(kWaiting, "C7", sealed));
    // Plain content for a journal that wants encryption: never applicable.
    server.addFeedItem(commentItem(kWaiting, "C8", "in the clear"));
    // The same comment again, now as an update, and on the second page: C7 and C8 fill the first,
    // this item and C9 the second.
    server.addFeedItem(commentItem(kWaiting, "C7", sealed, "u2", "update"));
    server.addFeedItem(commentItem(kPlain, "C9", "after them"));
    QMSyncLogCapture log;
    runPull();

    EXPECT_EQ(savedComments(), QStringList { "1001/C9:u2" }) << "the page goes on past the failures";
    // The cursor moves past items that could not be applied, so the next pull will not ask for
    // them again. The deferred row is what keeps C7 from being lost.
    EXPECT_EQ(storedCursor(), QStringLiteral("4"));
    // Both C7 items count here, while C8 is the single upsert error: waiting for a key would not
    // help it, so it is not deferred.
    EXPECT_EQ(log.messages().filter(QStringLiteral("UNIFIED FEED - Missing Journal Keys")).size(), 2);
    EXPECT_EQ(log.messages().filter(QStringLiteral("ENTRY COMMENT FEED - Error upserting EntryComment")).size(), 1);
    readSaved([&](platform::ManagedObjectContext& context) {
        // Fetches without a filter, so a size of 1 also proves that C8 left no row.
        const auto rows = context.executeFetchRequest(QMSyncDeferredItem::fetchRequest());
        ASSERT_TRUE(rows.ok());
        const QList<QMSyncDeferredItem*> items = objectsAs<QMSyncDeferredItem>(rows->objects);
        ASSERT_EQ(items.size(), 1) << "a second failure of the same item updates its row";
        EXPECT_EQ(items.first()->kind(), QStringLiteral("unifiedFeedItem"));
        EXPECT_EQ(items.first()->uuid(), QStringLiteral("C7"));
        const nlohmann::json payload = nlohmann::json::parse(items.first()->payload().toStdString());
        EXPECT_EQ(payload.value("event", ""), "update") << "the row holds the latest item";
        EXPECT_EQ(payload.value("external_id", ""), "C7");
        // The content is kept sealed, as the base64 text the server sent, so it can still be
        // opened once the key arrives.
        EXPECT_EQ(payload["data"].value("content", ""), sealed.toBase64().toStdString());
    });
}

TEST_F(QMSyncUnifiedFeedPull, a_failed_fetch_keeps_the_cursor_where_it_was)
{
    addJournals();
    server.addFeedItem(commentItem(kPlain, "C1", "first"));
    server.addFeedItem(commentItem(kPlain, "C2", "second"));
    server.addFeedItem(commentItem(kPlain, "C3", "third"));
    server.failNextRequests("/api/feed", 1, 500);
    QMSyncLogCapture log;
    runPull();
    // A failed first fetch ends the pull without another try and does not even create a cursor
    // row.
    EXPECT_EQ(storedCursor(), std::nullopt);
    EXPECT_TRUE(savedComments().isEmpty());
    EXPECT_EQ(log.messages().filter(QStringLiteral("UNIFIED FEED - Fetch Error: ")).size(), 1);

    // A failure on the second page keeps the first page's cursor and items.
    server.clearRequests();
    // Atomic because the hook may run on a thread of the server while the test waits in runPull().
    std::atomic<int> feedCalls = 0;
    // The hook runs before the server answers, so arming the failure on the second call hits that
    // very request: cursor 2 is asked for and refused.
    server.holdFeedRequests([&] {
        if (++feedCalls == 2)
            server.failNextRequests("/api/feed", 1, 500);
    });
    runPull();
    server.holdFeedRequests(nullptr);
    EXPECT_EQ(feedTargets(), (QList<QByteArray> { "/api/feed", "/api/feed?cursor=2" }));
    EXPECT_EQ(storedCursor(), QStringLiteral("2"));
    EXPECT_EQ(savedComments(), (QStringList { "1001/C1:u2", "1001/C2:u2" }));

    server.clearRequests();
    runPull();
    // One request is enough to catch up: the pull resumes at 2 and fetches only C3, and the two
    // earlier comments are still there.
    EXPECT_EQ(feedTargets(), QList<QByteArray> { "/api/feed?cursor=2" });
    EXPECT_EQ(savedComments(), (QStringList { "1001/C1:u2", "1001/C2:u2", "1001/C3:u2" }));
}

TEST_F(QMSyncUnifiedFeedPull, a_server_that_repeats_its_cursor_with_more_to_come_ends_the_pull_with_what_came)
{
    addJournals();
    server.addFeedItem(commentItem(kPlain, "C1", "first"));
    server.addFeedItem(commentItem(kPlain, "C2", "second"));
    server.repeatFeedCursor(true);
    QMSyncLogCapture log;
    // Does not use runPull(), whose wait has no limit and would hang the test if the pull kept
    // looping.
    auto operation = std::make_shared<QMSyncUnifiedFeedPullOperation>(engineContext, client, crypto);
    operation->start();
    const bool ended = engine_device_test::Device::waitUntil([&] { return operation->isFinished(); });
    if (!ended) {
        // Let the test end: a cancelled pull asks for no further page.
        operation->cancel();
        // ASSERT_TRUE below leaves the test at once, so the operation must have ended before the
        // fixture and the log capture are destroyed.
        operation->waitUntilFinished();
    }
    ASSERT_TRUE(ended) << "the pull kept asking for the same page";
    // The first page named "0" (it came without a cursor); the second was
    // asked with "0" and named it again.
    EXPECT_EQ(feedTargets(), (QList<QByteArray> { "/api/feed", "/api/feed?cursor=0" }));
    EXPECT_EQ(storedCursor(), QStringLiteral("0"));
    EXPECT_EQ(savedComments(), (QStringList { "1001/C1:u2", "1001/C2:u2" }));
    EXPECT_EQ(log.messages().filter(QStringLiteral("UNIFIED FEED - The server repeated cursor 0")).size(), 1);
}

} // namespace unified_feed_pull_test
