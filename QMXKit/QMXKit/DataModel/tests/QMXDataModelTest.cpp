// The data model: the store's place, the create flag, opening an existing store unchanged, and
// repeated preparation.
#include "QMXKit/DataModel/QMXDataModel.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using platform::DispatchQueue;

namespace {

// One preparation's outcome; the completion runs on a global queue.
struct KitPreparation {
    // Guards the fields below: the completion writes them on another thread while the test waits.
    std::mutex mutex;
    std::condition_variable changed;
    // Remembers that the completion ran, so a call that comes before wait() is not missed.
    bool called = false;
    bool calledOnCallingThread = false;
    std::optional<QMError> error;

    // The callback keeps a pointer to this object, so the object must outlive it; tests call
    // wait() before reading the results or leaving the scope.
    QMXDataModel::PrepareCompletion completion()
    {
        // Taken now, on the test's thread; inside the callback it would name the thread the
        // callback runs on.
        QThread* caller = QThread::currentThread();
        return [this, caller](std::optional<QMError> failure) {
            std::lock_guard lock(mutex);
            called = true;
            calledOnCallingThread = QThread::currentThread() == caller;
            error = std::move(failure);
            // Notified while the lock is still held. The waiter cannot return, and so cannot
            // destroy this object, before the callback is done with the condition variable.
            changed.notify_all();
        };
    }
    // A watchdog only: preparation of a small store takes far less.
    bool wait()
    {
        std::unique_lock lock(mutex);
        // The predicate guards against spurious wake-ups and becomes the result: false means that
        // the minute passed without a completion.
        return changed.wait_for(lock, std::chrono::seconds(60), [this] { return called; });
    }
};

// Replaces the migration and clean-up steps by counters, so a test can tell whether a preparation
// asked for them without the real work running.
class QMXDataModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMDataModel::setTestingProcessCheck([] { return true; });
        // The callback has to be called even though nothing is migrated, because it is how the
        // runner reports that it is done.
        QMDataModel::setMigrationRunner([this](platform::PersistentStoreCoordinator*, std::function<void()> callback) {
            ++m_migrationRuns;
            callback();
        });
        QMXDataModel::setGarbageCollectionRunner([this](const std::shared_ptr<QMDataModel>&) { ++m_cleanUps; });
    }
    // The hooks installed above hold a pointer to this fixture, so they must be taken out before
    // it is destroyed.
    void TearDown() override { kittest::releaseKitDataModel(); }

    // Names a place for a store without making the file; the create-flag test depends on the file
    // being absent.
    static QUrl scratchStoreURL()
    {
        return QUrl::fromLocalFile(
            testsupport::makeScratchDirectory(QStringLiteral("kit-store")) + "/Quillmark.sqlite");
    }

    // Atomic because a preparation may call the runners on a thread other than the test's.
    std::atomic<int> m_migrationRuns { 0 };
    std::atomic<int> m_cleanUps { 0 };
};

// Runs main-queue work until `done` answers true (or a generous watchdog).
template <class Done> bool runMainQueueUntil(Done done)
{
    return platform::runMainQueueUntil(done, std::chrono::seconds(30));
}

} // namespace

TEST(QMXDataModelLocation, the_store_is_a_file_in_the_group_data_folder)
{
    const QUrl url = QMXDataModel::dataStoreURL();
    EXPECT_EQ(url.fileName(), QStringLiteral("Quillmark.sqlite"));
    EXPECT_EQ(QFileInfo(url.toLocalFile()).absolutePath(),
        QuillmarkConfig::sharedConfig().groupDataDirectoryURL().toLocalFile());
    EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("/Data/Documents/Quillmark.sqlite")));
}

TEST_F(QMXDataModelTest, the_create_flag_decides_whether_a_missing_store_is_made)
{
    const struct {
        const char* name;
        bool createIfNeeded;
        bool synchronous;
    } cases[] = {
        { "async, may not create", false, false },
        { "sync, may not create", false, true },
        { "async, may create", true, false },
        { "sync, may create", true, true },
    };
    // All four cases share one fixture, so the counters run on and each case compares with its own
    // starting values: the first creating case goes from 0 to 1, the second from 1 to 2.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const QUrl store = scratchStoreURL();
        const int migrationsBefore = m_migrationRuns.load();
        const int cleanUpsBefore = m_cleanUps.load();

        std::optional<QMError> error;
        // The synchronous call returns its failure and the other hands it to the completion. Both
        // end up in `error`, so the checks below are the same for either way.
        if (entry.synchronous) {
            const QMStatus status = QMXDataModel::prepDataModelAtURL(store, entry.createIfNeeded);
            if (!status)
                error = status.error();
        } else {
            KitPreparation preparation;
            QMXDataModel::prepareDataModelAtURL(store, entry.createIfNeeded, preparation.completion());
            ASSERT_TRUE(preparation.wait());
            // Holds for failures too: a refused preparation must not call back on the thread that
            // asked.
            EXPECT_FALSE(preparation.calledOnCallingThread);
            error = preparation.error;
        }

        if (entry.createIfNeeded) {
            EXPECT_FALSE(error.has_value()) << (error ? error->description().toStdString() : "");
            EXPECT_TRUE(QFileInfo::exists(store.toLocalFile()));
            std::shared_ptr<QMXDataModel> shared = QMXDataModel::sharedDataModel();
            ASSERT_TRUE(shared);
            EXPECT_EQ(shared->coordinator().persistentStores().first()->path(), store.toLocalFile());
            // Exactly one migration run and one clean-up for each store that is made.
            EXPECT_EQ(m_migrationRuns.load(), migrationsBefore + 1);
            EXPECT_EQ(m_cleanUps.load(), cleanUpsBefore + 1);
            // The next case needs an empty slot: while a shared model is installed, a preparation
            // reports success without opening its own store.
            shared->deleteDataModel();
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->domain(), QMErrorDomain);
            EXPECT_EQ(error->code(), 13);
            EXPECT_TRUE(error->userInfo().isEmpty());
            EXPECT_FALSE(QFileInfo::exists(store.toLocalFile()));
            // The refusal must come before anything touches the folder, so no lock file may be
            // left beside the missing store either.
            EXPECT_FALSE(QFileInfo::exists(store.toLocalFile() + QStringLiteral(".quillmarklock")));
            EXPECT_FALSE(QMDataModel::sharedDataModel());
            EXPECT_EQ(m_migrationRuns.load(), migrationsBefore);
            EXPECT_EQ(m_cleanUps.load(), cleanUpsBefore);
        }
    }
}

TEST_F(QMXDataModelTest, without_the_flag_an_existing_store_opens_unchanged_and_nothing_is_cleaned)
{
    const QUrl store = scratchStoreURL();
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(store, true).ok());
    // Closes the model and empties the shared slot but needs the store file to stay. With the slot
    // still filled, the second preparation would succeed without opening anything, and this test
    // would prove nothing.
    QMDataModel::sharedDataModel()->tearDown();
    QMDataModel::setSharedDataModel(nullptr);
    const int migrationsBefore = m_migrationRuns.load();
    const int cleanUpsBefore = m_cleanUps.load();

    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(store, false).ok());
    std::shared_ptr<QMXDataModel> shared = QMXDataModel::sharedDataModel();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->coordinator().persistentStores().first()->path(), store.toLocalFile());
    // The flag governs more than creation: without it even a store that opens well gets neither
    // migration nor clean-up.
    EXPECT_EQ(m_migrationRuns.load(), migrationsBefore);
    EXPECT_EQ(m_cleanUps.load(), cleanUpsBefore);
}

TEST_F(QMXDataModelTest, a_second_preparation_reports_success_and_opens_nothing)
{
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(scratchStoreURL(), true).ok());
    // Held to the end, so the comparison below is with a live object and not with a new one at a
    // reused address.
    const std::shared_ptr<QMXDataModel> first = QMXDataModel::sharedDataModel();
    const int migrationsBefore = m_migrationRuns.load();

    // Even a flag and a store that would fail on their own report success.
    KitPreparation again;
    // A missing store that may not be created fails when no model is shared, as the create-flag
    // test shows. Success here can only come from the model already in place.
    QMXDataModel::prepareDataModelAtURL(scratchStoreURL(), false, again.completion());
    ASSERT_TRUE(again.wait());
    EXPECT_FALSE(again.error.has_value());
    EXPECT_FALSE(again.calledOnCallingThread);
    EXPECT_EQ(QMXDataModel::sharedDataModel(), first);
    EXPECT_EQ(m_migrationRuns.load(), migrationsBefore);
}

TEST_F(QMXDataModelTest, saves_of_other_contexts_reach_the_main_context)
{
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(scratchStoreURL(), true).ok());
    std::shared_ptr<QMXDataModel> dataModel = QMXDataModel::sharedDataModel();
    ASSERT_TRUE(dataModel);
    platform::ManagedObjectContext& main = dataModel->mainContext();

    // The main context holds the journal as a saved object before another
    // context renames it.
    QMJournal* mainJournal = QMJournal::insertInManagedObjectContext(&main);
    mainJournal->setName(QStringLiteral("Before"));
    ASSERT_TRUE(main.save().ok());
    // Read after the save, so the other context can find the journal in the store by it.
    const platform::ManagedObjectID journalID = mainJournal->objectID();

    auto background
        = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // Blocks until the work on the context's own queue is done, which makes capturing locals by
    // reference possible. A failed ASSERT inside leaves only the block, not the test.
    background->performAndWait([&] {
        auto* journal = static_cast<QMJournal*>(background->objectWithID(journalID));
        journal->setName(QStringLiteral("After"));
        QMJournal* added = QMJournal::insertInManagedObjectContext(background.get());
        added->setName(QStringLiteral("Added"));
        ASSERT_TRUE(background->save().ok());
    });

    // The merge arrives through the main queue, so that queue has to run. The same object is
    // watched throughout; nothing is fetched again.
    EXPECT_TRUE(runMainQueueUntil([&] { return mainJournal->name() == QStringLiteral("After"); }));
    // Repeats the condition so that a failure prints the name actually found.
    EXPECT_EQ(mainJournal->name(), QStringLiteral("After"));
}

TEST_F(QMXDataModelTest, a_child_of_another_context_is_not_merged)
{
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(scratchStoreURL(), true).ok());
    std::shared_ptr<QMXDataModel> dataModel = QMXDataModel::sharedDataModel();
    platform::ManagedObjectContext& main = dataModel->mainContext();
    QMJournal* mainJournal = QMJournal::insertInManagedObjectContext(&main);
    mainJournal->setName(QStringLiteral("Before"));
    ASSERT_TRUE(main.save().ok());
    const platform::ManagedObjectID journalID = mainJournal->objectID();

    // A child of a background context saves into its parent, not the store:
    // nothing the main context may take yet.
    auto parent = dataModel->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    // Declared after its parent and therefore destroyed before it, so its pointer to the parent
    // stays valid.
    platform::ManagedObjectContext child(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    child.setParentContext(parent.get());
    child.performAndWait([&] {
        auto* journal = static_cast<QMJournal*>(child.objectWithID(journalID));
        journal->setName(QStringLiteral("Child"));
        // Succeeds although the parent is never saved, so “Child” does not reach the store.
        ASSERT_TRUE(child.save().ok());
    });
    // A main-queue block queued now runs after any merge queued by that save.
    bool drained = false;
    DispatchQueue::main().async([&] { drained = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return drained; }));
    // That nothing happened can only be checked once the queue has passed the point where a merge
    // would have run. Checked earlier, “Before” would prove nothing.
    EXPECT_EQ(mainJournal->name(), QStringLiteral("Before"));
}
