// The confinement check: each kind of use of a context or its objects from the wrong thread stops the
// process naming the operation, and the same uses on the context's own queue pass.
#include "ContextTestSupport.h"

#include "platform/objectstore/context/ContextConfinement.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

using namespace platform;
using namespace contexttest;

namespace {

// What a use works on: an entry (a fault until touched), its journal and a
// tag, all registered with the context under test.
struct Objects {
    // These are plain pointers that own nothing, so the tests keep the context alive for as long
    // as they use them.
    ManagedObject* entry = nullptr;
    ManagedObject* journal = nullptr;
    ManagedObject* tag = nullptr;
    // Kept by value so that the look-ups by ID can run without first asking the entry for its ID
    // on the wrong thread.
    ManagedObjectID entryID;
};

// One row of the table below. The name only labels a failing row in the test output, while the
// operation becomes part of the pattern the death report has to match.
struct Use {
    const char* name;
    // The operation the report names.
    const char* operation;
    // Gets both the context and the objects, so one signature serves calls on either. Rows that
    // only touch an object take the context as an unnamed auto&.
    std::function<void(ManagedObjectContext&, const Objects&)> run;
};

// Names the entity and sets no predicate, sort or limit, so the fetch and count rows differ only
// in the call they make.
FetchRequest entries()
{
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    return request;
}

// Rows may be destructive (reset, rollback, delete), so the tests build a fresh context and fresh
// objects for each row and no row depends on an earlier one. A new row needs the exact operation
// text of the report, and must also pass when run on the right queue.
const std::vector<Use>& uses()
{
    static const std::vector<Use> table = {
        { "read an attribute", "valueForKey", [](auto&, const Objects& o) { o.entry->valueForKey("title"); } },
        { "write an attribute", "setValueForKey",
            [](auto&, const Objects& o) { o.entry->setValueForKey("title", QStringLiteral("moved")); } },
        { "read a primitive value", "primitiveValueForKey",
            [](auto&, const Objects& o) { o.entry->primitiveValueForKey("body"); } },
        { "write a primitive value", "setPrimitiveValueForKey",
            [](auto&, const Objects& o) { o.entry->setPrimitiveValueForKey("body", QStringLiteral("b")); } },
        { "walk a to-one relationship", "objectForKey",
            [](auto&, const Objects& o) { o.entry->objectForKey("journal"); } },
        { "walk a to-many relationship", "objectsForKey",
            [](auto&, const Objects& o) { o.journal->objectsForKey("entries"); } },
        { "add to a relationship", "addObject", [](auto&, const Objects& o) { o.entry->addObject("tags", o.tag); } },
        { "remove from a relationship", "removeObject",
            [](auto&, const Objects& o) { o.journal->removeObject("entries", o.entry); } },
        { "fire a fault by ID", "existingObjectWithID",
            [](ManagedObjectContext& c, const Objects& o) { (void)c.existingObjectWithID(o.entryID); } },
        { "look up an object by ID", "objectWithID",
            [](ManagedObjectContext& c, const Objects& o) { c.objectWithID(o.entryID); } },
        { "insert", "insert an object",
            [](ManagedObjectContext& c, const Objects&) { c.insertNewObjectForEntityForName("Tag"); } },
        { "delete", "deleteObject", [](ManagedObjectContext& c, const Objects& o) { c.deleteObject(o.tag); } },
        { "fetch", "executeFetchRequest",
            [](ManagedObjectContext& c, const Objects&) { (void)c.executeFetchRequest(entries()); } },
        { "count", "countForFetchRequest",
            [](ManagedObjectContext& c, const Objects&) { (void)c.countForFetchRequest(entries()); } },
        { "save", "save", [](ManagedObjectContext& c, const Objects&) { (void)c.save(); } },
        { "ask for changes", "hasChanges", [](ManagedObjectContext& c, const Objects&) { c.hasChanges(); } },
        { "read an object's changes", "changedValues", [](auto&, const Objects& o) { o.tag->changedValues(); } },
        { "refresh an object", "refreshObject",
            [](ManagedObjectContext& c, const Objects& o) { c.refreshObject(o.entry, false); } },
        { "roll back", "rollback", [](ManagedObjectContext& c, const Objects&) { c.rollback(); } },
        { "reset", "reset", [](ManagedObjectContext& c, const Objects&) { c.reset(); } },
        { "end a change event (posts its notification)", "processPendingChanges",
            [](ManagedObjectContext& c, const Objects&) { c.processPendingChanges(); } },
        { "merge a did-save notification", "mergeChangesFromContextDidSaveNotification",
            [](ManagedObjectContext& c, const Objects&) {
                // The notification carries a name and no changes, so the report has to come from
                // the call itself and not from some object being merged.
                c.mergeChangesFromContextDidSaveNotification(
                    Notification { ManagedObjectContextDidSaveNotification, nullptr, {} });
            } },
        { "observe a key", "addObserver",
            [](auto&, const Objects& o) { (void)o.entry->addObserver("title", [](const auto&...) {}); } },
    };
    return table;
}

class ContextConfinementTest : public ContextTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so nothing below runs in such a build. TearDown
        // still runs after a skip, which is why it repeats this condition.
        if (!contextConfinementBuiltIn())
            GTEST_SKIP() << "built without QM_CONTEXT_CONFINEMENT";
        // In this style the child process starts the test binary again instead of carrying on from
        // a bare fork, which would copy only the calling thread and could leave locks of other
        // threads held. The child therefore repeats this SetUp, seeding included, before it
        // reaches its death statement.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ContextTest::SetUp();
        // Read before the check is forced on, because the setting outlives the fixture and
        // TearDown has to put the earlier value back.
        wasChecked = contextConfinementChecked();
        setContextConfinementChecked(true);

        auto seed = newContext();
        ManagedObject* journal = seed->insertNewObjectForEntityForName("Journal");
        journal->setValueForKey("name", QStringLiteral("Daily"));
        ManagedObject* entry = seed->insertNewObjectForEntityForName("Entry");
        entry->setValueForKey("title", QStringLiteral("first"));
        entry->setValueForKey("journal", QVariant::fromValue(journal));
        saveOrFail(*seed);
        // The IDs are read after the save, when the objects have rows in the store. Tests keep
        // these IDs and not the seed's pointers, since each test looks the objects up again in a
        // context of its own.
        entryID = entry->objectID();
        journalID = journal->objectID();
    }
    void TearDown() override
    {
        if (contextConfinementBuiltIn())
            setContextConfinementChecked(wasChecked);
    }

    std::unique_ptr<ManagedObjectContext> contextOf(ManagedObjectContextConcurrencyType type)
    {
        // The coordinator and the name are set straight from the calling thread, outside any block
        // and with the check on. The name must stay "confined", because reportOf expects it in the
        // report.
        auto context = std::make_unique<ManagedObjectContext>(type);
        context->setPersistentStoreCoordinator(&coordinator);
        context->setName(QStringLiteral("confined"));
        return context;
    }
    // The objects of a use, made on `context`'s own queue.
    Objects objectsOn(ManagedObjectContext& context)
    {
        Objects objects;
        // performAndWait returns only after the block has run, so filling a local by reference is
        // sound and the result is complete on return.
        context.performAndWait([&] {
            objects.entry = context.objectWithID(entryID);
            // Unlike the entry, the journal is loaded here. The last two tests read its name from
            // outside the queue and rely on that.
            objects.journal = context.existingObjectWithID(journalID).value();
            // Left unsaved on purpose of the rows: save, rollback, hasChanges and changedValues
            // then have a pending change to work on.
            objects.tag = context.insertNewObjectForEntityForName("Tag");
            objects.entryID = entryID;
        });
        return objects;
    }
    static std::string reportOf(const Use& use)
    {
        // For the first row this gives: confinement violated: valueForKey on context "confined".*
        // from thread. The fixed text on both sides of the operation keeps valueForKey from
        // matching a report about setValueForKey. The result is a regular expression, so an
        // operation containing special characters would need escaping. Callers append the part
        // that says whom the context belongs to.
        return std::string("confinement violated: ") + use.operation + " on context \"confined\".* from thread";
    }

    ManagedObjectID entryID;
    ManagedObjectID journalID;
    bool wasChecked = false;
};

TEST_F(ContextConfinementTest, a_private_queue_context_used_outside_its_blocks_stops_the_process)
{
    for (const Use& use : uses()) {
        SCOPED_TRACE(use.name);
        // The context is built inside the statement, so it exists only in the child process.
        // Making a private queue context gives its maker no right to use it: objectsOn goes
        // through a block, and the bare run call after it is the one violation.
        EXPECT_DEATH(
            {
                auto context = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue);
                const Objects objects = objectsOn(*context);
                use.run(*context, objects);
            },
            reportOf(use) + ".*belongs to its perform and performAndWait blocks");
    }
}

TEST_F(ContextConfinementTest, a_private_queue_context_used_from_another_contexts_block_stops_the_process)
{
    // The other context's block holds another queue, not this one; the
    // report names the thread inside this context's block too.
    for (const Use& use : uses()) {
        SCOPED_TRACE(use.name);
        // The outer block stays open because it waits in join, so this context's queue is held by
        // the test thread while the inner thread uses it from the other context's block. Without
        // the outer block there would be no holding thread for the report to name.
        EXPECT_DEATH(
            {
                auto context = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue);
                auto other = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue);
                const Objects objects = objectsOn(*context);
                context->performAndWait(
                    [&] { std::thread([&] { other->performAndWait([&] { use.run(*context, objects); }); }).join(); });
            },
            reportOf(use) + ".*belongs to thread .*inside its perform block now");
    }
}

TEST_F(ContextConfinementTest, a_main_queue_context_used_off_the_main_thread_stops_the_process)
{
    for (const Use& use : uses()) {
        SCOPED_TRACE(use.name);
        // The test body runs on the main thread, so objectsOn passes there and only the use itself
        // moves to a new thread. The report ends the whole child process, so the join is not
        // expected to return.
        EXPECT_DEATH(
            {
                auto context = contextOf(ManagedObjectContextConcurrencyType::MainQueue);
                const Objects objects = objectsOn(*context);
                std::thread([&] { use.run(*context, objects); }).join();
            },
            reportOf(use) + ".*belongs to the main thread");
    }
}

TEST_F(ContextConfinementTest, every_use_on_the_contexts_own_queue_passes)
{
    // There is no death statement here: a wrong report would stop the test program itself. Four
    // contexts are made per row because a row such as reset or delete changes what a second run
    // would find.
    for (const Use& use : uses()) {
        SCOPED_TRACE(use.name);
        // Private queue, blocking: made on this thread, used only through
        // its blocks.
        auto waited = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue);
        const Objects waitedObjects = objectsOn(*waited);
        waited->performAndWait([&] { use.run(*waited, waitedObjects); });

        // Private queue, asynchronous: the block runs on a pool thread.
        auto queued = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue);
        const Objects queuedObjects = objectsOn(*queued);
        std::atomic<bool> ran = false;
        // Starts as true so that the check below can pass only if the block ran and stored false.
        // Both flags are atomic because another thread writes them.
        std::atomic<bool> onThisThread = true;
        // The caller's ID is captured by value here, on the test thread. Inside the block the same
        // call gives the ID of the thread running the block.
        queued->perform([&, caller = std::this_thread::get_id()] {
            onThisThread = std::this_thread::get_id() == caller;
            use.run(*queued, queuedObjects);
            ran = true;
        });
        // An empty block used as a barrier: it waits behind the queued one, so the flags are final
        // when read and the locals captured by reference outlive their use.
        queued->performAndWait([] {});
        EXPECT_TRUE(ran.load());
        EXPECT_FALSE(onThisThread.load());

        // Main queue, on the main thread, inside and outside its blocks.
        auto main = contextOf(ManagedObjectContextConcurrencyType::MainQueue);
        const Objects mainObjects = objectsOn(*main);
        use.run(*main, mainObjects);
        auto mainInBlock = contextOf(ManagedObjectContextConcurrencyType::MainQueue);
        const Objects blockObjects = objectsOn(*mainInBlock);
        mainInBlock->performAndWait([&] { use.run(*mainInBlock, blockObjects); });
    }
}

TEST_F(ContextConfinementTest, a_context_made_on_one_thread_is_set_up_and_used_through_its_blocks_from_another)
{
    std::unique_ptr<ManagedObjectContext> context;
    // The making thread has ended by the time join returns, so the context cannot depend on it any
    // longer.
    std::thread([&] { context = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue); }).join();
    QString title;
    std::thread([&] {
        context->setMergePolicy(MergePolicy::MergeByPropertyObjectTrump);
        // The value is turned into a plain string inside the block, so no managed object is
        // touched after the block ends.
        context->performAndWait([&] { title = context->objectWithID(entryID)->valueForKey("title").toString(); });
    }).join();
    EXPECT_EQ(title, QStringLiteral("first"));
    // Destroyed here, on a third thread.
    context.reset();
}

TEST_F(ContextConfinementTest, objects_that_left_their_context_are_not_checked)
{
    auto context = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue);
    const Objects objects = objectsOn(*context);
    // The reset itself still needs the queue. Afterwards the test thread makes the same kind of
    // read that stops the process in the first test.
    context->performAndWait([&] { context->reset(); });
    // A reset object keeps its values and belongs to no queue.
    EXPECT_EQ(objects.journal->valueForKey("name").toString(), QStringLiteral("Daily"));
}

TEST_F(ContextConfinementTest, the_check_turned_off_lets_a_wrong_thread_use_through)
{
    auto context = contextOf(ManagedObjectContextConcurrencyType::PrivateQueue);
    const Objects objects = objectsOn(*context);
    // Turned off only after the objects are made, so the read below is the one use it affects.
    // TearDown restores the earlier setting.
    setContextConfinementChecked(false);
    EXPECT_EQ(objects.journal->valueForKey("name").toString(), QStringLiteral("Daily"));
    EXPECT_FALSE(contextConfinementChecked());
}

} // namespace
