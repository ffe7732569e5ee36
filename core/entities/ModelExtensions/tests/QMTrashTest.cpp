// Trash, restore and copy of entries, with undo and redo, deleted entries and empty lists.
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/ManagedObjects/QMUndoRegistration.h"
#include "core/entities/ModelExtensions/TrashManager.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <gtest/gtest.h>

namespace {

// Runs trash, restore, copy and delete against a test store, first on the entry itself and then
// through TrashManager with an undo manager. googletest builds a new fixture for each test, so no
// entry or undo step carries over between tests. The helpers save what they create, which lets a
// test read a later unsaved change as the work of the call it checks. Where a manager is used, it
// must save by itself: the tests check for pending changes straight after the call.
class QMTrashTest : public ::testing::Test {
protected:
    QMTestStore store;
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Saves at once, so that a new journal does not linger as a pending change and upset a later
    // hasChanges check.
    QMJournal* journal(const QString& name)
    {
        QMJournal* journal = QMJournal::journalWithName(name, context());
        QMTestStore::save(context());
        return journal;
    }
    // The journal is set before the save, so the entry is first stored as a member of that
    // journal.
    QMEntry* savedEntry(QMJournal* journal)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(journal);
        QMTestStore::save(context());
        return entry;
    }
};

TEST_F(QMTrashTest, trash_and_restore_keep_the_identity_and_remember_the_journal)
{
    QMJournal* travel = journal(QStringLiteral("Travel"));
    QMEntry* entry = savedEntry(travel);
    // Copied before the move, because the same entry object is asked again after the save and
    // after the restore.
    const QString uuid = entry->uuid();

    ASSERT_TRUE(entry->moveToTrash());
    EXPECT_TRUE(entry->inTrashJournal());
    EXPECT_TRUE(entry->locallyMovedToTrash);
    EXPECT_EQ(entry->restorationJournal(), travel);
    // While the entry lies in the Trash its effective journal is still the one it came from,
    // although journal() has changed.
    EXPECT_EQ(entry->effectiveJournal(), travel);
    // Saving before the comparison means that an identity replaced during the save would be
    // noticed too.
    QMTestStore::save(context());
    EXPECT_EQ(entry->uuid(), uuid);

    ASSERT_TRUE(entry->restoreFromTrash());
    EXPECT_EQ(entry->journal(), travel);
    EXPECT_EQ(entry->restorationJournal(), nullptr);
    EXPECT_FALSE(entry->locallyMovedToTrash);
    EXPECT_EQ(entry->effectiveJournal(), travel);
    QMTestStore::save(context());
    EXPECT_EQ(entry->uuid(), uuid);

    // Moving elsewhere is not a trash move: a new identity.
    entry->moveToJournal(journal(QStringLiteral("Work")));
    EXPECT_NE(entry->uuid(), uuid);
}

TEST_F(QMTrashTest, restore_needs_a_journal_to_go_back_to)
{
    QMEntry* entry = savedEntry(journal(QStringLiteral("Travel")));
    EXPECT_FALSE(entry->restoreFromTrash()); // never trashed

    ASSERT_TRUE(entry->moveToTrash());
    QMJournal* trash = entry->journal();
    // Points the entry back at the Trash. A restore that merely looked for a non-null journal
    // would accept this and report success.
    entry->setPrimitiveRestorationJournal(trash);
    EXPECT_FALSE(entry->restoreFromTrash()); // the Trash itself
    EXPECT_TRUE(entry->inTrashJournal());
}

TEST_F(QMTrashTest, copy_leaves_the_entry_and_puts_a_new_one_in_the_journal)
{
    QMJournal* travel = journal(QStringLiteral("Travel"));
    QMJournal* work = journal(QStringLiteral("Work"));
    QMEntry* entry = savedEntry(travel);
    // The test does not save afterwards, so the copy is expected among the entries of the target
    // journal as soon as the call returns.
    entry->copyToJournal(work);
    EXPECT_EQ(entry->journal(), travel);
    EXPECT_EQ(work->entries().size(), 1);
    EXPECT_NE(work->entries().first()->uuid(), entry->uuid());
}

TEST_F(QMTrashTest, undo_of_a_trash_restores_and_redo_trashes_again)
{
    QMJournal* travel = journal(QStringLiteral("Travel"));
    QMJournal* work = journal(QStringLiteral("Work"));
    // The two entries come from different journals, so an undo that put the whole list back into
    // one journal would fail for one of them.
    QMEntry* first = savedEntry(travel);
    QMEntry* second = savedEntry(work);
    QMUndoManager undo;
    auto manager = std::make_shared<TrashManager>();
    manager->setUndoManager(&undo);

    // No save follows in the test; the hasChanges check holds only if the manager has saved the
    // move.
    ASSERT_TRUE(manager->trashEntries({ first, second }).ok());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(first->inTrashJournal());
    EXPECT_TRUE(second->inTrashJournal());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move 2 to Trash"));

    // The undo must also save, and must register the redo that the next step relies on.
    undo.undo();
    EXPECT_EQ(first->journal(), travel);
    EXPECT_EQ(second->journal(), work);
    EXPECT_FALSE(context().hasChanges());
    ASSERT_TRUE(undo.canRedo());

    undo.redo();
    EXPECT_TRUE(first->inTrashJournal());
    EXPECT_TRUE(second->inTrashJournal());
}

TEST_F(QMTrashTest, a_list_moves_to_the_trash_and_back_as_one_change_of_the_context)
{
    QMJournal* travel = journal(QStringLiteral("Travel"));
    QList<QMEntry*> entries;
    // With 40 entries, a notification per entry would give at least 40, far above the limit of 2
    // checked below.
    for (int i = 0; i < 40; ++i)
        entries.append(savedEntry(travel));
    // Told before each save: the lists and the sidebar redraw for each.
    int changes = 0;
    // Limited to this context. The counter is declared before the token, so the reference the
    // handler holds stays valid for as long as the token lives.
    const platform::ObserverToken observer = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, &context(), {},
        [&](const platform::Notification&) { ++changes; });
    QMUndoManager undo;
    auto manager = std::make_shared<TrashManager>();
    manager->setUndoManager(&undo);
    // The order matters: the first pass trashes the list and registers the undo step that the
    // second pass runs.
    for (const bool toTrash : { true, false }) {
        changes = 0;
        if (toTrash)
            ASSERT_TRUE(manager->trashEntries(entries).ok());
        else
            undo.undo();
        EXPECT_LE(changes, 2) << (toTrash ? "to the Trash" : "back") << ": one change for the list, one for its save";
        for (QMEntry* entry : entries)
            EXPECT_EQ(entry->inTrashJournal(), toTrash);
        EXPECT_FALSE(context().hasChanges());
    }
}

TEST_F(QMTrashTest, undo_leaves_out_an_entry_deleted_since_the_trash)
{
    QMJournal* travel = journal(QStringLiteral("Travel"));
    QMEntry* kept = savedEntry(travel);
    QMEntry* gone = savedEntry(travel);
    const QString keptID = kept->uuid();
    QMUndoManager undo;
    auto manager = std::make_shared<TrashManager>();
    manager->setUndoManager(&undo);
    ASSERT_TRUE(manager->trashEntries({ kept, gone }).ok());

    // Deleted for good elsewhere (another window's Empty Trash, a sync pass).
    context().deleteObject(gone);
    // Commits the deletion while the undo step, registered for both entries, is still waiting. The
    // test does not touch the deleted entry after this.
    QMTestStore::save(context());

    undo.undo();
    EXPECT_EQ(kept->journal(), travel);
    EXPECT_FALSE(context().hasChanges());
    // A count of 1 shows that the undo did not bring the deleted entry back.
    EXPECT_EQ(QMEntryQueries::totalEntryCount(context()), 1);
    undo.redo();
    EXPECT_TRUE(kept->inTrashJournal());
    EXPECT_EQ(kept->uuid(), keptID);
}

TEST_F(QMTrashTest, empty_lists_still_register_undo_and_delete_clears_it)
{
    QMUndoManager undo;
    auto manager = std::make_shared<TrashManager>();
    manager->setUndoManager(&undo);
    QMError error;
    // An empty list counts as success and still adds a step, named with the count 0.
    EXPECT_TRUE(manager->trashEntries({}, &error));
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Move 0 to Trash"));

    QMEntry* entry = savedEntry(journal(QStringLiteral("Travel")));
    // This entry was never trashed, a case in which restoreFromTrash returns false, yet the
    // manager succeeds and counts it in the action name.
    ASSERT_TRUE(manager->restoreEntry(entry).ok());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Restore 1 Entries"));

    // Even with nothing to delete, the steps registered above are dropped.
    EXPECT_TRUE(manager->deleteEntries({}, &error));
    EXPECT_FALSE(undo.canUndo());

    // Puts a step back on the stack, so that the empty stack checked next is the result of
    // deleteEntry.
    ASSERT_TRUE(manager->trashEntries({ entry }).ok());
    ASSERT_TRUE(manager->deleteEntry(entry).ok());
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(QMEntryQueries::totalEntryCount(context()), 0);
}

} // namespace
