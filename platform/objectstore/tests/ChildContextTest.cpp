// Child contexts: they see their parent's unsaved state and save into the
// parent, not the store.

#include "ContextTestSupport.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include "platform/foundation/UndoManager.h"

using namespace platform;
using namespace contexttest;

namespace {

// Builds a chain of store, parent and child. The store holds one journal with the entries e0, e1
// and e2; parent and child start without changes, so what a test finds in them is its own doing.
class ChildContextTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        auto setup = newContext();
        ManagedObject* journal = setup->insertNewObjectForEntityForName("Journal");
        journal->setValueForKey("name", QStringLiteral("Work"));
        QList<ManagedObject*> inserted;
        // The number in the title is also the count and the index in saved: saved[1] is "e1" with
        // count 1.
        for (int i = 0; i < 3; ++i) {
            inserted.append(setup->insertNewObjectForEntityForName("Entry"));
            inserted.last()->setValueForKey("title", QStringLiteral("e%1").arg(i));
            inserted.last()->setValueForKey("count", i);
            // Just the to-one side is set. The tests read the journal's "entries" as the other
            // side of the same relationship.
            inserted.last()->setValueForKey("journal", QVariant::fromValue(journal));
        }
        saveOrFail(*setup);
        journalID = journal->objectID();
        for (ManagedObject* e : inserted)
            saved.append(e->objectID());
        parent = newContext();
        child = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
        // The child is given a parent and no coordinator, so whatever it reads or saves passes
        // through the parent.
        child->setParentContext(parent.get());
    }

    // Sorted by title, so that a test can compare the fetched titles with a fixed list.
    FetchRequest entriesByTitle()
    {
        FetchRequest request;
        request.entityName = "Entry";
        request.sortDescriptors = { { "title", true, false } };
        return request;
    }

    ManagedObjectID journalID;
    QList<ManagedObjectID> saved;
    // The child holds its parent by plain pointer. Members are destroyed in reverse order, so the
    // parent must stay declared before the child to outlive it.
    std::unique_ptr<ManagedObjectContext> parent;
    std::unique_ptr<ManagedObjectContext> child;
};

// Leaves an insert, an edit and a deletion unsaved in the parent, then asks the child by fetch,
// count, id and relationship. An answer taken straight from the store would be wrong in each case.
TEST_F(ChildContextTest, a_child_sees_the_parents_unsaved_state)
{
    ManagedObject* pending = parent->insertNewObjectForEntityForName("Entry");
    pending->setValueForKey("title", QStringLiteral("pending"));
    parent->objectWithID(saved[0])->setValueForKey("title", QStringLiteral("renamed"));
    parent->deleteObject(parent->objectWithID(saved[1]));

    // The child has a private queue, so it is used inside its own block. The call returns when the
    // block is done, which is why capturing locals by reference works.
    child->performAndWait([&] {
        // e0 appears under its new title, e1 is gone, e2 is untouched, and the parent's new entry
        // is there although it has no row yet.
        EXPECT_EQ(fetchTitles(*child, entriesByTitle()), (QStringList { "e2", "pending", "renamed" }));
        FetchRequest filtered = entriesByTitle();
        filtered.predicate = Expression::keyPath("title").beginsWith(Expression::constant("re"));
        // Matches "renamed". In the store that entry is still called "e0", so a predicate applied
        // to the rows alone would count 0.
        EXPECT_EQ(*child->countForFetchRequest(filtered), 1);
        ManagedObject* mirror = child->objectWithID(pending->objectID());
        ASSERT_NE(mirror, nullptr);
        // Same id, but another object: an object belongs to one context, and the child must not
        // hand out the parent's.
        EXPECT_NE(mirror, pending);
        EXPECT_EQ(mirror->valueForKey("title").toString(), "pending");
        // Three entries less the one the parent deleted; the pending entry was given no journal.
        EXPECT_EQ(child->objectWithID(journalID)->objectsForKey("entries").size(), 2);
        // The row of e1 is still in the store, yet the parent's unsaved deletion is enough to make
        // the lookup fail.
        EXPECT_TRUE(storetest::failedWith(
            child->existingObjectWithID(saved[1]), QMCocoaErrorDomain, NSManagedObjectReferentialIntegrityError));
    });
}

// Follows an insert, an edit and a deletion down both steps: the child's save moves them into the
// parent, and the parent's save moves them into the store.
TEST_F(ChildContextTest, a_child_save_goes_into_the_parent_only)
{
    ManagedObjectID insertedID;
    child->performAndWait([&] {
        ManagedObject* journal = child->objectWithID(journalID);
        ManagedObject* fresh = child->insertNewObjectForEntityForName("Entry");
        fresh->setValueForKey("title", QStringLiteral("from child"));
        fresh->setValueForKey("journal", QVariant::fromValue(journal));
        child->objectWithID(saved[0])->setValueForKey("title", QStringLiteral("child edit"));
        child->deleteObject(child->objectWithID(saved[1]));
        saveOrFail(*child);
        EXPECT_FALSE(child->hasChanges());
        insertedID = fresh->objectID();
        // The child keeps its own object for the new entry after the save, found under the id read
        // just above.
        EXPECT_EQ(child->objectRegisteredForID(insertedID), fresh);
    });

    // The parent now holds the changes; the store does not yet.
    EXPECT_TRUE(parent->hasChanges());
    EXPECT_EQ(parent->insertedObjects().size(), 1);
    EXPECT_EQ(parent->deletedObjects().size(), 1);
    // rowOf asks the coordinator, beneath both contexts, so it shows the stored state: e0 keeps
    // its old title and the row of e1 still exists.
    EXPECT_EQ(storetest::rowOf(coordinator, saved[0]).values.value("title").toString(), "e0");
    EXPECT_TRUE(storetest::rowOf(coordinator, saved[1]).objectID.isValid());
    ManagedObject* copied = parent->objectRegisteredForID(insertedID);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->valueForKey("title").toString(), "from child");
    // Compares pointers: the copy has to refer to the parent's own journal object, not to the
    // child's.
    EXPECT_EQ(copied->objectForKey("journal"), parent->objectWithID(journalID));
    EXPECT_EQ(parent->objectWithID(journalID)->objectsForKey("entries").size(), 3);

    saveOrFail(*parent);
    EXPECT_EQ(storetest::rowOf(coordinator, saved[0]).values.value("title").toString(), "child edit");
    // A row that does not exist comes back with an invalid id; before the parent's save the same
    // question gave a valid one.
    EXPECT_FALSE(storetest::rowOf(coordinator, saved[1]).objectID.isValid());
    // Three saved entries, one deleted, one added.
    EXPECT_EQ(coordinator.destinationObjectIDs(journalID, "entries")->size(), 3);
    // Lets the child drop its objects on its own queue before the fixture is taken down.
    child->performAndWait([&] { child->reset(); });
}

// Counts its awakenings; a new one takes a title and a number of its own,
// as entity classes give identifiers and defaults.
int awakeCount = 0;
// Log of the two child-save hooks in the order they ran, so a test can check the order as well as
// the contents.
QStringList childSaveAwakenings;

// Stands in for the plain Entry class in both contexts. Its records are kept in globals because
// the contexts create the instances, and those of child and parent have to write to the same
// place.
class AwakenedEntry : public ManagedObject {
public:
    void awakeFromInsert() override
    {
        ++awakeCount;
        // The number goes into the title, so the title tells which awakening set it: a copy awoken
        // a second time would be called "awake 2".
        setPrimitiveValueForKey("title", QStringLiteral("awake %1").arg(awakeCount));
        setPrimitiveValueForKey("count", awakeCount);
    }
    void awakeFromInsertByChildSave() override
    {
        // Title and body come from different places, the awakening and the test. Finding both here
        // shows that the copy already held the child's values when the hook ran.
        childSaveAwakenings.append(
            QStringLiteral("%1/%2").arg(valueForKey("title").toString(), valueForKey("body").toString()));
    }
    // Reads the child's object, whose context waits for the parent's copy.
    void takeDerivedStateOfChild(const ManagedObject& child) override
    {
        // True when the object passed in belongs to some context other than this object's own. An
        // object of the same context, or of none, is logged as "another".
        const bool childs = child.managedObjectContext() && child.managedObjectContext() != managedObjectContext();
        childSaveAwakenings.append(QStringLiteral("from %1 (%2)")
                                       .arg(child.changedValues().value("title").toString(),
                                           childs ? QStringLiteral("the child's") : QStringLiteral("another")));
    }
};

// Puts AwakenedEntry in place for the lifetime of one local variable. It must exist before the
// first Entry is inserted, and it clears the records so that earlier tests leave no trace in the
// counts.
struct AwakenedEntries {
    AwakenedEntries()
    {
        awakeCount = 0;
        childSaveAwakenings.clear();
        ManagedObject::registerClass("Entry", [] { return std::make_unique<AwakenedEntry>(); });
    }
    // Takes the factory away again, so that later tests in the same run do not get this class.
    ~AwakenedEntries() { ManagedObject::registerClass("Entry", nullptr); }
};

TEST_F(ChildContextTest, an_object_a_child_saves_into_its_parent_keeps_what_its_awakening_set)
{
    // Stays until the end of the test, so the parent's copy and the parent's own insert below use
    // the class as well.
    const AwakenedEntries classes;
    ManagedObjectID insertedID;
    child->performAndWait([&] {
        ManagedObject* fresh = child->insertNewObjectForEntityForName("Entry");
        fresh->setValueForKey("body", QStringLiteral("written in the child"));
        fresh->setValueForKey("journal", QVariant::fromValue(child->objectWithID(journalID)));
        saveOrFail(*child);
        insertedID = fresh->objectID();
    });

    // Awoken once, in the child; the parent's copy was given the child's
    // object, then told of the child's save, once it held the child's values.
    EXPECT_EQ(awakeCount, 1);
    // The order matters: the copy is first shown the child's object, and is told of the save
    // afterwards.
    EXPECT_EQ(childSaveAwakenings,
        (QStringList { QStringLiteral("from awake 1 (the child's)"), QStringLiteral("awake 1/written in the child") }));
    ManagedObject* copied = parent->objectRegisteredForID(insertedID);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->valueForKey("title").toString(), "awake 1");
    EXPECT_EQ(copied->valueForKey("count").toInt(), 1);
    EXPECT_EQ(copied->objectForKey("journal"), parent->objectWithID(journalID));

    saveOrFail(*parent);
    // The id is asked of the copy again after the parent's save, instead of reusing the one noted
    // in the child.
    const RowSnapshot row = storetest::rowOf(coordinator, copied->objectID());
    EXPECT_EQ(row.values.value("title").toString(), "awake 1");
    EXPECT_EQ(row.values.value("body").toString(), "written in the child");
    // An object inserted in the parent itself is still awoken.
    EXPECT_NE(dynamic_cast<AwakenedEntry*>(parent->insertNewObjectForEntityForName("Entry")), nullptr);
    EXPECT_EQ(awakeCount, 2);
    child->performAndWait([&] { child->reset(); });
}

// New objects a child saves reach the parent as the child held them (a
// default the child cleared stays cleared, to-ones and to-manys point at
// the parent's copies) and the store as that, whether or not the parent
// records undo steps (the copies take the values whole only without).
TEST_F(ChildContextTest, new_objects_of_a_child_reach_the_parent_and_the_store_as_the_child_held_them)
{
    for (const bool withUndo : { false, true }) {
        SCOPED_TRACE(withUndo ? "parent with undo" : "parent without undo");
        UndoManager undo;
        // The parent gets a plain pointer to a local of this round, so it is detached again before
        // the round ends.
        parent->setUndoManager(withUndo ? &undo : nullptr);
        ManagedObjectID journal;
        ManagedObjectID first;
        ManagedObjectID second;
        ManagedObjectID tag;
        child->performAndWait([&] {
            ManagedObject* j = child->insertNewObjectForEntityForName("Journal");
            j->setValueForKey("name", QStringLiteral("Fresh"));
            j->setValueForKey("hidden", QVariant()); // cleared: no default comes back
            ManagedObject* t = child->insertNewObjectForEntityForName("Tag");
            t->setValueForKey("name", QStringLiteral("walks"));
            ManagedObject* a = child->insertNewObjectForEntityForName("Entry");
            a->setValueForKey("title", QStringLiteral("first"));
            a->setValueForKey("journal", QVariant::fromValue(j));
            a->setValueForKey("tags", QVariant::fromValue(QList<ManagedObject*> { t }));
            ManagedObject* b = child->insertNewObjectForEntityForName("Entry");
            b->setValueForKey("title", QStringLiteral("second"));
            b->setValueForKey("count", 2);
            // This entry joins a journal that is already stored, while the first one joins a
            // journal new in the same save. The parent has to resolve both kinds of destination.
            b->setValueForKey("journal", QVariant::fromValue(child->objectWithID(journalID)));
            saveOrFail(*child);
            journal = j->objectID();
            first = a->objectID();
            second = b->objectID();
            tag = t->objectID();
        });

        ManagedObject* j = parent->objectRegisteredForID(journal);
        ManagedObject* a = parent->objectRegisteredForID(first);
        ManagedObject* b = parent->objectRegisteredForID(second);
        ManagedObject* t = parent->objectRegisteredForID(tag);
        ASSERT_TRUE(j && a && b && t);
        EXPECT_FALSE(j->valueForKey("hidden").isValid()) << j->valueForKey("hidden").toString().toStdString();
        EXPECT_EQ(a->valueForKey("title").toString(), "first");
        EXPECT_EQ(a->objectForKey("journal"), j);
        EXPECT_EQ(a->objectsForKey("tags"), QList<ManagedObject*> { t });
        // Neither the tag nor the new journal was given its entries directly. Both lists follow
        // from what was set on the first entry.
        EXPECT_EQ(t->objectsForKey("entries"), QList<ManagedObject*> { a });
        EXPECT_EQ(j->objectsForKey("entries"), QList<ManagedObject*> { a });
        EXPECT_EQ(b->valueForKey("count").toInt(), 2);
        EXPECT_EQ(b->objectForKey("journal"), parent->objectWithID(journalID));
        EXPECT_TRUE(b->objectsForKey("tags").isEmpty());
        // Journal, tag and two entries. The count is 4 in the second round too, because the
        // parent's save ended the first round's inserts.
        EXPECT_EQ(parent->insertedObjects().size(), 4);

        saveOrFail(*parent);
        const RowSnapshot journalRow = storetest::rowOf(coordinator, j->objectID());
        EXPECT_EQ(journalRow.values.value("name").toString(), "Fresh");
        EXPECT_FALSE(journalRow.values.value("hidden").isValid());
        EXPECT_EQ(storetest::rowOf(coordinator, a->objectID()).values.value("journal").value<ManagedObjectID>(),
            j->objectID());
        EXPECT_EQ(coordinator.destinationObjectIDs(a->objectID(), "tags")->size(), 1);
        EXPECT_EQ(storetest::rowOf(coordinator, b->objectID()).values.value("count").toInt(), 2);
        // Three entries from SetUp and one more per round: 4 after the first, 5 after the second.
        EXPECT_EQ(coordinator.destinationObjectIDs(journalID, "entries")->size(), 4 + (withUndo ? 1 : 0));
        parent->setUndoManager(nullptr);
        child->performAndWait([&] { child->reset(); });
    }
}

// Runs on another model, one whose Owner has the ordered to-many "steps".
class ChildContextOrderedTest : public ContextTest {
protected:
    ChildContextOrderedTest()
        : ContextTest(deleteRulesModel())
    {
    }
};

// An ordered to-many of a new object keeps its order through the parent
// into the store.
TEST_F(ChildContextOrderedTest, a_new_objects_ordered_members_keep_their_order_through_the_parent)
{
    auto parent = newContext();
    ManagedObjectContext child(ManagedObjectContextConcurrencyType::PrivateQueue);
    // The child is declared after its parent and so is destroyed before it, as the plain pointer
    // needs.
    child.setParentContext(parent.get());
    ManagedObjectID ownerID;
    child.performAndWait([&] {
        ManagedObject* owner = child.insertNewObjectForEntityForName("Owner");
        QList<ManagedObject*> steps;
        // c, a, b is neither sorted nor sorted backwards, so a list put in order by name on the
        // way would be noticed.
        for (const char* name : { "c", "a", "b" }) {
            steps.append(child.insertNewObjectForEntityForName("Item"));
            steps.last()->setValueForKey("name", QString::fromLatin1(name));
        }
        owner->setValueForKey("steps", QVariant::fromValue(steps));
        saveOrFail(child);
        ownerID = owner->objectID();
    });
    const auto names = [](const QList<ManagedObject*>& objects) {
        QStringList list;
        for (ManagedObject* o : objects)
            list.append(o->valueForKey("name").toString());
        return list;
    };
    ManagedObject* owner = parent->objectRegisteredForID(ownerID);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(names(owner->objectsForKey("steps")), (QStringList { "c", "a", "b" }));
    saveOrFail(*parent);

    auto reader = newContext();
    // A fresh context has no unsaved state to lean on, so the order it shows was read from the
    // store.
    EXPECT_EQ(names(reader->objectWithID(owner->objectID())->objectsForKey("steps")), (QStringList { "c", "a", "b" }));
    child.performAndWait([&] { child.reset(); });
}

} // namespace
