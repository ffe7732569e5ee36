// The batch updater points many stored objects at one object in saved
// batches off the caller's queue.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/model/SyncRecords/QMModelBatchUpdater.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/store/SaveNotification.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Runs an updater with nothing to do and waits for it: the updater queue is
// serial, so every earlier update has finished then.
void waitForBatchUpdates()
{
    QSemaphore done;
    QMModelBatchUpdater::initWithObjects({}, QStringLiteral("location"), nullptr)->performBatchUpdates([&] {
        done.release();
    });
    ASSERT_TRUE(done.tryAcquire(1, 60000));
}

TEST(QMModelBatchUpdater, sets_the_key_in_saved_batches_after_saving_a_new_target)
{
    QMTestStore store;
    auto& context = store.mainContext();
    QList<platform::ManagedObject*> entries;
    const int total = 2 * QMModelBatchUpdater::saveInterval() + 1;
    for (int i = 0; i < total; ++i)
        entries.append(QMEntry::insertInManagedObjectContext(&context));
    QMTestStore::save(context);
    QMLocation* target = QMLocation::insertInManagedObjectContext(&context);
    target->setPlaceName(QStringLiteral("New"));

    std::atomic<int> backgroundSaves { 0 };
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ManagedObjectContextDidSaveNotification, nullptr, {}, [&](const platform::Notification& n) {
            if (n.object != &context)
                ++backgroundSaves;
        });
    QSemaphore done;
    QMModelBatchUpdater::initWithObjects(entries, QStringLiteral("location"), target)->performBatchUpdates([&] {
        done.release();
    });
    // The new target was saved first, on the caller's queue.
    EXPECT_FALSE(target->isInserted());
    ASSERT_TRUE(done.tryAcquire(1, 60000));
    EXPECT_EQ(backgroundSaves.load(), 3);

    auto reader = store.newPrivateContext();
    reader->performAndWait([&] {
        platform::FetchRequest request = QMEntry::fetchRequest();
        request.predicate
            = platform::Expression::keyPath(QStringLiteral("location.placeName")).equalTo(QStringLiteral("New"));
        EXPECT_EQ(reader->countForFetchRequest(request).value(), total);
    });
}

TEST(QMModelBatchUpdater, moving_a_location_sets_few_objects_directly_and_many_in_batches)
{
    QMTestStore store;
    auto& context = store.mainContext();
    const auto oldWith = [&](int count) {
        QMLocation* old = QMLocation::insertInManagedObjectContext(&context);
        for (int i = 0; i < count; ++i)
            QMEntry::insertInManagedObjectContext(&context)->setLocation(old);
        return old;
    };
    QMLocation* fewOld = oldWith(10);
    QMLocation* manyOld = oldWith(11);
    QMLocation* manyOldForNew = oldWith(11);
    QMLocation* saved = QMLocation::insertInManagedObjectContext(&context);
    QMLocation* savedFew = QMLocation::insertInManagedObjectContext(&context);
    QMTestStore::save(context);

    savedFew->updateAllRelationshipsFromOldLocation(fewOld);
    EXPECT_EQ(savedFew->entries().size(), 10);
    EXPECT_TRUE(fewOld->entries().isEmpty());

    // Eleven objects and a saved location: handed to the batch updater.
    saved->updateAllRelationshipsFromOldLocation(manyOld);
    EXPECT_EQ(manyOld->entries().size(), 11); // not changed here
    waitForBatchUpdates();
    context.refreshObject(manyOld, false);
    context.refreshObject(saved, false);
    EXPECT_TRUE(manyOld->entries().isEmpty());
    EXPECT_EQ(saved->entries().size(), 11);

    // A newly inserted location always takes them directly.
    QMLocation* fresh = QMLocation::insertInManagedObjectContext(&context);
    fresh->updateAllRelationshipsFromOldLocation(manyOldForNew);
    EXPECT_EQ(fresh->entries().size(), 11);
    EXPECT_TRUE(fresh->isInserted());

    // Nothing to move without an old location.
    fresh->updateAllRelationships();
    EXPECT_EQ(fresh->entries().size(), 11);
}

} // namespace
