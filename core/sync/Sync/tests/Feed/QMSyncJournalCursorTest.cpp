// Where feed positions live: the named cursor rows, the remote journal
// records and the per-journal cursor update that follows each feed page.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/sync/Sync/Feed/QMSyncUpdateJournalCursor.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/dispatch/OperationQueue.h"

#include <gtest/gtest.h>

using platform::ManagedObjectContext;

namespace {

// Inserts without looking for an existing row, so two calls with one ID would leave two records.
// The record stays unsaved until the caller saves the context.
QMRemoteJournal* newRemoteJournal(ManagedObjectContext& context, const QString& journalID, const QString& cursor)
{
    QMRemoteJournal* remote = QMRemoteJournal::insertInManagedObjectContext(&context);
    remote->setJournalID(journalID);
    remote->setCursor(cursor);
    return remote;
}

// `hidden` is passed on as it comes, so a journal can be hidden, visible or have no value set; the
// "hiddenUnset" case depends on that third state.
QMJournal* newJournal(ManagedObjectContext& context, const QString& syncJournalID, std::optional<bool> hidden)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setSyncJournalID(syncJournalID);
    journal->setHidden(hidden);
    return journal;
}

// A failed count gives -1, so it cannot pass for an empty table where a test expects 0.
qint64 remoteJournalCount(ManagedObjectContext& context)
{
    return context.countForFetchRequest(QMRemoteJournal::fetchRequest()).valueOr(-1);
}

} // namespace

// The remote record starts at "10" in each case, so an `expectedCursor` of "10" means the update
// was refused and any other value means it was applied. `hidden` is read only when
// `hasLocalJournal` is true.
struct CursorUpdateCase {
    const char* name;
    bool hasLocalJournal;
    std::optional<bool> hidden;
    // nullopt asks for the cursor to be cleared, which is a change like any other and not a
    // request to leave it alone.
    std::optional<QString> newCursor;
    QString expectedCursor;
};

class QMSyncUpdateJournalCursorTable : public ::testing::TestWithParam<CursorUpdateCase> { };

TEST_P(QMSyncUpdateJournalCursorTable, moves_only_a_visible_local_journal)
{
    const CursorUpdateCase& c = GetParam();
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMRemoteJournal* remote = newRemoteJournal(context, QStringLiteral("J1"), QStringLiteral("10"));
    if (c.hasLocalJournal)
        newJournal(context, QStringLiteral("J1"), c.hidden);
    // Has to exist before the operation starts, or the line it logs would be missed.
    QMSyncLogCapture log;

    auto operation = std::make_shared<QMSyncUpdateJournalCursor>(context, QStringLiteral("J1"), c.newCursor);
    // Runs on the calling thread; the checks below do not wait, so the operation must be finished
    // once start() returns.
    operation->start();

    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(remote->cursor(), c.expectedCursor);
    // QString treats null and empty as equal in ==, so the check above would accept "" for a
    // cleared cursor. Comparing isNull() tells the two apart.
    EXPECT_EQ(remote->cursor().isNull(), c.expectedCursor.isNull());
    // The log line must appear exactly when the cursor moves. For "visibleCleared" null differs
    // from "10", so a line ending in "to nil" is expected; for "hidden" the cursor is still "10",
    // so the line with "42" must be absent.
    const bool moved = c.expectedCursor != QStringLiteral("10");
    const QString line = QStringLiteral("Updating journal cursor for journalID J1 to %1")
                             .arg(c.newCursor.value_or(QStringLiteral("nil")));
    EXPECT_EQ(log.logged(line), moved) << line.toStdString();
}

// Only an explicit `false` lets the cursor move: an unset flag holds it back just as `true` does.
// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, QMSyncUpdateJournalCursorTable,
    ::testing::Values(CursorUpdateCase { "visible", true, false, QStringLiteral("42"), QStringLiteral("42") },
        CursorUpdateCase { "visibleCleared", true, false, std::nullopt, QString() },
        CursorUpdateCase { "hidden", true, true, QStringLiteral("42"), QStringLiteral("10") },
        CursorUpdateCase { "hiddenUnset", true, std::nullopt, QStringLiteral("42"), QStringLiteral("10") },
        CursorUpdateCase { "noLocalJournal", false, false, QStringLiteral("42"), QStringLiteral("10") }),
    [](const auto& info) { return std::string(info.param.name); });

// The local journal is visible, so only the absence of a remote record is left to stop the update.
// The count shows that the operation looks the record up without inserting one.
TEST(QMSyncUpdateJournalCursor, an_unknown_journal_creates_no_record)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    newJournal(context, QStringLiteral("J2"), false);

    auto operation = std::make_shared<QMSyncUpdateJournalCursor>(context, QStringLiteral("J2"), QStringLiteral("5"));
    operation->start();

    EXPECT_EQ(remoteJournalCount(context), 0);
}

TEST(QMSyncUpdateJournalCursor, runs_from_a_queue_thread_and_does_not_save)
{
    QMTestStore store;
    auto context = store.newPrivateContext();
    context->performAndWait([&] {
        newRemoteJournal(*context, QStringLiteral("J1"), QStringLiteral("1"));
        newJournal(*context, QStringLiteral("J1"), false);
    });
    // Leaves the context without pending changes, so that hasChanges() below can only be true
    // because of the operation.
    QMTestStore::save(*context);

    platform::OperationQueue queue;
    auto operation = std::make_shared<QMSyncUpdateJournalCursor>(*context, QStringLiteral("J1"), QStringLiteral("2"));
    queue.addOperation(operation);
    queue.waitUntilAllOperationsAreFinished();

    // The context is private, so the test reads it through performAndWait, and only after the
    // queue has drained. The pending change together with the new cursor shows that saving is left
    // to the caller.
    context->performAndWait([&] {
        EXPECT_TRUE(context->hasChanges());
        EXPECT_EQ(QMRemoteJournal::journalWithID(QStringLiteral("J1"), *context, false)->cursor(), QStringLiteral("2"));
    });
}

TEST(QMSyncCursor, finds_the_row_of_a_name_and_nothing_for_another)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    EXPECT_EQ(QMSyncCursor::cursor(QStringLiteral("journalSync"), context), nullptr);

    QMSyncCursor* journalSync = QMSyncCursor::insertInManagedObjectContext(&context);
    journalSync->setName(QStringLiteral("journalSync"));
    journalSync->setCursor(QStringLiteral("abc"));
    // Two rows with one name can exist, as nothing here refuses the second. The lookup must then
    // still return one of them, but which one is left open.
    QMSyncCursor* first = QMSyncCursor::insertInManagedObjectContext(&context);
    first->setName(QStringLiteral("notificationsSync"));
    QMSyncCursor* second = QMSyncCursor::insertInManagedObjectContext(&context);
    second->setName(QStringLiteral("notificationsSync"));
    QMTestStore::save(context);

    QMSyncCursor* found = QMSyncCursor::cursor(QStringLiteral("journalSync"), context);
    ASSERT_EQ(found, journalSync);
    EXPECT_EQ(found->cursor(), QStringLiteral("abc"));
    QMSyncCursor* duplicate = QMSyncCursor::cursor(QStringLiteral("notificationsSync"), context);
    EXPECT_TRUE(duplicate == first || duplicate == second);
    // The name is matched by case: "JournalSync" does not find the "journalSync" row.
    EXPECT_EQ(QMSyncCursor::cursor(QStringLiteral("JournalSync"), context), nullptr);
}

TEST(QMRemoteJournal, inserting_twice_in_one_context_gives_the_same_unsaved_record)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    EXPECT_EQ(QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, false), nullptr);
    // A lookup with `false` must not leave a record behind when it finds none.
    EXPECT_EQ(remoteJournalCount(context), 0);

    QMRemoteJournal* inserted = QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, true);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->journalID(), QStringLiteral("J1"));
    // Nothing has been saved yet, so the lookup has to see pending insertions too. If it searched
    // only saved rows, this call would insert a second J1 and the count below would be 2.
    EXPECT_EQ(QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, true), inserted);
    EXPECT_EQ(QMRemoteJournal::journalWithID(QStringLiteral("J1"), context, false), inserted);
    EXPECT_EQ(remoteJournalCount(context), 1);
}

TEST(QMRemoteJournal, all_remote_journals_lists_every_record_and_an_empty_store_as_empty)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    EXPECT_TRUE(QMRemoteJournal::allRemoteJournalsInContext(context).isEmpty());

    QMRemoteJournal* one = newRemoteJournal(context, QStringLiteral("J1"), QString());
    QMRemoteJournal* two = newRemoteJournal(context, QStringLiteral("J2"), QString());
    const QList<QMRemoteJournal*> all = QMRemoteJournal::allRemoteJournalsInContext(context);
    EXPECT_EQ(all.size(), 2);
    // Checks membership only, since the order of the list is not promised.
    EXPECT_TRUE(all.contains(one) && all.contains(two));
}
