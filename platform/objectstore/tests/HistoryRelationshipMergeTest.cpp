// Merging another coordinator's history into a context that holds loaded
// to-many relationships: the owners on both sides of a moved or added member
// must show the change, whichever side of the relationship was set.

#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace historytest;

namespace {

// Two coordinators open the same store file. They share no objects in memory, so what one saves
// must reach the other's contexts through the history.
class HistoryRelationshipMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = storetest::newStorePath("history-relationships");
        ASSERT_TRUE(storetest::addStore(coordinator, path, historyOptions()));
        ASSERT_TRUE(storetest::addStore(writerCoordinator, path, historyOptions()));
    }

    // Reading the relationship also loads it, which the test relies on before the remote save. The
    // titles are sorted so that the result does not depend on the order of the members.
    static QStringList titles(ManagedObject* owner)
    {
        QStringList names;
        for (ManagedObject* e : owner->objectsForKey(QStringLiteral("entries")))
            names.append(e->valueForKey(QStringLiteral("title")).toString());
        names.sort();
        return names;
    }

    QString path;
    PersistentStoreCoordinator coordinator { storetest::journalModel() };
    PersistentStoreCoordinator writerCoordinator { storetest::journalModel() };
};

TEST_F(HistoryRelationshipMerge, loaded_entries_of_both_journals_follow_a_remote_move_and_insert)
{
    struct Case {
        const char* name;
        bool fromToManySide; // set through journal.entries rather than entry.journal
    };
    // Both passes use the same store, so the second finds the first one's rows still there.
    // Objects and start token are therefore created anew in each pass.
    for (const Case& c : { Case { "through entry.journal", false }, Case { "through journal.entries", true } }) {
        SCOPED_TRACE(c.name);
        auto local = newContext(coordinator, QStringLiteral("local"));
        ManagedObject* a = local->insertNewObjectForEntityForName(QStringLiteral("Journal"));
        ManagedObject* b = local->insertNewObjectForEntityForName(QStringLiteral("Journal"));
        ManagedObject* moved = local->insertNewObjectForEntityForName(QStringLiteral("Entry"));
        moved->setValueForKey(QStringLiteral("title"), QStringLiteral("moved"));
        moved->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(a));
        ASSERT_TRUE(local->save().ok());
        // Taken after the local save, so the fetch further down returns the remote transaction
        // alone.
        const std::optional<PersistentHistoryToken> start = coordinator.currentPersistentHistoryToken();
        // Both journals' entries are loaded here before the other side saves.
        ASSERT_EQ(titles(a), QStringList { "moved" });
        ASSERT_EQ(titles(b), QStringList {});

        auto remote = newContext(writerCoordinator, QStringLiteral("remote"));
        // The local IDs are looked up in the remote context, which gives it objects of its own for
        // the same rows. Objects of one context must not be put into relationships of the other.
        ManagedObject* ra = *remote->existingObjectWithID(a->objectID());
        ManagedObject* rb = *remote->existingObjectWithID(b->objectID());
        ManagedObject* rMoved = *remote->existingObjectWithID(moved->objectID());
        ManagedObject* added = remote->insertNewObjectForEntityForName(QStringLiteral("Entry"));
        added->setValueForKey(QStringLiteral("title"), QStringLiteral("added"));
        if (c.fromToManySide) {
            // An entry has one journal, so adding it here must also take it out of the first
            // journal. The check after the save confirms that on the remote side.
            rb->addObject(QStringLiteral("entries"), rMoved);
            rb->addObject(QStringLiteral("entries"), added);
        } else {
            rMoved->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(rb));
            added->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(rb));
        }
        ASSERT_TRUE(remote->save().ok());
        ASSERT_EQ(titles(ra), QStringList {});

        const QList<PersistentHistoryTransaction> transactions = fetchAfter(coordinator, start);
        ASSERT_EQ(transactions.size(), 1);
        // The transaction is turned into a notification that carries object IDs, so the merge does
        // not depend on objects of the remote context.
        local->mergeChangesFromContextDidSaveNotification(transactions.first().objectIDNotification());

        // The first journal goes from "moved" to nothing, and the second from nothing to "added"
        // and "moved". Stale loaded lists would still show the old state.
        EXPECT_EQ(titles(a), QStringList {});
        EXPECT_EQ(titles(b), (QStringList { "added", "moved" }));
        // Compares pointers: the entry must lead to the journal object this context already holds.
        EXPECT_EQ(moved->valueForKey(QStringLiteral("journal")).value<ManagedObject*>(), b);
        // The journals' rows did not change, so saving one held here since
        // before is no conflict.
        a->setValueForKey(QStringLiteral("name"), QStringLiteral("renamed"));
        EXPECT_TRUE(local->save().ok());
    }
}

} // namespace
