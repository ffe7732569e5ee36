// Saving contexts: willSave passes, save notifications, merging another
// context's save, conflicts, rollback and the context queues.

#include "ContextTestSupport.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/context/WillSaveChanges.h"
#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/objectstore/sql/ValueCodec.h"

#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>

using namespace platform;
using namespace contexttest;

namespace {

// How Stamped owners behave in willSave.
enum class StampMode { Once, Forever };
// The factory that makes Stamped objects takes no arguments, so the mode and the call count live
// at file scope. StampedOwners sets both before a test inserts anything.
StampMode stampMode = StampMode::Once;
int willSaveCalls = 0;

// In Once mode the first pass changes the name from null to "stamped" and the second sets the same
// value, which is no change. In Forever mode the number in the name grows with the calls ("pass
// 1", "pass 2"), so the name differs in each pass.
class Stamped : public ManagedObject {
public:
    void willSave() override
    {
        ++willSaveCalls;
        // Once: the same value every pass, so only the first pass changes it.
        setValueForKey("name",
            stampMode == StampMode::Once ? QStringLiteral("stamped") : QStringLiteral("pass %1").arg(willSaveCalls));
    }
};

// Registers Stamped for Owner for the life of the guard.
struct StampedOwners {
    // The guard must exist before the first insert, since the registered factory decides which
    // class an inserted Owner gets.
    explicit StampedOwners(StampMode mode)
    {
        stampMode = mode;
        willSaveCalls = 0;
        ManagedObject::registerClass("Owner", [] { return std::make_unique<Stamped>(); });
    }
    // A null factory takes the registration away, so that later tests do not get Stamped owners.
    ~StampedOwners() { ManagedObject::registerClass("Owner", nullptr); }
};

class WillSaveTest : public ContextTest {
protected:
    WillSaveTest()
        : ContextTest(deleteRulesModel())
    {
    }
};

TEST_F(WillSaveTest, will_save_runs_again_until_a_pass_changes_nothing)
{
    StampedOwners owners(StampMode::Once);
    auto context = newContext();
    ManagedObject* owner = context->insertNewObjectForEntityForName("Owner");
    saveOrFail(*context);
    // Pass one changes the name, pass two finds it already set and ends the loop: one object, two
    // calls.
    EXPECT_EQ(willSaveCalls, 2);
    EXPECT_EQ(storetest::rowOf(coordinator, owner->objectID()).values.value("name").toString(), "stamped");
    // Unchanged objects are not asked.
    willSaveCalls = 0;
    saveOrFail(*context);
    EXPECT_EQ(willSaveCalls, 0);
}

TEST_F(WillSaveTest, endless_will_save_changes_fail_the_save)
{
    StampedOwners owners(StampMode::Forever);
    auto context = newContext();
    context->insertNewObjectForEntityForName("Owner");
    // Calls save() directly because the failure is what the test wants to see.
    const QMStatus saved = context->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().is(ObjectStoreErrorDomain, ObjectStoreWillSaveLoopError));
    // The context holds a single object, asked once in each pass, so the number of calls equals
    // the number of passes.
    EXPECT_EQ(willSaveCalls, ManagedObjectContext::maximumWillSavePasses);
    // The failed save leaves the insert pending in the context, and the count below shows that no
    // row reached the store.
    EXPECT_TRUE(context->hasChanges());
    RowFetch spec;
    spec.entityName = "Owner";
    spec.resultType = FetchResultType::Count;
    EXPECT_EQ(coordinator.fetchRows(spec)->count, 0);
}

// Runs the test's hook in willSave and counts the calls per object.
std::function<void(ManagedObject&)> willSaveHook;
// Keyed by address, so HookedObjects clears it for each test: a new object may get the address of
// one from an earlier test and would inherit its count.
QHash<const ManagedObject*, int> willSaveCallsOf;

// Counts the call before running the hook, so a call is counted even when the hook returns early
// or changes nothing.
class Hooked : public ManagedObject {
public:
    void willSave() override
    {
        ++willSaveCallsOf[this];
        if (willSaveHook)
            willSaveHook(*this);
    }
};

// Registers Hooked for both entities for the life of the guard.
struct HookedObjects {
    // Sets the hook and empties the counts before registering the class, so no Hooked object made
    // under this guard can run with a former test's state.
    explicit HookedObjects(std::function<void(ManagedObject&)> hook)
    {
        willSaveHook = std::move(hook);
        willSaveCallsOf.clear();
        for (const char* entity : { "Owner", "Item" })
            ManagedObject::registerClass(entity, [] { return std::make_unique<Hooked>(); });
    }
    // Clearing the hook matters because it may hold references to locals of the test. Tests
    // declare those locals before the guard and the context after it, so the context goes first,
    // then the hook, then what the hook refers to.
    ~HookedObjects()
    {
        for (const char* entity : { "Owner", "Item" })
            ManagedObject::registerClass(entity, nullptr);
        willSaveHook = nullptr;
    }
};

TEST_F(WillSaveTest, a_later_pass_asks_only_the_objects_the_pass_before_changed)
{
    // Setting a name to the value it already has does not count as a change, and the counts below
    // depend on that.
    HookedObjects hooked([](ManagedObject& o) { o.setValueForKey("name", QStringLiteral("stamped")); });
    auto context = newContext();
    ManagedObject* unstamped = context->insertNewObjectForEntityForName("Owner");
    ManagedObject* stamped = context->insertNewObjectForEntityForName("Owner");
    stamped->setValueForKey("name", QStringLiteral("stamped"));
    ManagedObject* item = context->insertNewObjectForEntityForName("Item");
    item->setValueForKey("name", QStringLiteral("stamped"));
    saveOrFail(*context);
    // Only this object's name changed in pass one (null to "stamped"), so it alone is asked in
    // pass two. The other two held that value already and are asked once.
    EXPECT_EQ(willSaveCallsOf.value(unstamped), 2);
    EXPECT_EQ(willSaveCallsOf.value(stamped), 1);
    EXPECT_EQ(willSaveCallsOf.value(item), 1);
    for (ManagedObject* o : { unstamped, stamped, item })
        EXPECT_EQ(storetest::rowOf(coordinator, o->objectID()).values.value("name").toString(), "stamped");
}

TEST_F(WillSaveTest, an_object_another_will_save_changes_is_asked_again)
{
    // The owner keeps each name its willSave saw; the item renames its owner once.
    QStringList ownerSaw;
    // Owners only record what they see; the item is the one that makes changes.
    HookedObjects hooked([&](ManagedObject& o) {
        if (o.entity()->name() == "Owner") {
            ownerSaw.append(o.valueForKey("name").toString());
            return;
        }
        // The null check limits the item to one round of changes. In pass two its name is "seen",
        // so it changes nothing and the save can finish.
        if (o.valueForKey("name").isNull()) {
            o.setValueForKey("name", QStringLiteral("seen"));
            o.valueForKey("plainOwner").value<ManagedObject*>()->setValueForKey("name", QStringLiteral("touched"));
        }
    });
    auto context = newContext();
    // Inserted first, so asked first in each pass.
    ManagedObject* owner = context->insertNewObjectForEntityForName("Owner");
    owner->setValueForKey("name", QStringLiteral("kept"));
    ManagedObject* item = context->insertNewObjectForEntityForName("Item");
    // The relationship takes a QVariant holding exactly a ManagedObject*, the type the hook asks
    // for again with value<ManagedObject*>().
    item->setValueForKey("plainOwner", QVariant::fromValue(owner));
    saveOrFail(*context);
    // In pass one the owner sees "kept", and only then does the item rename it. Pass two shows it
    // "touched", so it gets to react to a change made after its own turn.
    EXPECT_EQ(ownerSaw, QStringList({ "kept", "touched" }));
    // The item is asked twice because it set its own name in pass one.
    EXPECT_EQ(willSaveCallsOf.value(item), 2);
    EXPECT_EQ(storetest::rowOf(coordinator, owner->objectID()).values.value("name").toString(), "touched");
}

TEST_F(WillSaveTest, an_object_asked_again_learns_whether_only_its_own_will_save_changed_it)
{
    // Each object stamps itself once; the item also renames its owner once.
    QHash<const ManagedObject*, QList<bool>> onlyItself;
    HookedObjects hooked([&](ManagedObject& o) {
        // Asked before the hook changes anything, so the answer concerns the pass before and not
        // the current one.
        onlyItself[&o].append(willSaveChangedOnlyItselfInLastPass(o));
        if (o.valueForKey("name").isNull())
            o.setValueForKey("name", QStringLiteral("stamped"));
        if (o.entity()->name() == "Item" && !o.valueForKey("plainOwner").isNull()) {
            ManagedObject* owner = o.valueForKey("plainOwner").value<ManagedObject*>();
            // Without this check the intent would still hold, but it keeps the hook from setting a
            // name the owner already has in pass two.
            if (owner->valueForKey("name").toString() != "renamed")
                owner->setValueForKey("name", QStringLiteral("renamed"));
        }
    });
    auto context = newContext();
    ManagedObject* owner = context->insertNewObjectForEntityForName("Owner");
    ManagedObject* item = context->insertNewObjectForEntityForName("Item");
    item->setValueForKey("plainOwner", QVariant::fromValue(owner));
    // Pass one: the owner stamps itself, then the item stamps itself and renames the owner to
    // "renamed". Pass two: no name is null and the owner is already renamed, so nothing changes
    // and each list ends with two answers.
    saveOrFail(*context);
    // First pass: nothing to tell. Second: the item changed only itself, the
    // owner was changed by the item too.
    EXPECT_EQ(onlyItself.value(item), QList<bool>({ false, true }));
    EXPECT_EQ(onlyItself.value(owner), QList<bool>({ false, false }));
    // Once the save is over there is no last pass to speak of, so the answer is false again even
    // for the item that got true.
    EXPECT_FALSE(willSaveChangedOnlyItselfInLastPass(*item));
}

// Stamps its name from a block it performs, as model code reading the
// store in willSave does.
class BlockStamped : public ManagedObject {
public:
    void willSave() override
    {
        // performAndWait returns only after the block has run, so capturing this is fine and the
        // change is in place when willSave returns.
        managedObjectContext()->performAndWait([this] { setValueForKey("name", QStringLiteral("stamped")); });
    }
};

// Same pattern as StampedOwners, but with no state to reset, as BlockStamped keeps none outside
// the object.
struct BlockStampedOwners {
    BlockStampedOwners()
    {
        ManagedObject::registerClass("Owner", [] { return std::make_unique<BlockStamped>(); });
    }
    ~BlockStampedOwners() { ManagedObject::registerClass("Owner", nullptr); }
};

TEST_F(WillSaveTest, what_will_save_changes_is_told_as_one_event_even_from_blocks_it_performs)
{
    BlockStampedOwners owners;
    auto context = newContext();
    QList<ManagedObject*> saved;
    for (int i = 0; i < 3; ++i)
        saved.append(context->insertNewObjectForEntityForName("Owner"));
    // This first save already leaves the three names at "stamped". The edits that follow are
    // needed so that willSave has something to change in the second save.
    saveOrFail(*context);
    // std::as_const keeps the range-for from detaching the QList.
    for (ManagedObject* owner : std::as_const(saved))
        owner->setValueForKey("name", QStringLiteral("edited"));
    QList<int> updatedPerEvent;
    // Added after the edits and still told of them: their event has not ended yet, and the save
    // ends it before it runs willSave.
    ObserverToken events = context->notificationCenter().addObserver(
        ManagedObjectContextObjectsDidChangeNotification, context.get(), {}, [&](const Notification& n) {
            updatedPerEvent.append(int(n.userInfo.value(NSUpdatedObjectsKey).toList().size()));
        });
    saveOrFail(*context);
    // The edits, then the three stamps together (not one event per block).
    EXPECT_EQ(updatedPerEvent, QList<int>({ 3, 3 }));
    for (ManagedObject* owner : std::as_const(saved))
        EXPECT_EQ(storetest::rowOf(coordinator, owner->objectID()).values.value("name").toString(), "stamped");
}

// Every test starts from three saved Entry rows, titles "e0" to "e2" and bodies "b0" to "b2",
// known by their ids in saved. The tests then open contexts of their own on the same coordinator.
class ContextSaveTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        auto setup = newContext();
        QList<ManagedObject*> inserted;
        for (int i = 0; i < 3; ++i) {
            ManagedObject* entry = setup->insertNewObjectForEntityForName("Entry");
            entry->setValueForKey("title", QStringLiteral("e%1").arg(i));
            entry->setValueForKey("body", QStringLiteral("b%1").arg(i));
            inserted.append(entry);
        }
        saveOrFail(*setup);
        // The ids are read after the save, because inserted objects have temporary ids until then.
        // Only ids are kept, since the setup context and its objects go away when SetUp returns.
        for (ManagedObject* entry : inserted)
            saved.append(entry->objectID());
    }

    // Returns a set so that comparisons do not depend on the order of ids in the notification. A
    // repeated id would go unnoticed for the same reason.
    static QSet<ManagedObjectID> idSet(const QVariant& list)
    {
        QSet<ManagedObjectID> ids;
        for (const QVariant& v : list.toList())
            ids.insert(v.value<ManagedObjectID>());
        return ids;
    }

    // A member of the fixture, so it outlives the contexts and observer tokens that are locals of
    // the test bodies.
    NotificationCenter center;
    QList<ManagedObjectID> saved;
};

TEST_F(ContextSaveTest, save_notifications_carry_the_saved_ids)
{
    auto context = newContext();
    context->setNotificationCenter(center);
    QStringList posted;
    Notification didSave;
    // The empty name matches every notification of this context, which lets the test check the
    // full sequence and not just the save.
    ObserverToken any = center.addObserver({}, context.get(), {}, [&](const Notification& n) {
        posted.append(n.name);
        if (n.name == ManagedObjectContextDidSaveNotification)
            didSave = n;
    });

    // One insert, one update and one delete on three different objects, so each key of the
    // notification must carry exactly one id.
    ManagedObject* fresh = context->insertNewObjectForEntityForName("Entry");
    context->objectWithID(saved[0])->setValueForKey("title", QStringLiteral("changed"));
    context->deleteObject(context->objectWithID(saved[1]));
    saveOrFail(*context);

    // The pending changes end their event before the save.
    EXPECT_EQ(posted,
        (QStringList { ManagedObjectContextObjectsDidChangeNotification, ManagedObjectContextWillSaveNotification,
            ManagedObjectContextDidSaveNotification }));
    EXPECT_EQ(didSave.object, context.get());
    // The notification has to carry the permanent id, the one other contexts can look up. It is
    // compared with the id the object has after the save.
    ASSERT_FALSE(fresh->objectID().isTemporaryID());
    EXPECT_EQ(idSet(didSave.userInfo.value(NSInsertedObjectsKey)), QSet<ManagedObjectID> { fresh->objectID() });
    EXPECT_EQ(idSet(didSave.userInfo.value(NSUpdatedObjectsKey)), QSet<ManagedObjectID> { saved[0] });
    EXPECT_EQ(idSet(didSave.userInfo.value(NSDeletedObjectsKey)), QSet<ManagedObjectID> { saved[1] });

    // A save with nothing to save posts nothing.
    posted.clear();
    saveOrFail(*context);
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ContextSaveTest, merging_a_save_keeps_this_contexts_unsaved_edits)
{
    auto writer = newContext();
    auto reader = newContext();
    writer->setNotificationCenter(center);
    // The merge runs inside the writer's save, when the notification is posted, so the reader is
    // up to date as soon as saveOrFail returns.
    ObserverToken token = center.addObserver(ManagedObjectContextDidSaveNotification, writer.get(), {},
        [&](const Notification& n) { reader->mergeChangesFromContextDidSaveNotification(n); });

    ManagedObject* mine = reader->objectWithID(saved[0]);
    ManagedObject* untouched = reader->objectWithID(saved[2]);
    ManagedObject* doomed = reader->objectWithID(saved[1]);
    mine->setValueForKey("body", QStringLiteral("reader's body"));
    // Reading the title loads the row into the reader before the writer saves. The merge must then
    // replace a value already held; an object not yet read could simply fetch the new one later.
    ASSERT_EQ(untouched->valueForKey("title").toString(), "e2");
    // The value is not needed; the read loads the object so that the merge has loaded data to
    // remove.
    doomed->valueForKey("title");

    ManagedObject* theirs = writer->objectWithID(saved[0]);
    theirs->setValueForKey("title", QStringLiteral("writer's title"));
    // Both contexts now changed the body of this row, while only the writer changed its title. The
    // checks below tell the two cases apart.
    theirs->setValueForKey("body", QStringLiteral("writer's body"));
    writer->objectWithID(saved[2])->setValueForKey("title", QStringLiteral("new e2"));
    writer->deleteObject(writer->objectWithID(saved[1]));
    ManagedObject* added = writer->insertNewObjectForEntityForName("Entry");
    added->setValueForKey("title", QStringLiteral("added"));
    saveOrFail(*writer);

    // Saved values arrive; the reader's own edit wins where it made one.
    EXPECT_EQ(mine->valueForKey("title").toString(), "writer's title");
    EXPECT_EQ(mine->valueForKey("body").toString(), "reader's body");
    EXPECT_TRUE(mine->isUpdated());
    EXPECT_EQ(untouched->valueForKey("title").toString(), "new e2");
    // A deletion saved elsewhere takes the object out of the reader's registry, so it can no
    // longer be looked up as registered.
    EXPECT_EQ(reader->objectRegisteredForID(saved[1]), nullptr);
    ASSERT_NE(reader->objectWithID(added->objectID()), nullptr);
    EXPECT_EQ(reader->objectWithID(added->objectID())->valueForKey("title").toString(), "added");

    // The merge took the new row version: saving does not conflict.
    saveOrFail(*reader);
    // The row now combines both saves: the title written first by the writer and the body written
    // afterwards by the reader.
    const RowSnapshot row = storetest::rowOf(coordinator, saved[0]);
    EXPECT_EQ(row.values.value("title").toString(), "writer's title");
    EXPECT_EQ(row.values.value("body").toString(), "reader's body");
}

TEST_F(ContextSaveTest, a_conflicting_save_fails_and_keeps_the_changes)
{
    auto first = newContext();
    auto second = newContext();
    ManagedObject* a = first->objectWithID(saved[0]);
    ManagedObject* b = second->objectWithID(saved[0]);
    // Both contexts load the row before either saves, so both hold the same version. The first
    // save then makes the second context's version out of date.
    a->valueForKey("title");
    b->valueForKey("title");
    a->setValueForKey("title", QStringLiteral("first"));
    saveOrFail(*first);

    b->setValueForKey("title", QStringLiteral("second"));
    // An unrelated insert in the same save. It shows that a conflict on one object keeps the other
    // changes pending too, instead of saving them on their own.
    ManagedObject* fresh = second->insertNewObjectForEntityForName("Tag");
    const QMStatus saved2 = second->save();
    ASSERT_FALSE(saved2.ok());
    EXPECT_TRUE(saved2.error().is(QMCocoaErrorDomain, NSManagedObjectMergeError));
    EXPECT_TRUE(second->hasChanges());
    EXPECT_EQ(b->valueForKey("title").toString(), "second");
    EXPECT_TRUE(fresh->isInserted());
    // The store still has the value of the first save, so the failed one wrote nothing over it.
    EXPECT_EQ(storetest::rowOf(coordinator, saved[0]).values.value("title").toString(), "first");

    // Refreshing with merge takes the new version; the edit survives and saves.
    second->refreshObject(b, true);
    EXPECT_EQ(b->valueForKey("title").toString(), "second");
    saveOrFail(*second);
    EXPECT_EQ(storetest::rowOf(coordinator, saved[0]).values.value("title").toString(), "second");
}

TEST_F(ContextSaveTest, refresh_all_takes_saved_values_and_keeps_edits)
{
    auto context = newContext();
    ManagedObject* edited = context->objectWithID(saved[0]);
    ManagedObject* plain = context->objectWithID(saved[1]);
    // Only the body is edited here, while the writer changes only the title. The refresh can
    // therefore be checked for keeping the edit and for taking the saved value on one object.
    edited->setValueForKey("body", QStringLiteral("mine"));
    ASSERT_EQ(plain->valueForKey("title").toString(), "e1");

    auto writer = newContext();
    writer->objectWithID(saved[0])->setValueForKey("title", QStringLiteral("t0"));
    writer->objectWithID(saved[1])->setValueForKey("title", QStringLiteral("t1"));
    saveOrFail(*writer);

    // For the edited object the saved values are replaced underneath the edit: its title goes from
    // "e0" to "t0" and its body stays "mine".
    context->refreshAllObjects();
    EXPECT_EQ(plain->valueForKey("title").toString(), "t1");
    EXPECT_EQ(edited->valueForKey("title").toString(), "t0");
    EXPECT_EQ(edited->valueForKey("body").toString(), "mine");
    // Taking newer saved values is not an edit, so the plain object must not show up among the
    // updated ones.
    EXPECT_EQ(context->updatedObjects(), QList<ManagedObject*> { edited });
}

TEST_F(ContextSaveTest, rollback_and_refresh_discard_changes)
{
    auto context = newContext();
    ManagedObject* edited = context->objectWithID(saved[0]);
    ManagedObject* removed = context->objectWithID(saved[1]);
    edited->setValueForKey("title", QStringLiteral("edited"));
    context->deleteObject(removed);
    ManagedObject* fresh = context->insertNewObjectForEntityForName("Entry");
    // Copied now, because rollback separates the new object from the context and the checks below
    // still need its id.
    const ManagedObjectID freshID = fresh->objectID();
    // Ends the event of the edit, the delete and the insert before the observer is added.
    // Otherwise these changes would be told together with those of the rollback.
    context->processPendingChanges();
    QHash<QString, QList<ManagedObjectID>> told;
    ObserverToken events = context->notificationCenter().addObserver(
        ManagedObjectContextObjectsDidChangeNotification, context.get(), {}, [&](const Notification& n) {
            // Collects the ids under every key, so the test can also check that the inserted and
            // updated keys are absent.
            for (auto it = n.userInfo.constBegin(); it != n.userInfo.constEnd(); ++it)
                for (const QVariant& id : it.value().toList())
                    told[it.key()].append(id.value<ManagedObjectID>());
        });
    // Undoes the three kinds of change differently: the edited title reads "e0" again, the deleted
    // object is no longer deleted, and the inserted one leaves the context.
    context->rollback();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(edited->valueForKey("title").toString(), "e0");
    EXPECT_FALSE(removed->isDeleted());
    EXPECT_EQ(fresh->managedObjectContext(), nullptr);
    EXPECT_EQ(context->objectRegisteredForID(freshID), nullptr);
    // Observers learn that the insert went and that the others read their
    // saved values again; a rollback with nothing to discard tells nothing.
    context->processPendingChanges();
    EXPECT_EQ(told.value(NSDeletedObjectsKey), QList<ManagedObjectID> { freshID });
    QList<ManagedObjectID> refreshed = told.value(NSRefreshedObjectsKey);
    // Both lists are sorted because the order in which objects are refreshed is not part of what
    // is checked. Unlike a set, the lists would still show a repeated id.
    std::sort(refreshed.begin(), refreshed.end());
    QList<ManagedObjectID> restored { saved[0], saved[1] };
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(refreshed, restored);
    EXPECT_FALSE(told.contains(NSInsertedObjectsKey));
    EXPECT_FALSE(told.contains(NSUpdatedObjectsKey));
    told.clear();
    context->rollback();
    context->processPendingChanges();
    EXPECT_TRUE(told.isEmpty());

    edited->setValueForKey("title", QStringLiteral("again"));
    // With false the edit is thrown away and the object becomes a fault, so the next read fetches
    // "e0" from the saved row. With true, as in the conflict test, the edit would survive.
    context->refreshObject(edited, false);
    EXPECT_TRUE(edited->isFault());
    EXPECT_EQ(edited->valueForKey("title").toString(), "e0");
    EXPECT_FALSE(context->hasChanges());

    context->reset();
    EXPECT_TRUE(context->registeredObjects().isEmpty());
    // Only the address of edited is compared; the object is not read after the reset.
    EXPECT_NE(context->objectWithID(saved[0]), edited);
}

TEST_F(ContextSaveTest, private_queue_contexts_run_blocks_on_their_queue)
{
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    ManagedObjectContext other(ManagedObjectContextConcurrencyType::PrivateQueue);
    other.setPersistentStoreCoordinator(&coordinator);

    // Plain variables are enough here: performAndWait does not return before its block has
    // finished, so they are not read while a block writes them.
    QThread* outerThread = nullptr;
    QThread* innerThread = nullptr;
    bool nestedRan = false;
    bool otherRan = false;
    context.performAndWait([&] {
        outerThread = QThread::currentThread();
        // Must run in place on the same thread. Queued behind the outer block, it would wait for a
        // block that is itself waiting.
        context.performAndWait([&] {
            innerThread = QThread::currentThread();
            nestedRan = true;
        });
        // A blocking perform on another context from inside one.
        other.performAndWait([&] { otherRan = true; });
        EXPECT_TRUE(context.objectWithID(saved[0]) != nullptr);
    });
    EXPECT_TRUE(nestedRan);
    EXPECT_TRUE(otherRan);
    EXPECT_EQ(outerThread, innerThread);

    // perform() returns without waiting, so the promise carries the title and the thread out of
    // the block.
    std::promise<std::pair<QString, QThread*>> title;
    context.perform([&] {
        title.set_value({ context.objectWithID(saved[2])->valueForKey("title").toString(), QThread::currentThread() });
    });
    std::future<std::pair<QString, QThread*>> result = title.get_future();
    // The wait has a limit, so a block that does not run fails the test instead of hanging it.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto [text, thread] = result.get();
    EXPECT_EQ(text, "e2");
    // The block ran on another thread than the test's, so it was not simply called in place by
    // perform().
    EXPECT_NE(thread, QThread::currentThread());
    // Objects are released on the context's queue.
    context.performAndWait([&] { context.reset(); });
}

// The store writes an object's values as it holds them: each setter has
// converted them already, so what lands in each column must be what the
// full conversion of the value first given makes of it.
TEST_F(ContextSaveTest, every_value_a_setter_takes_is_stored_as_its_full_conversion)
{
    // One attribute of Entry and the value handed to it, which may be of another type than the
    // attribute stores.
    struct Case {
        const char* attribute;
        QVariant given;
    };
    // Several values need real conversion, such as an int for starred. 1.25f has an exact binary
    // form, so widening it to double does not alter it. The payload gives its length, 7, because
    // it begins with a zero byte at which a plain C string would end.
    const QList<Case> cases {
        { "title", QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) }, // a lone surrogate
        { "body", QString() },
        { "count", QVariant(int(-7)) },
        { "score", QVariant(1.25f) },
        { "starred", QVariant(int(1)) },
        { "created", QDateTime(QDate(2024, 3, 31), QTime(2, 30)) }, // local time
        { "link", QUrl(QStringLiteral("https://example.org/a b?q=\u00e9")) },
        { "payload", QByteArray("\0\1bytes", 7) },
        { "ident", QUuid(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")) },
    };
    auto context = newContext();
    const EntityDescription* entry = coordinator.managedObjectModel().entityNamed("Entry");
    ASSERT_NE(entry, nullptr);
    // Two objects get the same values, one through the ordinary setter and one through the
    // primitive setter, as both paths must convert before the save.
    ManagedObject* bySetter = context->insertNewObjectForEntityForName("Entry");
    ManagedObject* byPrimitive = context->insertNewObjectForEntityForName("Entry");
    for (const Case& c : cases) {
        bySetter->setValueForKey(c.attribute, c.given);
        byPrimitive->setPrimitiveValueForKey(c.attribute, c.given);
    }
    saveOrFail(*context);

    const SchemaMapping& mapping = store->mapping();
    // Opens a connection of its own on the store's file and reads the columns directly. Reading
    // through the context could return the values the objects hold instead of what was written.
    auto db = SQLiteConnection::open(store->path());
    ASSERT_TRUE(db.ok());
    for (ManagedObject* object : { bySetter, byPrimitive }) {
        for (const Case& c : cases) {
            const AttributeDescription* a = entry->attributeNamed(c.attribute);
            ASSERT_NE(a, nullptr) << c.attribute;
            // Column and table names come from the mapping and are put into the text, since SQL
            // parameters can stand only for values. The row key is bound as ?1.
            QMResult<SQLiteStatement> read = (*db)->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE Z_PK = ?1")
                                                                .arg(mapping.columnName(a), mapping.tableName(entry)));
            ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
            // The primary key is taken after the save, when the object has its permanent id.
            ASSERT_TRUE(read->bindInt64(1, object->objectID().primaryKey()).ok());
            ASSERT_TRUE(*read->step()) << c.attribute;
            // The expected value is converted from the value first given, not from what the object
            // holds, so a setter that converts wrongly cannot hide its mistake.
            const QMResult<QVariant> expected = storageValueForAttribute(c.given, *a);
            ASSERT_TRUE(expected.ok()) << c.attribute;
            const QVariant stored = read->column(0);
            // Compared separately because equality alone can miss the difference: a null QString
            // and an empty one are equal.
            EXPECT_EQ(stored.isNull(), expected->isNull()) << c.attribute;
            EXPECT_EQ(stored, *expected) << c.attribute << ": stored " << stored.toString().toStdString()
                                         << ", converted " << expected->toString().toStdString();
        }
    }
}

// A save reuses the statements of the saves before it: how many it
// prepares does not grow with the number of objects it writes.
TEST_F(ContextSaveTest, statements_a_save_prepares_do_not_grow_with_its_objects)
{
    auto context = newContext();
    // One journal serves all three saves, so the later ones add to a relationship that already has
    // members.
    ManagedObject* journal = context->insertNewObjectForEntityForName("Journal");
    journal->setValueForKey("name", QStringLiteral("Days"));
    const auto saveEntries = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ManagedObject* entry = context->insertNewObjectForEntityForName("Entry");
            entry->setValueForKey("title", QStringLiteral("entry %1").arg(i));
            // Entries are one minute apart: i = 2 gives 120000 ms after the epoch.
            entry->setValueForKey("created", QDateTime::fromMSecsSinceEpoch(qint64(i) * 60000, Qt::UTC));
            entry->setValueForKey("journal", QVariant::fromValue(journal));
        }
        saveOrFail(*context);
    };
    // Prepared statements are counted on the store's writer connection, so the same connection is
    // asked before and after each save.
    QMResult<StoreConnection*> writer = store->writer();
    ASSERT_TRUE(writer.ok());
    saveEntries(3); // the first save prepares what every save uses
    // The count is a running total, so each save is measured as a difference from the total just
    // before it.
    const qint64 afterFirst = (*writer)->statements().prepareCount();
    saveEntries(3);
    // The baseline: what a repeated save of three entries prepares once the first save has filled
    // the statement cache.
    const qint64 small = (*writer)->statements().prepareCount() - afterFirst;
    const qint64 beforeLarge = (*writer)->statements().prepareCount();
    saveEntries(600);
    // If small is 0, large may be at most 2. Preparing a statement for each object would give
    // hundreds.
    const qint64 large = (*writer)->statements().prepareCount() - beforeLarge;
    // At most the inserts of a full group and of the last group's size.
    EXPECT_LE(large, small + 2) << "3 entries: " << small << " statements prepared, 600 entries: " << large;
    // Checks that the reused statements really wrote everything: all 606 entries are found through
    // the journal.
    EXPECT_EQ(coordinator.destinationObjectIDs(journal->objectID(), "entries")->size(), 3 + 3 + 600);
}

} // namespace
