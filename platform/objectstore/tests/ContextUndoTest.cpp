// Undo and redo of a context's change events through its undo manager.

#include "ContextTestSupport.h"

#include "platform/foundation/UndoManager.h"
#include "platform/objectstore/value/Values.h"

using namespace platform;
using namespace contexttest;

namespace {

// Edits one context with an undo manager attached and checks what undo and redo bring back. Each
// test starts from a saved journal, tag and entry, inserted through the coordinator before the
// context exists, so the setup leaves nothing to undo. Edits go through event(), one
// performAndWait block per change event, and object() looks objects up by ID in the current
// context. TearDown parts the context from the manager before the members are destroyed, so a test
// must leave a context in place when it ends.
class ContextUndoTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        journal = storetest::insertRow(coordinator, "Journal", { { "name", QStringLiteral("Daily") } });
        tag = storetest::insertRow(coordinator, "Tag", { { "name", QStringLiteral("red") } });
        entry = storetest::insertRow(coordinator, "Entry",
            { { "title", QStringLiteral("first") }, { "journal", QVariant::fromValue(journal) } });
        context = newContext();
        context->setUndoManager(&undo);
    }
    void TearDown() override { context->setUndoManager(nullptr); }

    // Runs `edit` as one change event.
    void event(const std::function<void()>& edit) { context->performAndWait(edit); }
    ManagedObject* object(const ManagedObjectID& id) { return context->objectWithID(id); }

    // Declared before the context, so it is destroyed after it.
    UndoManager undo;
    ManagedObjectID journal;
    ManagedObjectID tag;
    ManagedObjectID entry;
    std::unique_ptr<ManagedObjectContext> context;
};

TEST_F(ContextUndoTest, attribute_edits_undo_and_redo_one_event_at_a_time)
{
    struct Step {
        QString title;
        QVariant count;
    };
    // The middle step clears count, so undoing the last step has to bring back a null, not the
    // older 2. The states are first, second/2, third/null, fourth/4.
    const QList<Step> steps { { "second", 2 }, { "third", QVariant() }, { "fourth", 4 } };
    for (const Step& step : steps) {
        event([&] {
            object(entry)->setValueForKey("title", step.title);
            object(entry)->setValueForKey("count", step.count);
        });
    }
    // Both helpers look the entry up on each call, so they read the state after the latest undo or
    // redo.
    const auto title = [&] { return object(entry)->valueForKey("title").toString(); };
    const auto count = [&] { return object(entry)->valueForKey("count"); };

    event([&] { undo.undo(); });
    EXPECT_EQ(title(), "third");
    EXPECT_TRUE(isNullValue(count()));
    event([&] { undo.undo(); });
    EXPECT_EQ(title(), "second");
    EXPECT_EQ(count().toInt(), 2);
    event([&] { undo.undo(); });
    EXPECT_EQ(title(), "first");
    EXPECT_FALSE(context->hasChanges()) << "back at the saved values";
    EXPECT_FALSE(undo.canUndo());

    // Two redos out of three undone steps go from first over second to third. The step to fourth
    // stays on the redo stack, which the new edit below must then drop.
    event([&] { undo.redo(); });
    event([&] { undo.redo(); });
    EXPECT_EQ(title(), "third");
    EXPECT_TRUE(undo.canRedo());
    // A new edit drops the redo stack.
    event([&] { object(entry)->setValueForKey("title", QStringLiteral("branch")); });
    EXPECT_FALSE(undo.canRedo());
    // Undoing the branch edit leads to third, the state it was made from, and not to the dropped
    // fourth.
    event([&] { undo.undo(); });
    EXPECT_EQ(title(), "third");
}

TEST_F(ContextUndoTest, an_undone_insert_is_deleted_and_redo_brings_it_back_with_its_values)
{
    // Kept outside the event because the redo is expected to bring back this very object, not a
    // new one with equal values.
    ManagedObject* fresh = nullptr;
    event([&] {
        fresh = context->insertNewObjectForEntityForName("Entry");
        fresh->setValueForKey("title", QStringLiteral("new"));
        fresh->setValueForKey("journal", QVariant::fromValue(object(journal)));
    });
    event([&] { undo.undo(); });
    EXPECT_TRUE(context->insertedObjects().isEmpty());
    // The undo must also take the new entry out of the journal's inverse collection, leaving just
    // the saved one.
    EXPECT_EQ(object(journal)->objectsForKey("entries"), QList<ManagedObject*> { object(entry) });

    event([&] { undo.redo(); });
    ASSERT_EQ(context->insertedObjects(), QList<ManagedObject*> { fresh });
    EXPECT_EQ(fresh->valueForKey("title").toString(), "new");
    EXPECT_EQ(fresh->objectForKey("journal"), object(journal));
    EXPECT_EQ(object(journal)->objectsForKey("entries").size(), 2);
    // The object that went through undo and redo must still be in a state the store accepts.
    saveOrFail(*context);
}

TEST_F(ContextUndoTest, an_undone_delete_restores_values_and_relationships_also_after_save)
{
    event([&] { object(entry)->addObject("tags", object(tag)); });
    saveOrFail(*context);
    // Drops the step that added the tag, so the deletion below is the only thing to undo.
    undo.removeAllActions();

    ManagedObject* gone = object(entry);
    event([&] { context->deleteObject(gone); });
    // Deleting the entry must empty the inverse side of both relationships. The loop then checks
    // that undo fills them again.
    EXPECT_TRUE(object(journal)->objectsForKey("entries").isEmpty());
    EXPECT_TRUE(object(tag)->objectsForKey("entries").isEmpty());

    struct Case {
        const char* name;
        bool saveFirst;
    };
    // The order matters: the first pass undoes the deletion and so leaves a redo step, which the
    // second pass uses to delete again. It then saves, and the undo has to restore an entry whose
    // row has already gone from the store.
    for (const Case& c : { Case { "unsaved deletion", false }, Case { "saved deletion", true } }) {
        SCOPED_TRACE(c.name);
        if (c.saveFirst) {
            event([&] { undo.redo(); });
            saveOrFail(*context);
        }
        event([&] { undo.undo(); });
        ASSERT_EQ(gone->managedObjectContext(), context.get());
        EXPECT_FALSE(gone->isDeleted());
        EXPECT_EQ(gone->valueForKey("title").toString(), "first");
        EXPECT_EQ(gone->objectForKey("journal"), object(journal));
        EXPECT_EQ(gone->objectsForKey("tags"), QList<ManagedObject*> { object(tag) });
        EXPECT_EQ(object(tag)->objectsForKey("entries"), QList<ManagedObject*> { gone });
    }
    // The re-inserted entry saves as a new row with its relationships.
    saveOrFail(*context);
    // A second context reads what the store holds, not the objects of the context under test. One
    // title means the entry was neither lost nor stored twice.
    auto check = newContext();
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    EXPECT_EQ(fetchTitles(*check, request), QStringList { "first" });
}

TEST_F(ContextUndoTest, one_event_is_one_undo_step_and_no_manager_records_nothing)
{
    // Four changes of different sorts, two of them to the same key. A single undo must pass over
    // "a" and go straight back to the saved "first".
    event([&] {
        object(entry)->setValueForKey("title", QStringLiteral("a"));
        object(entry)->setValueForKey("title", QStringLiteral("b"));
        object(entry)->addObject("tags", object(tag));
        context->insertNewObjectForEntityForName("Tag");
    });
    event([&] { undo.undo(); });
    EXPECT_FALSE(undo.canUndo()) << "the whole event was one step";
    EXPECT_EQ(object(entry)->valueForKey("title").toString(), "first");
    EXPECT_TRUE(object(entry)->objectsForKey("tags").isEmpty());
    EXPECT_TRUE(context->insertedObjects().isEmpty());

    // With the stacks emptied and the manager detached, a recorded edit would show up in canUndo.
    undo.removeAllActions();
    context->setUndoManager(nullptr);
    event([&] { object(entry)->setValueForKey("title", QStringLiteral("c")); });
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ContextUndoTest, undo_posts_objects_did_change_and_outliving_managers_do_nothing)
{
    // A center of its own, declared outside the context, which is destroyed further down while the
    // center still exists.
    NotificationCenter center;
    context->setNotificationCenter(center);
    QList<QVariantMap> posted;
    ObserverToken token = center.addObserver(ManagedObjectContextObjectsDidChangeNotification, context.get(), {},
        [&](const Notification& n) { posted.append(n.userInfo); });
    event([&] { object(entry)->setValueForKey("title", QStringLiteral("x")); });
    // Discards what the edit posted, so the count of one below belongs to the undo alone.
    posted.clear();
    event([&] { undo.undo(); });
    ASSERT_EQ(posted.size(), 1);
    // The posted list is searched for the entry's ID, not for an object pointer.
    EXPECT_TRUE(posted[0].value(NSUpdatedObjectsKey).toList().contains(QVariant::fromValue(entry)));

    // The manager outlives the context: its actions no longer touch it.
    context->setUndoManager(nullptr);
    context.reset();
    // The undo above had left a step to redo. Running redo now must not reach the destroyed
    // context, and no step may remain afterwards.
    undo.redo();
    EXPECT_FALSE(undo.canRedo());
    // TearDown calls through this pointer, so it must not stay empty.
    context = newContext();
}

} // namespace
