// What other members of a shared journal did reaches this device with an
// entry pass: their comments and reactions from the unified feed and the
// server's unread markers, pulled by the engine's real collaborators from
// the fake server. A stop during a feed pull waits for it and leaves the
// page that was in flight for the next pull.

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/sync/Sync/tests/QMSyncEngineDevice.h"
#include "core/sync/Sync/tests/QMUnifiedFeedItems.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using testsupport::QMFakeSyncServer;
using unified_feed_items::commentItem;
using unified_feed_items::reactionItem;
using unified_feed_items::savedComments;

namespace engine_shared_feed_test {

using EngineDevice = engine_device_test::Device;

class QMSyncEngineSharedFeed : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the session already carries the
    // server's address.
    QMSyncEngineSharedFeed()
    {
        QMWebClient::clientForWebSession(session)->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
    }

    // A journal with entry E1, synced to the server; its server ID.
    QString writeAndSync(EngineDevice& device)
    {
        QMManagedObjectContext& main = device.store.mainContext();
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&main);
        journal->setName(QStringLiteral("Shared walks"));
        journal->setHiddenValue(false);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
        entry->setUuid(QStringLiteral("E1"));
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("Heron at the weir"));
        entry->setChangeID(QStringLiteral("E1-c1"));
        QMTestStore::save(main);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns a string. If no journal reached the server, value(0) below gives
        // an empty ID, which the tests check for.
        EXPECT_TRUE(device.engine->start().ok());
        device.syncUntilQuiet();
        EXPECT_EQ(server.journalIDs().size(), 1);
        return server.journalIDs().value(0);
    }

    // A comment's content as another member sends it: sealed with the
    // journal's key when the journal is encrypted.
    static QByteArray contentFor(EngineDevice& device, const QString& journalID, const QString& text)
    {
        // writeAndSync() doesn't set the journal's encryption, so the stored value is asked for
        // instead of assumed. A missing entry or journal counts as not encrypted.
        bool encrypted = false;
        std::unique_ptr<QMManagedObjectContext> reader = device.store.newPrivateContext();
        reader->performAndWait([&] {
            QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E1"), *reader);
            encrypted = entry && entry->journal() && entry->journal()->wantsEncryptionValue();
        });
        if (!encrypted)
            return text.toUtf8();
        // The sealer works on the device's own store and keys, so the comment is sealed with the
        // journal key this device has. If sealing fails, the content is empty and no error is
        // raised here.
        QMSyncCryptoService sealer(device.store.coordinator(), device.keys);
        return sealer.encryptedEntryComment(text, journalID).valueOr(QByteArray());
    }

    // Empty when no cursor row has been saved. The new context reads what is in the store, not
    // what an engine still holds unsaved.
    static std::optional<QString> savedFeedCursor(EngineDevice& device)
    {
        std::optional<QString> cursor;
        std::unique_ptr<QMManagedObjectContext> reader = device.store.newPrivateContext();
        reader->performAndWait([&] {
            if (QMSyncCursor* row = QMSyncCursor::cursor(QStringLiteral("unifiedFeedSync"), *reader))
                cursor = row->cursor();
        });
        return cursor;
    }

    // The placeholder keeps a missing entry apart from an entry without a marker: a test that
    // waits for a null marker would otherwise pass when E1 is gone.
    static QString savedUnreadMarker(EngineDevice& device)
    {
        QString marker = QStringLiteral("(no entry)");
        std::unique_ptr<QMManagedObjectContext> reader = device.store.newPrivateContext();
        reader->performAndWait([&] {
            if (QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E1"), *reader))
                marker = entry->unreadMarkerID();
        });
        return marker;
    }

    // Matching is on the path, but the whole target is returned, so "/api/feed?cursor=2" is
    // included with its cursor. The list covers requests since the last clearRequests().
    QList<QByteArray> feedTargets() const
    {
        QList<QByteArray> targets;
        for (const auto& request : server.requests()) {
            if (request.path == "/api/feed")
                targets << request.target();
        }
        return targets;
    }

    // The server must stay declared before the session, whose initialiser reads baseURL(); members
    // are initialised in declaration order.
    QMFakeSyncServer server;
    QMWebSession session { server.baseURL(),
        QMWebAuthToken {
            engine_device_test::kDeviceUserID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
};

} // namespace engine_shared_feed_test

using namespace engine_shared_feed_test;

// Two passes run on one device. The first starts without a cursor and follows the feed to its end;
// the second shows both that a removed marker is cleared locally and that the feed resumes where
// it ended.
TEST_F(QMSyncEngineSharedFeed, an_entry_pass_brings_other_members_comments_reactions_and_unread_markers)
{
    EngineDevice device(session, crypto_test::newPair());
    const QString journalID = writeAndSync(device);
    ASSERT_FALSE(journalID.isEmpty());
    ASSERT_TRUE(savedComments(device.store).isEmpty());

    // Three items: two pages.
    server.addFeedItem(commentItem(journalID, "C1", contentFor(device, journalID, QStringLiteral("Lovely heron"))));
    server.addFeedItem(reactionItem(journalID, "R1", "C1", "u3", "like"));
    server.addFeedItem(
        commentItem(journalID, "C2", contentFor(device, journalID, QStringLiteral("Which weir?")), "u3"));
    server.addUnreadMarker(QStringLiteral("m1"), journalID, QStringLiteral("E1"));
    server.clearRequests();

    device.engine->syncEntriesNow(std::nullopt, std::nullopt);
    device.settle();
    // Each line is journal, comment, author and then any reactions: C1 is by u2 and carries the
    // like from u3, while C2 is by u3 and has none. The reaction adds no line of its own.
    const QStringList expected { journalID + QStringLiteral("/C1:u2:u3=like"), journalID + QStringLiteral("/C2:u3") };
    EXPECT_TRUE(EngineDevice::waitUntil([&] { return savedComments(device.store) == expected; }))
        << savedComments(device.store).join(QLatin1Char('\n')).toStdString();
    // The cursor counts the items read: 2 after the first page, 3 after the last.
    EXPECT_EQ(savedFeedCursor(device), QStringLiteral("3"));
    EXPECT_EQ(feedTargets().value(0), QByteArray("/api/feed")) << "the first pull reads the feed from its start";
    EXPECT_TRUE(feedTargets().contains("/api/feed?cursor=2")) << "the second page follows the first";
    EXPECT_TRUE(EngineDevice::waitUntil([&] { return savedUnreadMarker(device) == QStringLiteral("m1"); }))
        << savedUnreadMarker(device).toStdString();

    // Once the member's marker is gone from the server, the entry loses it.
    server.clearRequests();
    // The marker is removed through the web client, without touching the device's store, so the
    // entry can lose it only through the next pass.
    ASSERT_TRUE(QMWebClient::clientForWebSession(session)->removeUnreadMarkers({ QStringLiteral("m1") }).ok());
    device.engine->syncEntriesNow(std::nullopt, std::nullopt);
    device.settle();
    EXPECT_TRUE(EngineDevice::waitUntil([&] { return savedUnreadMarker(device).isNull(); }))
        << savedUnreadMarker(device).toStdString();
    EXPECT_TRUE(feedTargets().contains("/api/feed?cursor=3")) << "later passes go on from the stored cursor";
}

// The order matters: page one is applied, page two is held at the server, the stop is requested,
// and only then is the page released. That places the stop in the middle of a pull without
// depending on timing.
TEST_F(QMSyncEngineSharedFeed, a_stop_during_a_feed_pull_waits_for_it_and_leaves_the_page_in_flight)
{
    EngineDevice device(session, crypto_test::newPair());
    const QString journalID = writeAndSync(device);
    ASSERT_FALSE(journalID.isEmpty());
    // Five items: pages C1 C2 | C3 C4 | C5.
    for (const char* id : { "C1", "C2", "C3", "C4", "C5" })
        server.addFeedItem(commentItem(journalID, id, contentFor(device, journalID, QString::fromLatin1(id))));

    // The second page is held back until the stop has been asked for.
    std::mutex mutex;
    // Used in both directions: the hook signals that page two is held, the test that it may go on.
    // The mutex guards the counter and both flags.
    std::condition_variable changed;
    int feedRequests = 0;
    bool held = false;
    bool released = false;
    server.holdFeedRequests([&] {
        std::unique_lock lock(mutex);
        // Only the second feed request blocks; the first and any later ones pass straight through.
        if (++feedRequests != 2)
            return;
        held = true;
        changed.notify_all();
        // A safety net for a pull that never stops, not a timing check.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    });
    server.clearRequests();
    device.engine->syncEntriesNow(std::nullopt, std::nullopt);
    {
        // The predicate also covers a hook that got there first, when its notification came before
        // this wait began.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return held; })) << "no second page asked";
    }
    // Atomic because the callback may run on another thread than the one polling it.
    std::atomic<bool> stopped = false;
    device.engine->stop([&stopped] { stopped = true; });
    // Page two is still held at this point, so a stop that had already ended would not have waited
    // for the pull.
    EXPECT_FALSE(stopped.load()) << "the stop waits for the pull in flight";
    {
        // Setting the flag under the mutex keeps the wake-up from slipping between the hook's
        // check of it and its going to sleep.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(EngineDevice::waitUntil([&] { return stopped.load(); })) << "the stop never ended";
    // The hook refers to locals of this test, while the server belongs to the fixture and outlives
    // them. Clearing it also lets the restarted engine's requests through.
    server.holdFeedRequests(nullptr);

    EXPECT_EQ(feedTargets(), (QList<QByteArray> { "/api/feed", "/api/feed?cursor=2" }))
        << "no page is asked for after the stop";
    // C3 and C4 were released to the engine but must not be stored, and the cursor must still be
    // 2. Comments and cursor have to agree: a cursor of 4 here would make the next pull skip both
    // for good.
    EXPECT_EQ(savedComments(device.store),
        (QStringList { journalID + QStringLiteral("/C1:u2"), journalID + QStringLiteral("/C2:u2") }));
    EXPECT_EQ(savedFeedCursor(device), QStringLiteral("2"));

    // Started again, the engine reads the feed on from the stored cursor.
    server.clearRequests();
    ASSERT_TRUE(device.engine->start().ok());
    device.engine->syncEntriesNow(std::nullopt, std::nullopt);
    device.settle();
    // Reading on from 2 brings C3 and C4, then C5. Five in total means that nothing was lost to
    // the stop and nothing was stored twice.
    EXPECT_TRUE(EngineDevice::waitUntil([&] { return savedComments(device.store).size() == 5; }))
        << savedComments(device.store).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(feedTargets().value(0), QByteArray("/api/feed?cursor=2"));
    EXPECT_EQ(savedFeedCursor(device), QStringLiteral("5"));
}
