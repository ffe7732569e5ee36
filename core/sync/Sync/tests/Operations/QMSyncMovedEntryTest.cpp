// Following journal moves from the identities they left behind, with the
// tombstones the entries themselves record when the user moves or deletes
// them.
#include "core/sync/Sync/Operations/QMSyncMovedEntry.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <gtest/gtest.h>

namespace moved_entry_test {

// Works on the main context, and its helpers save after each step, so a lookup sees the tombstones
// of finished moves and deletions.
class QMSyncMovedEntryTest : public ::testing::Test {
protected:
    QMJournal* journal(const QString& syncJournalID)
    {
        QMJournal* made = QMJournal::insertInManagedObjectContext(&main());
        made->setName(syncJournalID);
        made->setSyncJournalID(syncJournalID);
        QMTestStore::save(main());
        return made;
    }
    QMEntry* entry(QMJournal* in, const QString& text)
    {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&main());
        made->setJournal(in);
        made->setMarkdownText(text);
        QMTestStore::save(main());
        return made;
    }
    // A move as the user makes it, saved.
    QString moveAway(QMEntry* moved, QMJournal* to)
    {
        // Read before the move, because the entry gets a new uuid when it changes journals. The
        // old one is returned as the identity left behind.
        const QString left = moved->uuid();
        moved->setJournal(to);
        QMTestStore::save(main());
        EXPECT_NE(moved->uuid(), left);
        return left;
    }
    QMEntry* follow(const QString& journalID, const QString& uuid)
    {
        // Gives the live entry that the old identity leads to, or null if the trail ends nowhere.
        return QMSyncMovedEntry(QMSyncEntryIdentifier(journalID, uuid), main());
    }
    QMManagedObjectContext& main() { return store.mainContext(); }

    QMTestStore store;
};

TEST_F(QMSyncMovedEntryTest, every_identity_a_moved_entry_left_behind_leads_to_it)
{
    QMJournal* first = journal(QStringLiteral("J1"));
    QMJournal* second = journal(QStringLiteral("J2"));
    QMJournal* third = journal(QStringLiteral("J3"));
    QMEntry* moved = entry(first, QStringLiteral("travels"));
    const QString fromFirst = moveAway(moved, second);
    EXPECT_EQ(follow(QStringLiteral("J1"), fromFirst), moved);

    // After the second move the entry has had three identities. The one from "J1" is now two moves
    // old and must still arrive at the same entry, not stop at the one left in "J2".
    const QString fromSecond = moveAway(moved, third);
    EXPECT_EQ(follow(QStringLiteral("J1"), fromFirst), moved);
    EXPECT_EQ(follow(QStringLiteral("J2"), fromSecond), moved);
    // The uuid alone is not enough; the journal of the identity has to match as well.
    EXPECT_EQ(follow(QStringLiteral("J2"), fromFirst), nullptr) << "the identity was never in J2";

    // Both moves were recorded, but with the entry itself deleted there is nothing left to arrive
    // at.
    main().deleteObject(moved);
    QMTestStore::save(main());
    EXPECT_EQ(follow(QStringLiteral("J1"), fromFirst), nullptr) << "the moved entry is gone too";
}

TEST_F(QMSyncMovedEntryTest, a_deleted_or_a_never_moved_identity_leads_nowhere)
{
    QMJournal* first = journal(QStringLiteral("J1"));
    QMEntry* deleted = entry(first, QStringLiteral("gone"));
    QMEntry* staying = entry(first, QStringLiteral("stays"));
    // Copied before the deletion, since the object should not be asked for it afterwards.
    const QString deletedUUID = deleted->uuid();
    main().deleteObject(deleted);
    QMTestStore::save(main());
    EXPECT_EQ(follow(QStringLiteral("J1"), deletedUUID), nullptr);
    // This entry exists under exactly this identity, yet the answer is null: the lookup follows
    // moves and does not find entries where they are.
    EXPECT_EQ(follow(QStringLiteral("J1"), staying->uuid()), nullptr);
    EXPECT_EQ(follow(QStringLiteral("J1"), QStringLiteral("UNKNOWN")), nullptr);
}

} // namespace moved_entry_test
