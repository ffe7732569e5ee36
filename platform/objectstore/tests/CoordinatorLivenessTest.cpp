// Coordinator liveness: contexts that outlive their coordinator find it gone and save nothing, and a
// coordinator going away waits for a save under way on another thread.
#include "StoreTestSupport.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/context/ManagedObject.h"
#include "platform/objectstore/context/FetchRequest.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace platform;

namespace {

// Destroys a coordinator while contexts, weak references or pins still refer to it, and checks
// what each of them sees. storedTitles opens the file through a coordinator and context of its
// own, so its answer comes from the store and not from the objects under test. The first test
// follows a context, its child and a WeakRef past the coordinator's end. The second holds a Pin
// from lock() while another thread runs the destructor, which has to wait until the pin is
// released.
QStringList storedTitles(const QString& path)
{
    PersistentStoreCoordinator coordinator(storetest::journalModel());
    // A marker title keeps a store that failed to open from looking like an empty one.
    if (!storetest::addStore(coordinator, path))
        return { QStringLiteral("<no store>") };
    ManagedObjectContext reader(ManagedObjectContextConcurrencyType::PrivateQueue);
    reader.setPersistentStoreCoordinator(&coordinator);
    QStringList titles;
    reader.performAndWait([&] {
        FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        QMResult<FetchRequestResult> entries = reader.executeFetchRequest(request);
        // Leaves the lambda only; the function then returns an empty list.
        if (!entries)
            return;
        for (ManagedObject* entry : entries->objects)
            titles.append(entry->valueForKey(QStringLiteral("title")).toString());
    });
    // The request names no sort order, so the titles are sorted to make the result comparable.
    titles.sort();
    return titles;
}

} // namespace

TEST(CoordinatorLivenessTest, contexts_that_outlive_their_coordinator_find_it_gone_and_the_file_keeps_what_was_saved)
{
    const QString path = storetest::newStorePath("outlived");
    auto coordinator = std::make_unique<PersistentStoreCoordinator>(storetest::journalModel());
    ASSERT_TRUE(storetest::addStore(*coordinator, path));
    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(coordinator.get());
    auto child = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    // The child gets no coordinator of its own and reaches one through its parent, which is why it
    // is checked separately below.
    child->setParentContext(context.get());
    context->performAndWait([&] {
        context->insertNewObjectForEntityForName(QStringLiteral("Entry"))
            ->setValueForKey(QStringLiteral("title"), QStringLiteral("saved"));
        ASSERT_TRUE(context->save());
        // Left unsaved on purpose of the later check: the second save needs a pending change that
        // it must refuse and keep.
        context->insertNewObjectForEntityForName(QStringLiteral("Entry"))
            ->setValueForKey(QStringLiteral("title"), QStringLiteral("after the store went"));
    });
    const PersistentStoreCoordinator::WeakRef ref = coordinator->weakRef();
    ASSERT_TRUE(ref.isAlive());

    // No pin is held here, so the destructor has nothing to wait for and can run on this thread.
    coordinator.reset();

    EXPECT_FALSE(ref.isAlive());
    EXPECT_FALSE(ref.lock());
    EXPECT_EQ(context->persistentStoreCoordinator(), nullptr);
    EXPECT_EQ(child->persistentStoreCoordinator(), nullptr);
    context->performAndWait([&] {
        const QMStatus saved = context->save();
        EXPECT_FALSE(saved) << "a context whose coordinator has gone reported a save";
        // A failed save must leave the pending insert in the context, not drop it.
        EXPECT_TRUE(context->hasChanges());
    });
    child.reset();
    context.reset();
    EXPECT_EQ(storedTitles(path), QStringList { QStringLiteral("saved") });
}

TEST(CoordinatorLivenessTest, a_coordinator_going_away_on_another_thread_waits_for_a_held_pin)
{
    EXPECT_FALSE(PersistentStoreCoordinator::WeakRef().isAlive());
    EXPECT_FALSE(PersistentStoreCoordinator::WeakRef().lock());

    auto coordinator = std::make_unique<PersistentStoreCoordinator>(storetest::journalModel());
    ASSERT_TRUE(storetest::addStore(*coordinator, storetest::newStorePath("pinned")));
    const PersistentStoreCoordinator::WeakRef ref = coordinator->weakRef();
    PersistentStoreCoordinator::WeakRef::Pin pinned = ref.lock();
    ASSERT_TRUE(pinned);
    // Moving hands the hold over: the source turns empty, and the coordinator is then kept by the
    // new pin alone.
    PersistentStoreCoordinator::WeakRef::Pin moved = std::move(pinned);
    EXPECT_FALSE(pinned);
    ASSERT_EQ(moved.get(), coordinator.get());
    // Written by the destroyer thread and read by this one, hence atomic.
    std::atomic<bool> destroyed = false;
    // From here on this thread uses only ref and moved, because the other thread is resetting the
    // unique_ptr.
    std::thread destroyer([&] {
        coordinator.reset();
        destroyed = true;
    });
    // Once destruction has begun no new pin is handed out, but the held one
    // keeps the coordinator and its store usable until it is let go.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !ref.isAlive(); }));
    EXPECT_FALSE(ref.lock());
    EXPECT_FALSE(destroyed.load());
    EXPECT_EQ(moved->persistentStores().size(), 1);

    // The pin must go before the join. The destructor waits for the pin, so joining first would
    // block forever.
    moved = {};
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
}
