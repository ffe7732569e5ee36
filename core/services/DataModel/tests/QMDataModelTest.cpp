// The data model: store options, history without remote changes, lock files and sentinels, lock
// waiting, and ordered preparation blocks.
#include "core/services/DataModel/QMDataModel.h"

#include "core/services/DataModel/QMStoreWatching.h"
#include "core/services/MediaRepair/QMMediaMatchmakerManager.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Migrations/QMCoreVersionBasedMigrations.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/entities/Places/Positioning/QMMissingMetadataFetcher.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/services/Search/QMSearchMaintainer.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/model/Store/tests/LogCapture.h"
#include "core/sync/Sync/CleanUp/QMSanitationEngineer.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Files/FileLock.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace platform;

namespace {

// Collects preparation outcomes; the completion runs on a background queue.
struct Outcomes {
    // Guards the fields below, which the completion writes on a background queue while the test
    // reads them.
    std::mutex mutex;
    std::condition_variable changed;
    // A count and not a flag, so a test can notice a completion that is called twice.
    int calls = 0;
    // Once true it stays true, even if a later call comes on another thread.
    bool calledOnMainThread = false;
    std::shared_ptr<QMDataModel> dataModel;
    std::optional<QMError> error;

    // The function handed out points back to this object, so the object must live until the
    // preparation has called it. A second call replaces the model and error of the first.
    QMDataModel::Completion completion()
    {
        return [this](std::shared_ptr<QMDataModel> model, std::optional<QMError> failure) {
            std::lock_guard lock(mutex);
            ++calls;
            calledOnMainThread = calledOnMainThread || DispatchQueue::isMainThread();
            dataModel = std::move(model);
            error = std::move(failure);
            changed.notify_all();
        };
    }
    // Waits for at least `count` calls and answers false on timeout. Calls made before the wait
    // count as well. More calls than asked for go unnoticed, so tests that want exactly one let
    // some time pass and then compare `calls`.
    bool waitForCalls(int count, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return calls >= count; });
    }
};

// Each test decides what counts as a test host and which migrations run;
// the defaults come back afterwards.
class DataModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMDataModel::setTestingProcessCheck([] { return true; });
        // Counts the run and calls back at once, so no migration does any work unless a test sets
        // another runner.
        QMDataModel::setMigrationRunner([this](PersistentStoreCoordinator*, std::function<void()> callback) {
            ++migrationRuns;
            callback();
        });
    }
    void TearDown() override
    {
        // The shared model would otherwise keep its store open into the next test.
        QMDataModel::setSharedDataModel(nullptr);
        QMDataModel::setTestingProcessCheck({});
        QMDataModel::setMigrationRunner({});
        QMSetStoresWatchOtherProcesses(true);
        // A test that fails between beginEnd and finishEnd would leave the end in force, and later
        // preparations would be refused.
        QMStoreWork::finishEnd();
        // Runs what the test left on the main queue now, so that it does not run in the middle of
        // the next test.
        DispatchQueue::drainMainQueue();
    }

    static QUrl storeURLIn(const QString& label)
    {
        return QUrl::fromLocalFile(testsupport::makeScratchDirectory(label) + QStringLiteral("/Quillmark.sqlite"));
    }

    // Atomic, since the runner may be called on a preparation's queue while the test reads the
    // count.
    std::atomic<int> migrationRuns { 0 };
};

// Needs a data model whose store has been added: first() must not be called on an empty list.
QVariantMap storeOptions(QMDataModel& dataModel)
{
    return dataModel.coordinator().persistentStores().first()->options();
}

} // namespace

TEST_F(DataModelTest, store_options_follow_the_opening_and_leave_the_callers_map_alone)
{
    // One way of opening a store, with the options it is expected to lead to.
    struct Case {
        const char* name;
        std::function<QMResult<std::shared_ptr<QMDataModel>>(const QUrl&)> open;
        bool migrates;
        bool readOnly;
    };
    const QList<Case> cases = {
        { "with migration", [](const QUrl& url) { return QMDataModel::prepareBaseContextWithStoreURL(url); }, true,
            false },
        { "without migration",
            [](const QUrl& url) -> QMResult<std::shared_ptr<QMDataModel>> {
                auto model = std::make_shared<QMDataModel>(url);
                const QVariantMap callers;
                auto added = model->prepareStoreAtURL(url, callers);
                // The options are added to the method's own copy; the map passed in stays empty.
                EXPECT_TRUE(callers.isEmpty());
                if (!added)
                    return added.error();
                return model;
            },
            false, false },
        { "read-only", [](const QUrl& url) { return QMDataModel::prepareReadOnlyBaseContextWithStoreURL(url); }, false,
            true },
    };
    // All cases share one file and their order matters: the first opening creates the store that
    // the read-only one then finds.
    const QUrl url = storeURLIn(QStringLiteral("options"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMResult<std::shared_ptr<QMDataModel>> model = c.open(url);
        ASSERT_TRUE(model.ok()) << model.error().description().toStdString();
        const QVariantMap options = storeOptions(**model);
        // An option that is missing reads as false, so leaving it out and turning it off both
        // pass.
        EXPECT_EQ(options.value(NSMigratePersistentStoresAutomaticallyOption).toBool(), c.migrates);
        EXPECT_EQ(options.value(NSInferMappingModelAutomaticallyOption).toBool(), c.migrates);
        // History and remote changes are expected in all three cases, the read-only one included.
        EXPECT_TRUE(options.value(NSPersistentHistoryTrackingKey).toBool());
        EXPECT_TRUE(options.value(NSPersistentStoreRemoteChangeNotificationPostOptionKey).toBool());
        EXPECT_EQ(options.value(NSReadOnlyPersistentStoreOption).toBool(), c.readOnly);
        // Asks the store as well, because an option that is set does not prove that it was obeyed.
        EXPECT_EQ((*model)->coordinator().persistentStores().first()->isReadOnly(), c.readOnly);
    }
}

TEST_F(DataModelTest, stores_opened_while_watching_is_off_post_no_remote_changes_and_keep_their_history)
{
    // The rest means something only when watching starts out on; this also notices a test that
    // failed to turn it back on.
    ASSERT_TRUE(QMStoresWatchOtherProcesses());
    // Must come before the opening, as a store keeps the setting it was opened with.
    QMSetStoresWatchOtherProcesses(false);
    QMResult<std::shared_ptr<QMDataModel>> unwatched
        = QMDataModel::prepareBaseContextWithStoreURL(storeURLIn(QStringLiteral("unwatched")));
    ASSERT_TRUE(unwatched.ok()) << unwatched.error().description().toStdString();
    const QVariantMap options = storeOptions(**unwatched);
    EXPECT_FALSE(options.value(NSPersistentStoreRemoteChangeNotificationPostOptionKey).toBool());
    // Turning the watch off must not take the history or the migration with it.
    EXPECT_TRUE(options.value(NSPersistentHistoryTrackingKey).toBool());
    EXPECT_TRUE(options.value(NSMigratePersistentStoresAutomaticallyOption).toBool());

    // Turned on again, the next store watches.
    QMSetStoresWatchOtherProcesses(true);
    QMResult<std::shared_ptr<QMDataModel>> watched
        = QMDataModel::prepareBaseContextWithStoreURL(storeURLIn(QStringLiteral("watched")));
    ASSERT_TRUE(watched.ok()) << watched.error().description().toStdString();
    EXPECT_TRUE(storeOptions(**watched).value(NSPersistentStoreRemoteChangeNotificationPostOptionKey).toBool());
}

TEST_F(DataModelTest, base_preparation_creates_lock_file_and_sentinel_beside_the_store)
{
    const QUrl url = storeURLIn(QStringLiteral("lockfile"));
    auto model = QMDataModel::prepareBaseContextWithStoreURL(url);
    ASSERT_TRUE(model.ok()) << model.error().description().toStdString();
    const QString directory = QFileInfo(url.toLocalFile()).absolutePath();
    // The lock's name is the store's full file name with an ending added, so "Quillmark.sqlite"
    // gives "Quillmark.sqlite.quillmarklock" in the same directory.
    EXPECT_EQ(QMDataModel::lockFilePathForStoreURL(url), directory + QStringLiteral("/Quillmark.sqlite.quillmarklock"));
    EXPECT_TRUE(QFileInfo::exists(QMDataModel::lockFilePathForStoreURL(url)));
    const QString sentinel = directory + QStringLiteral("/_DataModelInsertionSentinel");
    EXPECT_EQ((*model)->presentedItemURL().toLocalFile(), sentinel);
    ASSERT_TRUE(QFileInfo::exists(sentinel));

    // Touching the sentinel moves its modification date forward.
    QFile file(sentinel);
    // Qt sets file times on an open file only.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Two days back leaves a gap that no coarse file clock can hide, so the test need not wait
    // between two dates.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-2);
    ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    file.close();
    (*model)->notifyGroupProcessesOfInsertion();
    // The old date plus one day is still about a day ago, while a touched file carries the present
    // time; the day between them absorbs rounding.
    EXPECT_GT(QFileInfo(sentinel).lastModified().toUTC(), past.addDays(1));
}

TEST_F(DataModelTest, preparation_waits_for_the_store_lock_held_elsewhere)
{
    const QUrl url = storeURLIn(QStringLiteral("lockwait"));
    // Taken by the test itself to play another process. It must be held before the preparation
    // starts, or that would simply get the lock.
    QMResult<FileLock> held
        = FileLock::acquire(QMDataModel::lockFilePathForStoreURL(url), LockMode::Exclusive, LockWait::Block);
    ASSERT_TRUE(held.ok());
    Outcomes outcomes;
    QMDataModel::prepareDataModelWithStoreURL(url, outcomes.completion());
    // The whole second has to pass without a call; the wait ending early would mean that the lock
    // was ignored.
    EXPECT_FALSE(outcomes.waitForCalls(1, std::chrono::seconds(1))) << "added the store while the lock was held";
    // Still zero, so the lock comes before the migrations and not just before the completion.
    EXPECT_EQ(migrationRuns, 0);
    // Nothing else changes here, so the call that follows is owed to the lock alone.
    held->unlock();
    ASSERT_TRUE(outcomes.waitForCalls(1));
    EXPECT_TRUE(outcomes.dataModel);
    EXPECT_EQ(migrationRuns, 1);
}

TEST_F(DataModelTest, unopenable_lock_file_fails_preparation_and_runs_nothing_after_it)
{
    const QUrl url = storeURLIn(QStringLiteral("badlock"));
    // mkpath also makes the parent directories. The path now exists but cannot be opened as a
    // file.
    ASSERT_TRUE(QDir().mkpath(QMDataModel::lockFilePathForStoreURL(url))); // a directory in its place
    std::atomic<int> preparedBlockCalls { 0 };
    std::optional<QMError> blockError;
    Outcomes outcomes;
    // The third argument makes the data model, which lets the test add its block before the
    // preparation begins.
    QMDataModel::prepareDataModelWithStoreURL(url, outcomes.completion(), [&](const QUrl& storeURL) {
        auto model = std::make_shared<QMDataModel>(storeURL);
        model->addDataModelPreparedBlock([&](std::shared_ptr<QMDataModel> prepared, std::optional<QMError> error) {
            EXPECT_FALSE(prepared);
            blockError = error;
            ++preparedBlockCalls;
        });
        return model;
    });
    ASSERT_TRUE(outcomes.waitForCalls(1));
    // Time for a wrong second completion to arrive; without it the count below would be read too
    // early to notice one.
    testsupport::letTimePassBlocked(std::chrono::milliseconds(200));
    std::lock_guard lock(outcomes.mutex);
    EXPECT_EQ(outcomes.calls, 1);
    EXPECT_FALSE(outcomes.dataModel);
    ASSERT_TRUE(outcomes.error.has_value());
    // The lock file cannot be opened: it is a directory.
    EXPECT_TRUE(outcomes.error->is(QMPOSIXErrorDomain, QMPOSIXErrorCode(EISDIR)))
        << outcomes.error->description().toStdString();
    EXPECT_EQ(migrationRuns, 0);
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile())) << "the store was opened without its lock";
    EXPECT_EQ(preparedBlockCalls, 1);
    // The prepared block runs before the completion, so its error is already there once
    // waitForCalls has returned.
    EXPECT_EQ(blockError, outcomes.error) << "the prepared blocks hear the same failure";
}

TEST_F(DataModelTest, completion_runs_once_off_the_main_thread_after_the_prepared_blocks_in_order)
{
    QStringList calls;
    // The blocks and the completion run away from the test's thread, so the list of calls needs a
    // lock of its own.
    std::mutex callsMutex;
    auto record = [&](const QString& what) {
        std::lock_guard lock(callsMutex);
        calls << what;
    };
    Outcomes outcomes;
    // Kept as a copy so that the completion below can first note its own call and then pass the
    // result on. In that order the list is complete when the wait ends.
    auto completion = outcomes.completion();
    QMDataModel::prepareDataModelWithStoreURL(
        {},
        [&, completion](std::shared_ptr<QMDataModel> model, std::optional<QMError> error) {
            record(QStringLiteral("completion"));
            completion(model, error);
        },
        [&](const QUrl& storeURL) {
            auto model = std::make_shared<QMDataModel>(storeURL);
            for (const QString& name : { QStringLiteral("first"), QStringLiteral("second") })
                model->addDataModelPreparedBlock(
                    [&, name](std::shared_ptr<QMDataModel> prepared, std::optional<QMError>) {
                        EXPECT_TRUE(prepared);
                        EXPECT_FALSE(DispatchQueue::isMainThread());
                        record(name);
                    });
            return model;
        });
    ASSERT_TRUE(outcomes.waitForCalls(1));
    // Leaves room for a second completion before the calls are counted.
    testsupport::letTimePassBlocked(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(outcomes.mutex);
        EXPECT_EQ(outcomes.calls, 1);
        EXPECT_FALSE(outcomes.calledOnMainThread);
        ASSERT_TRUE(outcomes.dataModel);
    }
    EXPECT_EQ(calls, (QStringList { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("completion") }));

    // Once preparation ended, a new block is called at once with the result.
    bool lateCalled = false;
    // The check follows with no wait between, so the block has to run inside this very call, with
    // the same model and no error.
    outcomes.dataModel->addDataModelPreparedBlock(
        [&](std::shared_ptr<QMDataModel> prepared, std::optional<QMError> error) {
            lateCalled = prepared == outcomes.dataModel && !error;
        });
    EXPECT_TRUE(lateCalled);
    EXPECT_EQ(migrationRuns, 1);
}

TEST_F(DataModelTest, in_memory_stores_are_fresh_and_only_the_shared_variant_is_installed)
{
    // Made first, so that the next check can show that an isolated store does not become the
    // shared one.
    std::shared_ptr<QMDataModel> isolated = QMDataModel::prepareIsolatedInMemoryStoreForTesting();
    ASSERT_TRUE(isolated);
    EXPECT_FALSE(QMDataModel::sharedDataModel());
    std::shared_ptr<QMDataModel> shared = QMDataModel::prepareInMemoryStoreForTesting();
    ASSERT_TRUE(shared);
    EXPECT_EQ(QMDataModel::sharedDataModel(), shared);
    const QString first = isolated->coordinator().persistentStores().first()->path();
    const QString second = shared->coordinator().persistentStores().first()->path();
    // Nothing can exist below /dev/null, which is no directory, so such a path cannot meet a real
    // file. The rest of the name differs from store to store.
    EXPECT_TRUE(first.startsWith(QStringLiteral("/dev/null/quillmark_store_"))) << first.toStdString();
    EXPECT_NE(first, second);
    // The main context signs its transactions with a name, while contexts handed out for other
    // work start without one.
    EXPECT_EQ(isolated->mainContext().transactionAuthor(), QStringLiteral("Main Context"));
    EXPECT_TRUE(isolated->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue)
                    ->transactionAuthor()
                    .isEmpty());
    // In a test host the services of the post-open setup stay off.
    EXPECT_EQ(isolated->searchMaintainer(), nullptr);
    EXPECT_EQ(isolated->historyReplay(), nullptr);
}

TEST_F(DataModelTest, contexts_handed_out_merge_conflicts_by_property_keeping_their_own_changes)
{
    std::shared_ptr<QMDataModel> model = QMDataModel::prepareIsolatedInMemoryStoreForTesting();
    ASSERT_TRUE(model);
    QMManagedObjectContext& main = model->mainContext();
    auto background = model->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    EXPECT_EQ(main.mergePolicy(), MergePolicy::MergeByPropertyObjectTrump);
    EXPECT_EQ(background->mergePolicy(), MergePolicy::MergeByPropertyObjectTrump);

    ManagedObject* tag = main.insertNewObjectForEntityForName(QStringLiteral("Tag"));
    tag->setValueForKey(QStringLiteral("name"), QStringLiteral("first"));
    ASSERT_TRUE(main.save().ok());
    // Objects belong to their context, so the ID is what passes to the other one.
    const ManagedObjectID id = tag->objectID();
    // Kept across the two blocks below but used inside them only, since it belongs to the
    // background context.
    ManagedObject* seen = nullptr;
    background->performAndWait([&] {
        seen = background->objectWithID(id);
        // Reading the value makes the background context load the row while the name is still
        // "first". Without this it would first meet the row after the change and there would be no
        // conflict.
        seen->valueForKey(QStringLiteral("name"));
    });
    // The store goes from "first" to "main" while the background context still holds "first". Its
    // own save of "background" then conflicts, and the policy keeps the saving side, so
    // "background" remains.
    tag->setValueForKey(QStringLiteral("name"), QStringLiteral("main"));
    ASSERT_TRUE(main.save().ok());

    // The background context saves over a row it did not see change.
    background->performAndWait([&] {
        seen->setValueForKey(QStringLiteral("name"), QStringLiteral("background"));
        const QMStatus saved = background->save();
        EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : saved.error().description().toStdString());
    });
    // Without keeping changes, this drops the main context's cached "main", so the next read comes
    // from the store.
    main.refreshObject(tag, false);
    EXPECT_EQ(tag->valueForKey(QStringLiteral("name")).toString(), QStringLiteral("background"));
}

TEST_F(DataModelTest, shared_instance_logs_clearing_and_delete_forgets_it)
{
    // In place before the shared model is first set, so no message of this test is missed.
    storeside::LogCapture log;
    const QUrl url = storeURLIn(QStringLiteral("delete"));
    auto model = QMDataModel::prepareBaseContextWithStoreURL(url);
    ASSERT_TRUE(model.ok());
    QMDataModel::setSharedDataModel(*model);
    EXPECT_EQ(QMDataModel::sharedDataModel(), *model);
    (*model)->deleteDataModel();
    // Deleting takes away both the shared reference and the file.
    EXPECT_FALSE(QMDataModel::sharedDataModel());
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile()));

    // The deletion has already cleared the shared model, so this clears it a second time. The
    // counts below cover both steps and allow each message once.
    QMDataModel::setSharedDataModel(nullptr);
    const QStringList messages = log.messages();
    EXPECT_TRUE(messages.filter(QStringLiteral("Setting shared data model to nil:")).size() == 1);
    EXPECT_TRUE(messages.filter(QStringLiteral("Setting shared data model coordinator to nil:")).size() == 1);
}

TEST_F(DataModelTest, full_post_open_setup_starts_services_and_clears_importing_marks)
{
    const QUrl url = storeURLIn(QStringLiteral("postopen"));
    {
        // The seed lives in its own scope, so its model is released before the same file is
        // prepared again.
        auto seed = QMDataModel::prepareBaseContextWithStoreURL(url);
        ASSERT_TRUE(seed.ok());
        auto context = (*seed)->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
        context->performAndWait([&] {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(context.get());
            journal->setName(QStringLiteral("Imported"));
            // Stands for an import that never finished; the opening below has to clear it.
            journal->setImportingValue(true);
            ASSERT_TRUE(context->save().ok());
        });
    }
    // From here the process no longer counts as a test host, so the preparation goes through the
    // full post-open setup. The seeding above still ran without it.
    QMDataModel::setTestingProcessCheck([] { return false; });
    Outcomes outcomes;
    QMDataModel::prepareDataModelWithStoreURL(url, outcomes.completion());
    ASSERT_TRUE(outcomes.waitForCalls(1));
    std::shared_ptr<QMDataModel> model = outcomes.dataModel;
    ASSERT_TRUE(model);
    // Asserted before its state is asked, as a service that was not set up is null.
    ASSERT_NE(model->searchMaintainer(), nullptr);
    EXPECT_TRUE(model->searchMaintainer()->isMaintaining());
    ASSERT_NE(model->sanitation(), nullptr);
    EXPECT_TRUE(model->sanitation()->isCollecting());
    ASSERT_NE(model->missingMetadataFetcher(), nullptr);
    EXPECT_TRUE(model->missingMetadataFetcher()->isUpdatingMetadata());
    ASSERT_NE(model->matchmaker(), nullptr);
    EXPECT_TRUE(model->matchmaker()->isStarted());
    EXPECT_NE(model->historyReplay(), nullptr);

    auto context = model->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->performAndWait([&] {
        FetchRequest request = QMJournal::fetchRequest();
        auto journals = context->executeFetchRequest(request);
        ASSERT_TRUE(journals.ok());
        ASSERT_EQ(journals->objects.size(), 1);
        // A fresh context reads the journal, so false here means that the cleared mark was saved.
        EXPECT_FALSE(static_cast<QMJournal*>(journals->objects.first())->importingValue());
        QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(*context);
        ASSERT_NE(globals, nullptr);
        // The store has no remote journals or records, so both dates are expected to be set; the
        // cases with such records are in the next test.
        EXPECT_TRUE(globals->lastBasaltResetDate().isValid());
        EXPECT_TRUE(globals->lastJuniperResetDate().isValid());
    });

    // The services are still there afterwards but stopped, which is why they can be asked below.
    model->tearDown();
    EXPECT_FALSE(model->sanitation()->isCollecting());
    EXPECT_FALSE(model->missingMetadataFetcher()->isUpdatingMetadata());
    EXPECT_FALSE(model->isPresentingSentinel());
    // The context goes before the model it came from. The model is also held by `outcomes`, so it
    // is gone only after the last line has released that one too.
    context.reset();
    model.reset();
    std::lock_guard lock(outcomes.mutex);
    outcomes.dataModel.reset();
}

TEST_F(DataModelTest, sync_globals_reset_dates_follow_the_remote_records_present)
{
    // A remote journal in the store leaves the first date unset, a remote record the second. With
    // a journal alone, just the second date is set; with both, neither is.
    struct Case {
        bool remoteJournal;
        bool remoteRecord;
        bool basaltSet;
        bool juniperSet;
    };
    for (const Case& c :
        { Case { false, false, true, true }, Case { true, false, false, true }, Case { true, true, false, false } }) {
        SCOPED_TRACE(testing::Message() << "journal " << c.remoteJournal << " record " << c.remoteRecord);
        // A new store for each case, so records and globals of one do not reach the next.
        std::shared_ptr<QMDataModel> model = QMDataModel::prepareIsolatedInMemoryStoreForTesting();
        ASSERT_TRUE(model);
        auto context = model->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
        context->performAndWait([&] {
            if (c.remoteJournal)
                QMRemoteJournal::insertInManagedObjectContext(context.get());
            if (c.remoteRecord)
                QMRemoteRecord::insertInManagedObjectContext(context.get());
            ASSERT_TRUE(context->save().ok());
        });
        // Called directly and after the save, since it has to find the records that decide the
        // dates.
        model->setupSyncGlobals();
        context->performAndWait([&] {
            // Forgets the objects already loaded, so the globals are read as the store has them.
            context->reset();
            QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(*context);
            ASSERT_NE(globals, nullptr);
            EXPECT_EQ(globals->lastBasaltResetDate().isValid(), c.basaltSet);
            EXPECT_EQ(globals->lastJuniperResetDate().isValid(), c.juniperSet);
        });
    }
}

TEST_F(DataModelTest, the_core_build_is_recorded_only_once_the_version_based_list_completed)
{
    // Until the list's migration has its record, a later launch must start
    // the list from the same previous build again.
    const QString current = QMCoreCurrentBuild();
    // Preferences are installed only when there are none, and the end of the test removes only
    // what was installed here.
    QMPrefs* installedBefore = QMPrefs::sharedPrefs();
    if (!installedBefore) {
        QMResult<std::shared_ptr<QMPrefs>> prefs = QMPrefs::createForTesting();
        ASSERT_TRUE(prefs.ok()) << prefs.error().description().toStdString();
        QMPrefs::setSharedPrefs(*prefs);
    }
    // The value is shared with other tests, so it is put back after the last case.
    const QString saved = QMPrefs::shared().previousCoreBundleVersion();
    // The two cases differ in whether the list's record is in the store beforehand. The fixture's
    // runner runs no migrations, so without that record the list counts as not completed.
    const struct {
        const char* label;
        bool listRecorded;
        QString expected;
    } cases[] = {
        { "list failed", false, QStringLiteral("1") },
        { "list completed", true, current },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The label becomes the directory's name, "list failed" giving "list-failed", so each case
        // has its own store.
        const QUrl url = storeURLIn(QString::fromUtf8(c.label).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (c.listRecorded) {
            auto seed = QMDataModel::prepareBaseContextWithStoreURL(url);
            ASSERT_TRUE(seed.ok());
            auto context = (*seed)->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
            context->performAndWait([&] {
                ASSERT_TRUE(QMMigrationRecord::createRecord(QMVersionBasedMigrationsRunnerName, *context).ok());
            });
        }
        // An older build than the current one. If it is still "1" afterwards, nothing was
        // recorded; otherwise it must have become the current build.
        QMPrefs::shared().setPreviousCoreBundleVersion(QStringLiteral("1"));
        Outcomes outcomes;
        QMDataModel::prepareDataModelWithStoreURL(url, outcomes.completion());
        ASSERT_TRUE(outcomes.waitForCalls(1));
        ASSERT_TRUE(outcomes.dataModel);
        EXPECT_EQ(QMPrefs::shared().previousCoreBundleVersion(), c.expected);
        std::lock_guard lock(outcomes.mutex);
        // Releases the model here, before the next case or the restoring of the preferences.
        outcomes.dataModel.reset();
    }
    QMPrefs::shared().setPreviousCoreBundleVersion(saved);
    if (!installedBefore)
        QMPrefs::setSharedPrefs(nullptr);
}

// The process ends while its store is being prepared (a long migration
// runs): the preparation stops at its next step, and the end waits until its
// completion has run and its data model has gone. What is asked during the
// end opens nothing; once it is over the store opens again.
TEST_F(DataModelTest, an_end_of_the_store_work_stops_a_preparation_part_way_and_waits_until_it_is_gone)
{
    const QUrl url = storeURLIn(QStringLiteral("ending"));
    std::atomic<bool> migrating { false };
    // Replaces the fixture's runner with one that holds the preparation inside its migration step
    // until the end has begun.
    QMDataModel::setMigrationRunner([&](PersistentStoreCoordinator*, std::function<void()> callback) {
        migrating = true;
        // Long enough to be under way when the end begins.
        EXPECT_TRUE(testsupport::waitUntil([] { return QMStoreWork::ending(); }));
        callback();
    });
    std::mutex madeMutex;
    // Weak, so that the test can see when the model is gone without keeping it alive itself.
    std::weak_ptr<QMDataModel> made;
    Outcomes outcomes;
    QMDataModel::prepareDataModelWithStoreURL(url, outcomes.completion(), [&](const QUrl& storeURL) {
        auto dataModel = std::make_shared<QMDataModel>(storeURL);
        // The data model may be made on another thread than the one that reads `made` later.
        std::lock_guard lock(madeMutex);
        made = dataModel;
        return dataModel;
    });
    // Makes sure that the end begins in the middle of the preparation and not before it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return migrating.load(); }));

    QMStoreWork::beginEnd();
    // The preparation holds the store work until it is finished. This wait must therefore be
    // enough on its own, and the completion's result is read without waitForCalls.
    ASSERT_TRUE(QMStoreWork::waitForHolds(std::chrono::minutes(1)));
    {
        std::lock_guard lock(outcomes.mutex);
        EXPECT_EQ(outcomes.calls, 1);
        EXPECT_EQ(outcomes.dataModel, nullptr);
        ASSERT_TRUE(outcomes.error.has_value());
        EXPECT_TRUE(QMStoreWork::isEndedError(*outcomes.error)) << outcomes.error->description().toStdString();
    }
    {
        std::lock_guard lock(madeMutex);
        // Checked while the end is still in force: a model that lived on would keep the store open
        // past it.
        EXPECT_TRUE(made.expired()) << "the data model outlived the end";
    }
    EXPECT_EQ(QMStoreWork::heldCount(), 0);

    // Asked during the end, a preparation still calls its completion, with the ended error,
    // instead of staying silent until the end is over.
    Outcomes refused;
    QMDataModel::prepareDataModelWithStoreURL(url, refused.completion());
    ASSERT_TRUE(refused.waitForCalls(1));
    ASSERT_TRUE(QMStoreWork::waitForHolds(std::chrono::minutes(1)));
    {
        std::lock_guard lock(refused.mutex);
        EXPECT_EQ(refused.dataModel, nullptr);
        ASSERT_TRUE(refused.error.has_value());
        EXPECT_TRUE(QMStoreWork::isEndedError(*refused.error));
    }

    QMStoreWork::finishEnd();
    // The first runner waits for an end to begin, which no longer happens, so the last preparation
    // needs one that calls back at once.
    QMDataModel::setMigrationRunner([](PersistentStoreCoordinator*, std::function<void()> callback) { callback(); });
    Outcomes next;
    QMDataModel::prepareDataModelWithStoreURL(url, next.completion());
    ASSERT_TRUE(next.waitForCalls(1));
    std::lock_guard lock(next.mutex);
    EXPECT_FALSE(next.error.has_value());
    ASSERT_NE(next.dataModel, nullptr);
    // The same file opens normally, so the preparation that was stopped left neither a lock nor a
    // broken store behind.
    EXPECT_EQ(next.dataModel->coordinator().persistentStores().size(), 1);
    // Lets go of the model before TearDown clears the state it was opened with.
    next.dataModel.reset();
}
