// Merge policies: how a context's save resolves rows another writer changed
// since the context read them.

#include "ContextTestSupport.h"

#include "platform/objectstore/store/StoreConstants.h"

using namespace platform;
using namespace contexttest;

namespace {

// Labels each case for SCOPED_TRACE, so a failed expectation names the policy being run. The "?"
// is reached only by a value outside the enumerators listed.
const char* policyName(MergePolicy policy)
{
    switch (policy) {
    case MergePolicy::None:
        return "None";
    case MergePolicy::Error:
        return "Error";
    case MergePolicy::MergeByPropertyStoreTrump:
        return "StoreTrump";
    case MergePolicy::MergeByPropertyObjectTrump:
        return "ObjectTrump";
    case MergePolicy::Overwrite:
        return "Overwrite";
    case MergePolicy::Rollback:
        return "Rollback";
    }
    return "?";
}

// One entry saved in a fresh store, a context (`saving`, with the merge
// policy under test) that has read it, and another writer's context.
struct Scenario {
    // Builds the state from which both writers start: title t0, body b0, count 1, journal j0. When
    // the store can't be added the constructor returns early and leaves `saving`, `other` and
    // `entry` null, so a test has to check `store` before it touches them.
    explicit Scenario(MergePolicy policy)
    {
        store = storetest::addStore(coordinator, storetest::newStorePath("merge-policy"));
        if (!store)
            return;
        auto setup = newContext();
        ManagedObject* j0 = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* mine = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* theirs = setup->insertNewObjectForEntityForName("Journal");
        ManagedObject* e = setup->insertNewObjectForEntityForName("Entry");
        e->setValueForKey("title", QStringLiteral("t0"));
        e->setValueForKey("body", QStringLiteral("b0"));
        e->setValueForKey("count", 1);
        e->setValueForKey("journal", QVariant::fromValue(j0));
        const QMStatus saved = setup->save();
        EXPECT_TRUE(saved.ok());
        // An inserted object has a temporary ID until it is saved, so the IDs that the other
        // contexts look up are read only now.
        entryID = e->objectID();
        myJournal = mine->objectID();
        theirJournal = theirs->objectID();

        saving = newContext();
        other = newContext();
        saving->setMergePolicy(policy);
        entry = saving->objectWithID(entryID);
        entry->valueForKey("title"); // the row this context saw
    }

    // Each context gets the address of this Scenario's coordinator, so two contexts share a store
    // without sharing objects. No context may outlive the Scenario.
    std::unique_ptr<ManagedObjectContext> newContext()
    {
        auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
        context->setPersistentStoreCoordinator(&coordinator);
        return context;
    }

    // Reads through the coordinator and not through a context, so unsaved changes don't show. For
    // a deleted row the result has an invalid objectID, which the deletion test relies on.
    RowSnapshot storedEntry() { return storetest::rowOf(coordinator, entryID); }

    // Declared before the contexts, and so destroyed after them: they are given a pointer to it.
    PersistentStoreCoordinator coordinator { storetest::journalModel() };
    std::shared_ptr<PersistentStore> store;
    ManagedObjectID entryID;
    ManagedObjectID myJournal;
    ManagedObjectID theirJournal;
    std::unique_ptr<ManagedObjectContext> saving;
    std::unique_ptr<ManagedObjectContext> other;
    ManagedObject* entry = nullptr;
};

using MergePolicyTest = ContextTest;

TEST_F(MergePolicyTest, a_new_context_uses_the_error_policy)
{
    EXPECT_EQ(newContext()->mergePolicy(), MergePolicy::Error);
}

// Both sides change the title and the journal; only the saving context
// changes the body, only the other writer the count. The saving context
// also inserts a tag, which is in no conflict.
TEST_F(MergePolicyTest, each_policy_resolves_a_property_conflict)
{
    struct Case {
        MergePolicy policy;
        // False means that the save must fail with NSManagedObjectMergeError. The columns below
        // then describe the stored row only, since the entry in memory keeps its own unsaved
        // values.
        bool saves;
        // Held by the store and by the saving context afterwards.
        const char* title;
        const char* body;
        int count;
        bool myJournalWins;
    };
    // Count tells merging from overwriting. The saving context read 1 and the other writer stored
    // 2: ObjectTrump leaves the 2, because count wasn't changed here, while Overwrite writes the
    // row as this context holds it and puts 1 back. Body tells StoreTrump from Rollback:
    // StoreTrump keeps the unopposed "mine", Rollback drops the changes to the entry and ends with
    // b0.
    const Case cases[] = {
        { MergePolicy::Error, false, "theirs", "b0", 2, false },
        { MergePolicy::None, false, "theirs", "b0", 2, false },
        { MergePolicy::MergeByPropertyStoreTrump, true, "theirs", "mine", 2, false },
        { MergePolicy::MergeByPropertyObjectTrump, true, "mine", "mine", 2, true },
        { MergePolicy::Overwrite, true, "mine", "mine", 1, true },
        { MergePolicy::Rollback, true, "theirs", "b0", 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(policyName(c.policy));
        // Each case gets a new store, so the row written under one policy can't affect the next.
        Scenario pair(c.policy);
        ASSERT_TRUE(pair.store);
        const ManagedObjectID entryID = pair.entryID;
        ManagedObject* theirs = pair.other->objectWithID(entryID);
        theirs->setValueForKey("title", QStringLiteral("theirs"));
        theirs->setValueForKey("count", 2);
        theirs->setValueForKey("journal", QVariant::fromValue(pair.other->objectWithID(pair.theirJournal)));
        // This save must come between the read in Scenario's constructor and the save under test;
        // that order is what makes the saving context's row out of date.
        ASSERT_TRUE(pair.other->save().ok());

        pair.entry->setValueForKey("title", QStringLiteral("mine"));
        pair.entry->setValueForKey("body", QStringLiteral("mine"));
        pair.entry->setValueForKey("journal", QVariant::fromValue(pair.saving->objectWithID(pair.myJournal)));
        ManagedObject* tag = pair.saving->insertNewObjectForEntityForName("Tag");
        const QMStatus saved = pair.saving->save();

        // Taken before the follow-up save below changes count to 7.
        const RowSnapshot row = pair.storedEntry();
        const qint64 expectedJournal = (c.myJournalWins ? pair.myJournal : pair.theirJournal).primaryKey();
        if (!c.saves) {
            ASSERT_FALSE(saved.ok());
            EXPECT_TRUE(saved.error().is(QMCocoaErrorDomain, NSManagedObjectMergeError));
            // Nothing written, the context keeps its changes.
            EXPECT_TRUE(tag->isInserted());
            EXPECT_TRUE(tag->objectID().isTemporaryID());
            EXPECT_EQ(pair.entry->valueForKey("title").toString(), "mine");
            EXPECT_EQ(pair.entry->valueForKey("body").toString(), "mine");
            EXPECT_TRUE(pair.saving->hasChanges());
        } else {
            ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
            // Holds for Rollback as well: giving up the changes to the entry leaves nothing
            // pending, and the tag is still saved.
            EXPECT_FALSE(pair.saving->hasChanges());
            EXPECT_FALSE(tag->objectID().isTemporaryID());
            EXPECT_TRUE(storetest::rowOf(pair.coordinator, tag->objectID()).objectID.isValid());
            // The object in memory has to follow the resolved row without an explicit refresh.
            // Under StoreTrump its title turns from "mine" into "theirs" during the save.
            EXPECT_EQ(pair.entry->valueForKey("title").toString(), c.title);
            EXPECT_EQ(pair.entry->valueForKey("body").toString(), c.body);
            EXPECT_EQ(pair.entry->valueForKey("count").toInt(), c.count);
            ManagedObject* journal = pair.entry->objectForKey("journal");
            ASSERT_NE(journal, nullptr);
            EXPECT_EQ(journal->objectID().primaryKey(), expectedJournal);
        }
        EXPECT_EQ(row.values.value("title").toString(), c.title);
        EXPECT_EQ(row.values.value("body").toString(), c.body);
        EXPECT_EQ(row.values.value("count").toInt(), c.count);
        EXPECT_EQ(row.values.value("journal").value<ManagedObjectID>().primaryKey(), expectedJournal);

        // Whatever the policy did, the context now saves cleanly on top.
        if (c.saves) {
            // 7 differs from both 1 and 2, so there is a real change to write whichever count the
            // policy left.
            pair.entry->setValueForKey("count", 7);
            ASSERT_TRUE(pair.saving->save().ok());
            EXPECT_EQ(pair.storedEntry().values.value("count").toInt(), 7);
        }
    }
}

// Deletions on one or both sides.
TEST_F(MergePolicyTest, each_policy_resolves_a_deletion_conflict)
{
    enum class Here { Update, Delete };
    enum class There { Update, Delete };
    enum class Outcome { Fails, RowGone, RowKeptWithTheirTitle };
    struct Case {
        MergePolicy policy;
        Here here;
        There there;
        Outcome outcome;
    };
    // In the first two groups both MergeByProperty policies act alike: a deletion made here goes
    // through over their update, while an update made here fails when the row is gone. Overwrite
    // fails there too, as it does not insert the row anew. Rollback succeeds by accepting the
    // other writer's result. Error reports a conflict even when both sides deleted the row.
    const Case cases[] = {
        { MergePolicy::Error, Here::Delete, There::Update, Outcome::Fails },
        { MergePolicy::MergeByPropertyStoreTrump, Here::Delete, There::Update, Outcome::RowGone },
        { MergePolicy::MergeByPropertyObjectTrump, Here::Delete, There::Update, Outcome::RowGone },
        { MergePolicy::Overwrite, Here::Delete, There::Update, Outcome::RowGone },
        { MergePolicy::Rollback, Here::Delete, There::Update, Outcome::RowKeptWithTheirTitle },
        { MergePolicy::Error, Here::Update, There::Delete, Outcome::Fails },
        { MergePolicy::MergeByPropertyStoreTrump, Here::Update, There::Delete, Outcome::Fails },
        { MergePolicy::MergeByPropertyObjectTrump, Here::Update, There::Delete, Outcome::Fails },
        { MergePolicy::Overwrite, Here::Update, There::Delete, Outcome::Fails },
        { MergePolicy::Rollback, Here::Update, There::Delete, Outcome::RowGone },
        { MergePolicy::Error, Here::Delete, There::Delete, Outcome::Fails },
        { MergePolicy::MergeByPropertyObjectTrump, Here::Delete, There::Delete, Outcome::RowGone },
        { MergePolicy::Rollback, Here::Delete, There::Delete, Outcome::RowGone },
    };
    for (const Case& c : cases) {
        // The enums print as numbers, 0 for Update and 1 for Delete: "StoreTrump here 1 there 0"
        // is a local deletion against their update.
        SCOPED_TRACE(
            testing::Message() << policyName(c.policy) << " here " << int(c.here) << " there " << int(c.there));
        Scenario pair(c.policy);
        ASSERT_TRUE(pair.store);
        const ManagedObjectID entryID = pair.entryID;
        ManagedObject* theirs = pair.other->objectWithID(entryID);
        if (c.there == There::Delete)
            pair.other->deleteObject(theirs);
        else
            theirs->setValueForKey("title", QStringLiteral("theirs"));
        ASSERT_TRUE(pair.other->save().ok());

        if (c.here == Here::Delete)
            pair.saving->deleteObject(pair.entry);
        else
            pair.entry->setValueForKey("title", QStringLiteral("mine"));
        ManagedObject* tag = pair.saving->insertNewObjectForEntityForName("Tag");
        const QMStatus saved = pair.saving->save();

        const RowSnapshot row = pair.storedEntry();
        switch (c.outcome) {
        case Outcome::Fails:
            ASSERT_FALSE(saved.ok());
            EXPECT_TRUE(saved.error().is(QMCocoaErrorDomain, NSManagedObjectMergeError));
            EXPECT_TRUE(tag->isInserted());
            EXPECT_EQ(pair.entry->isDeleted(), c.here == Here::Delete);
            // The failed save wrote nothing, so the row exists exactly when the other writer only
            // updated it.
            EXPECT_EQ(row.objectID.isValid(), c.there == There::Update);
            break;
        case Outcome::RowGone:
            ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
            EXPECT_FALSE(row.objectID.isValid());
            // Looked up by ID, and `pair.entry` is left alone in this branch: the context no
            // longer registers the object, so the pointer can't be relied on.
            EXPECT_EQ(pair.saving->objectRegisteredForID(entryID), nullptr);
            EXPECT_FALSE(tag->objectID().isTemporaryID());
            break;
        case Outcome::RowKeptWithTheirTitle:
            ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
            ASSERT_TRUE(row.objectID.isValid());
            EXPECT_EQ(row.values.value("title").toString(), "theirs");
            // Rollback takes back the local deletion: the object is live again and shows the title
            // that the other writer stored.
            EXPECT_FALSE(pair.entry->isDeleted());
            EXPECT_EQ(pair.entry->valueForKey("title").toString(), "theirs");
            EXPECT_FALSE(tag->objectID().isTemporaryID());
            break;
        }
    }
}

} // namespace
