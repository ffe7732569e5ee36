// Remote-change replay within one process: a second coordinator on the same
// store file writes, this side's main context receives the changes.

#include "HistoryReplayTestSupport.h"

#include "core/model/History/QMHistoryReplay.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <chrono>

using namespace platform;
using namespace historyreplay;
using namespace std::chrono_literals;

namespace {

// Drives a replay by writing through a second coordinator and checks three results: the title in
// the reader's main context, the stored token and the did-merge announcement. The reader is given
// a bundle identifier of its own, so saves recorded under this process's identifier count as
// another application's. Some tests register the observer and let real notifications arrive, while
// others post a notification by hand to choose its token exactly. Replays finish asynchronously,
// so a test runs the main queue until the expected token or title shows up, or drains it where
// nothing should happen.
const QString kReaderBundle = QStringLiteral("com.quillmark.tests.reader");

Notification remoteChange(TestHost& host, const QVariantMap& userInfo)
{
    return Notification { NSPersistentStoreRemoteChangeNotification, &host.coordinator(), userInfo };
}

// Wraps the token in a QVariant as its own type, the form the replay accepts. The
// ignored-notification test passes other types under the same key.
Notification remoteChange(TestHost& host, const PersistentHistoryToken& token)
{
    return remoteChange(host, { { NSPersistentHistoryTokenKey, QVariant::fromValue(token) } });
}

// Every main-queue block queued before this call has run afterwards.
bool drainMainQueue()
{
    return runMainQueueUntilCaughtUp(60s);
}

// A store holding one note titled "before", a writer on a second
// coordinator, and a reader whose main context has the note loaded.
struct OneNoteScene {
    OneNoteScene(const char* label, const QString& readerBundle = kReaderBundle)
        : path(newStorePath(label))
        , host(path, readerBundle)
        , writer(path)
        , id(writer.insertNote(QStringLiteral("before")))
        , note(loadNote(host.mainContext(), id))
        , tokens(readerBundle)
        , replay(host, tokens)
    {
    }

    // Declaration order matters here. The store file exists before the host and writer open it,
    // the note is inserted before the host loads it, and the replay comes last so that it is
    // destroyed first, while the host and the tokens it refers to still exist.
    const QString path;
    TestHost host;
    Writer writer;
    const ManagedObjectID id;
    ManagedObject* const note;
    QMHistoryTokenStore tokens;
    QMHistoryReplay replay;
};

TEST(QMHistoryReplay, the_first_change_another_process_makes_after_registration_is_merged)
{
    OneNoteScene scene("replay-first-change");
    // The names bind to the members by position, so they must follow the declaration order in
    // OneNoteScene. A member added or moved there has to be matched in every test that unpacks the
    // scene.
    auto& [path, host, writer, id, note, tokens, replay] = scene;

    replay.registerRemoteChangeObserver();
    // The scene stored no token, so registration takes the coordinator's current one. That token
    // already covers the insert of "before", which leaves the edit below as the first change to
    // replay.
    EXPECT_EQ(tokens.currentBundleToken(), host.coordinator().currentPersistentHistoryToken());

    const PersistentHistoryToken changed = writer.setTitle(id, QStringLiteral("after"));
    EXPECT_TRUE(runMainQueueUntil([&] { return titleOf(note) == QLatin1String("after"); }, 60s))
        << "the main context still shows " << titleOf(note).toStdString();
    // Waited for separately, because the token moves after the merge and the title can be visible
    // while the old token is still stored.
    EXPECT_TRUE(runMainQueueUntil([&] { return tokens.currentBundleToken() == changed; }, 60s));
}

TEST(QMHistoryReplay, registration_keeps_a_token_that_is_already_stored)
{
    const QString path = newStorePath("replay-keeps-token");
    TestHost host(path, kReaderBundle);
    Writer writer(path);
    writer.insertNote(QStringLiteral("one"));
    // Taken between the two inserts, so it differs from the store's current token at registration.
    // With equal tokens the test could not tell keeping the old one from storing a new one.
    const PersistentHistoryToken earlier = *host.coordinator().currentPersistentHistoryToken();
    writer.insertNote(QStringLiteral("two"));
    QMHistoryTokenStore tokens(kReaderBundle);
    tokens.setCurrentBundleToken(earlier);
    QMHistoryReplay replay(host, tokens);

    replay.registerRemoteChangeObserver();
    EXPECT_EQ(tokens.currentBundleToken(), earlier);
}

TEST(QMHistoryReplay, only_other_bundles_transactions_are_merged_and_the_token_moves_either_way)
{
    struct Case {
        QString readerBundle;
        bool merged;
    };
    // The writer's saves are recorded under ownBundleID(). A reader named kReaderBundle sees them
    // as foreign and merges them, while a reader named ownBundleID() sees its own transactions and
    // skips them.
    for (const Case& c : { Case { kReaderBundle, true }, Case { ownBundleID(), false } }) {
        SCOPED_TRACE(c.readerBundle.toStdString());
        OneNoteScene scene("replay-bundle", c.readerBundle);
        auto& [path, host, writer, id, note, tokens, replay] = scene;
        replay.registerRemoteChangeObserver();

        const PersistentHistoryToken changed = writer.setTitle(id, QStringLiteral("after"));
        // Waits on the token, which moves in both cases. In the second case the title stays
        // "before", so there would be no change of title to wait for.
        ASSERT_TRUE(runMainQueueUntil([&] { return tokens.currentBundleToken() == changed; }, 60s));
        EXPECT_EQ(titleOf(note), c.merged ? QStringLiteral("after") : QStringLiteral("before"));
    }
}

TEST(QMHistoryReplay, replays_the_transactions_after_the_stored_token_up_to_the_notifications_token)
{
    const QString path = newStorePath("replay-bounds");
    TestHost host(path, kReaderBundle);
    Writer writer(path);
    const ManagedObjectID first = writer.insertNote(QStringLiteral("old"));
    const ManagedObjectID second = writer.insertNote(QStringLiteral("old"));
    const ManagedObjectID third = writer.insertNote(QStringLiteral("old"));
    // All three notes are loaded before the edits, so a title that still reads "old" at the end
    // shows that its edit was not merged.
    ManagedObject* notes[] = { loadNote(host.mainContext(), first), loadNote(host.mainContext(), second),
        loadNote(host.mainContext(), third) };
    QMHistoryTokenStore tokens(kReaderBundle);
    QMHistoryReplay replay(host, tokens); // not registered: only the notification below replays

    const PersistentHistoryToken afterFirst = writer.setTitle(first, QStringLiteral("one"));
    const PersistentHistoryToken afterSecond = writer.setTitle(second, QStringLiteral("two"));
    writer.setTitle(third, QStringLiteral("three"));
    // Call the tokens after the three edits T1, T2 and T3. The stored start is T1 and the
    // notification carries T2, so the replay covers what follows T1 up to and including T2: the
    // edit to "two" alone.
    tokens.setCurrentBundleToken(afterFirst);

    replay.remoteHistoryNotificationPosted(remoteChange(host, afterSecond));
    ASSERT_TRUE(runMainQueueUntil([&] { return tokens.currentBundleToken() == afterSecond; }, 60s));
    EXPECT_EQ(titleOf(notes[0]), QStringLiteral("old")); // at the start token: already seen
    EXPECT_EQ(titleOf(notes[1]), QStringLiteral("two"));
    EXPECT_EQ(titleOf(notes[2]), QStringLiteral("old")); // after the notification's token
}

TEST(QMHistoryReplay, merged_transactions_are_announced_with_their_changes_before_the_token_moves)
{
    struct Case {
        QString readerBundle;
        bool announced;
    };
    for (const Case& c : { Case { kReaderBundle, true }, Case { ownBundleID(), false } }) {
        SCOPED_TRACE(c.readerBundle.toStdString());
        OneNoteScene scene("replay-announce", c.readerBundle);
        auto& [path, host, writer, id, note, tokens, replay] = scene;
        // Announcements are posted on the history context's thread while the test reads the list
        // on the main thread, so both sides take this mutex.
        std::mutex mutex;
        QList<Notification> announcements;
        // No sender is given, so the check of the announcement's object below is a real one and
        // not already ensured by the registration. The observer is declared after the mutex and
        // the list its block uses, and so is destroyed before them.
        const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
            QMHistoryReplayDidMergeTransactionsNotification, nullptr, {}, [&](const Notification& notification) {
                std::lock_guard lock(mutex);
                announcements.append(notification);
            });
        replay.registerRemoteChangeObserver();

        const PersistentHistoryToken changed = writer.setTitle(id, QStringLiteral("after"));
        // The announcement goes out before the token moves, so once the new token is visible the
        // list can be checked without a further wait. If the order were reversed, the size check
        // below could find the list still empty.
        ASSERT_TRUE(runMainQueueUntil([&] { return tokens.currentBundleToken() == changed; }, 60s));
        // Locked after the wait has ended. Holding the mutex while the main queue runs would block
        // the observer on the history thread, and the token could not move.
        std::lock_guard lock(mutex);
        if (!c.announced) {
            EXPECT_TRUE(announcements.isEmpty());
            continue;
        }
        ASSERT_EQ(announcements.size(), 1);
        EXPECT_EQ(announcements.first().object, &host.coordinator());
        const QList<PersistentHistoryTransaction> transactions
            = QMHistoryReplayMergedTransactions(announcements.first());
        // One save gives one transaction. It carries the token the writer got back and a single
        // update of the note, since the insert lies before the token that registration stored.
        ASSERT_EQ(transactions.size(), 1);
        EXPECT_EQ(transactions.first().token, changed);
        ASSERT_EQ(transactions.first().changes.size(), 1);
        EXPECT_EQ(transactions.first().changes.first().changedObjectID, id);
        EXPECT_EQ(transactions.first().changes.first().changeType, PersistentHistoryChangeType::Update);
    }
    // A notification without user information must give an empty list, so observers can call the
    // function without checking first.
    EXPECT_TRUE(QMHistoryReplayMergedTransactions(Notification {}).isEmpty());
}

TEST(QMHistoryReplay, what_others_wrote_while_this_process_was_not_running_is_replayed_at_start)
{
    const QString path = newStorePath("replay-while-not-running");
    Writer writer(path);
    const ManagedObjectID id = writer.insertNote(QStringLiteral("before"));
    QMHistoryTokenStore tokens(kReaderBundle);
    {
        // The last run replayed everything up to here, then quit.
        TestHost lastRun(path, kReaderBundle);
        // The token store is declared outside this block and keeps the token after the earlier
        // host is gone, so the next replay starts from where that run ended.
        tokens.setCurrentBundleToken(lastRun.coordinator().currentPersistentHistoryToken());
    }
    // Written while neither a host nor a replay exists, so no observer is there to hear of it.
    const PersistentHistoryToken changed = writer.setTitle(id, QStringLiteral("while not running"));

    TestHost host(path, kReaderBundle);
    QMHistoryReplay replay(host, tokens);
    std::mutex mutex;
    QList<PersistentHistoryTransaction> announced;
    const ObserverToken observer
        = NotificationCenter::defaultCenter().addObserver(QMHistoryReplayDidMergeTransactionsNotification,
            &host.coordinator(), {}, [&](const Notification& notification) {
                std::lock_guard lock(mutex);
                announced.append(QMHistoryReplayMergedTransactions(notification));
            });
    // Registration keeps the stored token, so the edit made in between still lies after the start.
    // Had no token been stored, registration would have taken the current one and left nothing to
    // replay.
    replay.registerRemoteChangeObserver();
    replay.replayChangesMadeWhileNotRunning();
    ASSERT_TRUE(runMainQueueUntil([&] { return tokens.currentBundleToken() == changed; }, 60s));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(announced.size(), 1);
        EXPECT_EQ(announced.first().token, changed);
    }

    // Nothing new: a second call replays nothing.
    replay.replayChangesMadeWhileNotRunning();
    // The stored token now equals the store's current one, so the second call has nothing to
    // schedule and the count stays at one.
    EXPECT_TRUE(drainMainQueue());
    std::lock_guard lock(mutex);
    EXPECT_EQ(announced.size(), 1);
}

TEST(QMHistoryReplay, notifications_without_a_history_token_are_ignored)
{
    const QString path = newStorePath("replay-ignored");
    TestHost host(path, kReaderBundle);
    QMHistoryTokenStore tokens(kReaderBundle);
    QMHistoryReplay replay(host, tokens);
    // The cases in turn: no user information, another key alone, a string under the token key, and
    // a token's archived form in place of the token itself.
    const QVariantMap cases[] = {
        {},
        { { NSPersistentStoreURLKey, QUrl::fromLocalFile(path) } },
        { { NSPersistentHistoryTokenKey, QStringLiteral("7") } },
        { { NSPersistentHistoryTokenKey, QVariant::fromValue(PersistentHistoryToken().archivedData()) } },
    };
    for (const QVariantMap& userInfo : cases)
        replay.remoteHistoryNotificationPosted(remoteChange(host, userInfo));

    ASSERT_TRUE(drainMainQueue());
    // The history context is created on the first replay, so null shows that none of the
    // notifications got as far as a fetch.
    EXPECT_EQ(replay.historyProcessingContext(), nullptr);
    EXPECT_FALSE(tokens.currentBundleToken());
}

TEST(QMHistoryReplay, start_token_is_the_stored_one_else_the_first_stores_current_one)
{
    const QString path = newStorePath("replay-start");
    TestHost host(path, kReaderBundle);
    Writer writer(path);
    writer.insertNote(QStringLiteral("one"));
    QMHistoryTokenStore tokens(kReaderBundle);
    QMHistoryReplay replay(host, tokens);

    // Nothing is stored yet, so the start falls back to the current token of the coordinator's
    // first store.
    EXPECT_EQ(replay.startTokenForReplay(), host.coordinator().currentPersistentHistoryToken());
    // Built by hand from the store's identifier instead of being read from the coordinator, so a
    // matching result points to the token store as its source.
    const PersistentHistoryToken stored(host.coordinator().persistentStores().first()->identifier(), 0);
    tokens.setCurrentBundleToken(stored);
    EXPECT_EQ(replay.startTokenForReplay(), stored);

    TestHost storeless(QString {}, kReaderBundle);
    QMHistoryTokenStore emptyTokens(kReaderBundle);
    QMHistoryReplay nothing(storeless, emptyTokens);
    // With no stored token and no store to ask, both sources are exhausted and the result is
    // empty.
    EXPECT_FALSE(nothing.startTokenForReplay());
}

TEST(QMHistoryReplay, without_a_start_token_nothing_is_scheduled)
{
    TestHost storeless(QString {}, kReaderBundle);
    QMHistoryTokenStore tokens(kReaderBundle);
    QMHistoryReplay replay(storeless, tokens);

    // The notification itself is well formed and carries an end token. What stops the replay is
    // the lack of a start: nothing is stored and the host has no store to supply one.
    replay.remoteHistoryNotificationPosted(
        remoteChange(storeless, PersistentHistoryToken(QStringLiteral("SOME-STORE"), 4)));
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(replay.historyProcessingContext(), nullptr);
    EXPECT_FALSE(tokens.currentBundleToken());
}

TEST(QMHistoryReplay, a_failed_history_fetch_merges_nothing_and_keeps_the_stored_token)
{
    OneNoteScene scene("replay-failure");
    auto& [path, host, writer, id, note, tokens, replay] = scene;
    // Names a store this coordinator does not have, so the history fetch that starts from it
    // fails.
    const PersistentHistoryToken foreign(QStringLiteral("NOT-A-STORE-OF-THIS-COORDINATOR"), 1);
    tokens.setCurrentBundleToken(foreign);

    const PersistentHistoryToken changed = writer.setTitle(id, QStringLiteral("after"));
    replay.remoteHistoryNotificationPosted(remoteChange(host, changed));
    ASSERT_TRUE(drainMainQueue());
    // Unlike the cases where nothing is scheduled, the replay must have reached the history
    // context here, or the checks below would pass without a fetch having been tried.
    ASSERT_NE(replay.historyProcessingContext(), nullptr);
    // The order of the two waits matters. Draining the main queue lets the replay put its work on
    // the history context, and a block queued after that work can run only once the work has had
    // its turn.
    ASSERT_TRUE(waitForQueue(*replay.historyProcessingContext()));
    EXPECT_EQ(tokens.currentBundleToken(), foreign);
    EXPECT_EQ(titleOf(note), QStringLiteral("before"));
}

TEST(QMHistoryReplay, an_expired_start_token_replays_the_history_that_is_left)
{
    OneNoteScene scene("replay-expired");
    auto& [path, host, writer, id, note, tokens, replay] = scene;
    const PersistentHistoryToken stale = *host.coordinator().currentPersistentHistoryToken();
    tokens.setCurrentBundleToken(stale);
    const PersistentHistoryToken purgedUpTo = writer.setTitle(id, QStringLiteral("middle"));
    // Deletes history that the stale token would have continued from, so the replay cannot simply
    // carry on after it.
    ASSERT_TRUE(writer.coordinator()
                    .executeHistoryRequest(PersistentHistoryChangeRequest::deleteHistoryBeforeToken(purgedUpTo))
                    .ok());
    const PersistentHistoryToken changed = writer.setTitle(id, QStringLiteral("after"));

    replay.remoteHistoryNotificationPosted(remoteChange(host, changed));
    EXPECT_TRUE(runMainQueueUntil([&] { return tokens.currentBundleToken() == changed; }, 60s))
        << "the expired token was kept, so no later replay could succeed";
    // The edit made after the purge is still in the history and is merged, so the note goes from
    // "before" straight to "after" in the main context.
    EXPECT_EQ(titleOf(note), QStringLiteral("after"));
}

TEST(QMHistoryReplay, explicit_replay_reads_after_the_identifiers_token_and_leaves_it_alone)
{
    OneNoteScene scene("replay-explicit");
    auto& [path, host, writer, id, note, tokens, replay] = scene;

    replay.replayHistory(QStringLiteral("widgets"), host.mainContext()); // no token yet: nothing
    EXPECT_EQ(replay.historyProcessingContext(), nullptr);

    // Marks the position before the edit. The replay below starts after this token, and so it
    // includes the edit.
    replay.updateHistoryToken(QStringLiteral("widgets"));
    const std::optional<PersistentHistoryToken> marked = tokens.token(QStringLiteral("widgets"));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked, host.coordinator().currentPersistentHistoryToken());

    writer.setTitle(id, QStringLiteral("after"));
    replay.replayHistory(QStringLiteral("widgets"), host.mainContext());
    EXPECT_TRUE(runMainQueueUntil([&] { return titleOf(note) == QLatin1String("after"); }, 60s));
    ASSERT_NE(replay.historyProcessingContext(), nullptr);
    // The new title can show before the history block has ended. Waiting for the queue ensures
    // that a token written late in that block would be noticed by the checks below.
    ASSERT_TRUE(waitForQueue(*replay.historyProcessingContext()));
    EXPECT_EQ(tokens.token(QStringLiteral("widgets")), marked);
    // An explicit replay leaves the current bundle's token alone too, so it cannot make a later
    // remote-change replay skip transactions.
    EXPECT_FALSE(tokens.currentBundleToken());
}

TEST(QMHistoryReplay, updating_a_token_without_any_store_removes_it)
{
    TestHost storeless(QString {}, kReaderBundle);
    QMHistoryTokenStore tokens(kReaderBundle);
    // Stored directly in the token store, since a host without stores could not supply a token.
    // The update then finds no current token and removes this entry instead of keeping the old
    // value.
    tokens.setToken(PersistentHistoryToken(QStringLiteral("SOME-STORE"), 2), QStringLiteral("widgets"));
    QMHistoryReplay replay(storeless, tokens);

    replay.updateHistoryToken(QStringLiteral("widgets"));
    EXPECT_FALSE(tokens.token(QStringLiteral("widgets")));
}

TEST(QMHistoryReplay, a_replay_destroyed_with_work_pending_finishes_or_drops_it_safely)
{
    const QString path = newStorePath("replay-teardown");
    TestHost host(path, kReaderBundle);
    Writer writer(path);
    const ManagedObjectID id = writer.insertNote(QStringLiteral("before"));
    loadNote(host.mainContext(), id);
    QMHistoryTokenStore tokens(kReaderBundle);
    const PersistentHistoryToken start = *host.coordinator().currentPersistentHistoryToken();
    tokens.setCurrentBundleToken(start);
    {
        // The inner scope ends the replay's life before the main queue is run, while the host,
        // writer and tokens live on. The replay is not registered, so the five notifications
        // posted by hand are its whole workload.
        QMHistoryReplay replay(host, tokens);
        const PersistentHistoryToken changed = writer.setTitle(id, QStringLiteral("after"));
        for (int i = 0; i < 5; ++i)
            replay.remoteHistoryNotificationPosted(remoteChange(host, changed));
    } // main-queue steps still queued; they must not touch the destroyed replay
    ASSERT_TRUE(drainMainQueue());
    // None of the five steps took effect. If one had still run its replay, the token would have
    // moved on to the one the notifications carry.
    EXPECT_EQ(tokens.currentBundleToken(), start);
}

} // namespace
