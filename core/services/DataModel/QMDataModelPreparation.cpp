// Preparing a data model: the class operations, prepareForUse with the
// registered migrations, and the queue of blocks waiting for the end.

#include "core/services/DataModel/QMDataModel.h"

#include "core/entities/Attachments/QMPhotoHashedStorage.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMDataModelMigrationManager.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/foundation/Files/FileLock.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QUuid>

#include <chrono>

using namespace platform;

namespace {

// Function-local statics are built on first use, so a runner registered from another file's static
// initializer still finds the mutex and the runner ready.
std::mutex& runnerMutex()
{
    static std::mutex mutex;
    return mutex;
}

QMDataModel::MigrationRunner& migrationRunner()
{
    static QMDataModel::MigrationRunner runner;
    return runner;
}

// Calls the registered runner, or the shared manager when none is set. The preparation goes on
// only once the callback has been called, so a runner must call it exactly once, also when it has
// nothing to migrate.
void runRegisteredMigrations(PersistentStoreCoordinator* coordinator, std::function<void()> callback)
{
    QMDataModel::MigrationRunner run;
    {
        // The runner is copied under the lock and called outside it: a long migration doesn't
        // block setMigrationRunner, and a runner may call that itself without deadlocking.
        std::lock_guard lock(runnerMutex());
        run = migrationRunner();
    }
    if (run)
        run(coordinator, std::move(callback));
    else
        QMDataModelMigrationManager::sharedManager().performMigrationsIfNecessary(coordinator, std::move(callback));
}

std::shared_ptr<QMDataModel> makeDataModel(const QMDataModel::Factory& factory, const QUrl& storeURL)
{
    return factory ? factory(storeURL) : std::make_shared<QMDataModel>(storeURL);
}

} // namespace

// Takes effect for preparations that reach their migrations later; one that has already copied the
// old runner finishes with it. An empty function brings back the shared manager.
void QMDataModel::setMigrationRunner(MigrationRunner run)
{
    std::lock_guard lock(runnerMutex());
    migrationRunner() = std::move(run);
}

// Returns at once; the completion runs on a background queue, with either a data model or an
// error. Without migration the store is only added: the registered migrations, the photo move and
// the post-open setup are skipped.
void QMDataModel::prepareDataModelAllowingMigration(
    bool allowMigration, const QUrl& storeURL, Completion completion, Factory factory)
{
    // The process's end waits until the completion has returned.
    const QMStoreWork::Hold hold = QMStoreWork::hold();
    Completion held = [hold, completion = std::move(completion)](std::shared_ptr<QMDataModel> dataModel,
                          std::optional<QMError> error) { completion(std::move(dataModel), std::move(error)); };
    DispatchQueue::global(QualityOfService::Default)
        .async([allowMigration, storeURL, completion = std::move(held), factory = std::move(factory)] {
            // Asked on the queue, not by the caller, because the end may begin while this block
            // waits its turn. No data model has been made yet, so nothing needs tearing down.
            if (QMStoreWork::ending()) {
                completion(nullptr, QMStoreWork::endedError());
                return;
            }
            std::shared_ptr<QMDataModel> dataModel = makeDataModel(factory, storeURL);
            if (allowMigration) {
                // prepareForUse takes its own shared reference, so the local one may go while the
                // migrations are still running.
                dataModel->prepareForUse(completion);
                return;
            }
            QMResult<std::shared_ptr<PersistentStore>> added = dataModel->prepareStoreAtURL(storeURL, {});
            if (added) {
                completion(dataModel, std::nullopt);
                return;
            }
            // Gone before the completion, which may end the program.
            dataModel.reset();
            completion(nullptr, added.error());
        });
}

void QMDataModel::prepareDataModelWithStoreURL(const QUrl& storeURL, Completion completion, Factory factory)
{
    prepareDataModelAllowingMigration(true, storeURL, std::move(completion), std::move(factory));
}

// Works on the calling thread and may block there until another process releases the store lock.
// Migration is limited to what adding the store does; the registered migrations don't run.
QMResult<std::shared_ptr<QMDataModel>> QMDataModel::prepareBaseContextWithStoreURL(
    const QUrl& storeURL, Factory factory)
{
    std::shared_ptr<QMDataModel> dataModel = makeDataModel(factory, storeURL);
    QMResult<std::shared_ptr<PersistentStore>> added = dataModel->prepareStoreAtURL(storeURL);
    if (!added)
        return added.error();
    dataModel->setupFileCoordination();
    return dataModel;
}

QMResult<std::shared_ptr<QMDataModel>> QMDataModel::prepareReadOnlyBaseContextWithStoreURL(
    const QUrl& storeURL, Factory factory)
{
    std::shared_ptr<QMDataModel> dataModel = makeDataModel(factory, storeURL);
    // This map replaces the default options instead of adding to them, so automatic migration
    // isn't requested for a read-only store. The exclusive store lock is still taken while it is
    // added.
    QMResult<std::shared_ptr<PersistentStore>> added
        = dataModel->prepareStoreAtURL(storeURL, { { NSReadOnlyPersistentStoreOption, true } });
    if (!added)
        return added.error();
    return dataModel;
}

std::shared_ptr<QMDataModel> QMDataModel::prepareInMemoryStoreForTesting(bool makeShared)
{
    // Shared with the completion, which may arrive after the wait below has timed out and this
    // frame is gone.
    struct Outcome {
        std::mutex mutex;
        std::shared_ptr<QMDataModel> dataModel;
    };
    auto outcome = std::make_shared<Outcome>();
    DispatchSemaphore done(0);
    prepareDataModelWithStoreURL(
        {}, [outcome, done, makeShared](std::shared_ptr<QMDataModel> dataModel, std::optional<QMError>) {
            if (dataModel && makeShared)
                setSharedDataModel(dataModel);
            {
                std::lock_guard lock(outcome->mutex);
                outcome->dataModel = std::move(dataModel);
            }
            done.signal();
        });
    if (!done.wait(std::chrono::seconds(60))) {
        QMLogError("Took more than 1 minute to initialize the testing store. Something's broken");
        return nullptr;
    }
    std::lock_guard lock(outcome->mutex);
    return outcome->dataModel;
}

std::shared_ptr<QMDataModel> QMDataModel::prepareIsolatedInMemoryStoreForTesting()
{
    return prepareInMemoryStoreForTesting(false);
}

// Locks and adds the store, runs the migrations side by side, then unlocks and does the post-open
// setup. On every outcome endPreparation comes before the report. The object must be owned by a
// shared_ptr.
void QMDataModel::prepareForUse(Completion completion)
{
    std::shared_ptr<QMDataModel> self = shared_from_this();
    // The process's end waits for the preparation. The last block lets the
    // data model go before the hold, so a data model the preparation gave up
    // has ended (its services joined) before the end goes on.
    const QMStoreWork::Hold hold = QMStoreWork::hold();
    auto report = [completion, hold](std::shared_ptr<QMDataModel> dataModel, std::optional<QMError> error,
                      std::shared_ptr<QMDataModel> preparing) {
        // Always dispatched, so even an immediate failure never calls the completion from inside
        // prepareForUse.
        DispatchQueue::global(QualityOfService::Utility)
            .async([completion, dataModel = std::move(dataModel), error, preparing = std::move(preparing),
                       hold]() mutable {
                completion(std::move(dataModel), error);
                preparing.reset();
            });
    };
    // An end that began stops the preparation at its next step; the store
    // is left as far as it got, and the next start goes on from there.
    auto stopForEnd = [this, report](std::shared_ptr<QMDataModel> preparing) {
        QMLogInfo("The preparation of the store stopped: the process is ending.");
        // Works through a raw `this`; the `preparing` argument keeps the object alive until the
        // report takes it over.
        tearDown();
        endPreparation(QMStoreWork::endedError());
        report(nullptr, QMStoreWork::endedError(), std::move(preparing));
    };
    if (QMStoreWork::ending()) {
        stopForEnd(std::move(self));
        return;
    }

    QUrl url = storeURL();
    // An empty URL gets a path of its own, so two such data models never share a store. The prefix
    // makes isInMemoryStoreURL true, which skips the file lock below.
    if (url.isEmpty())
        url = QUrl::fromLocalFile(InMemoryStorePathPrefix + QStringLiteral("quillmark_store_")
            + QUuid::createUuid().toString(QUuid::WithoutBraces));

    // The registered migrations run under the store lock as well, so two
    // processes opening one store never run the same migration side by side.
    auto migrationLock = std::make_shared<FileLock>();
    if (!isInMemoryStoreURL(url)) {
        QMResult<FileLock> lock
            = FileLock::acquire(lockFilePathForStoreURL(url), LockMode::Exclusive, LockWait::Block, {}, 0664);
        if (!lock) {
            QMLogError("Error preparing store at %@: %@", url.toLocalFile(), lock.error().description());
            endPreparation(lock.error());
            report(nullptr, lock.error(), std::move(self));
            return;
        }
        *migrationLock = std::move(*lock);
    }

    // The lock is held above; adding the store takes its own lock on a
    // second open of the file, which would wait for ours: add without it.
    QMResult<std::shared_ptr<PersistentStore>> added = addStoreUnlocked(url,
        { { NSMigratePersistentStoresAutomaticallyOption, true }, { NSInferMappingModelAutomaticallyOption, true } });
    if (!added) {
        QMLogError("Error preparing store at %@: %@", url.toLocalFile(), added.error().description());
        // Released before the waiting blocks and the completion run, since one of them may open
        // the same store and would wait for this lock.
        migrationLock->unlock();
        endPreparation(added.error());
        report(nullptr, added.error(), std::move(self));
        return;
    }
    // Asked again because waiting for the lock and adding the store can both take long.
    if (QMStoreWork::ending()) {
        migrationLock->unlock();
        stopForEnd(std::move(self));
        return;
    }

    DispatchGroup group;
    // Each enter comes before its work starts, as the work may finish synchronously. With the
    // simulated delay there are three enters and three leaves, without it two of each.
    group.enter();
    runRegisteredMigrations(m_coordinator.get(), [group] { group.leave(); });
    if (QMPrefs::shared().dev_simulateSlowMigrations()) {
        QMLogInfo("Simulating a slow migration launch with a 5 second delay.");
        group.enter();
        DispatchQueue::main().after(std::chrono::seconds(5), [group] { group.leave(); });
    }
    group.enter();
    migrateAllPhotosToHashedStorageWithStoreCoordinator(*m_coordinator, [group](std::optional<QMError> error) {
        // A failed photo move is only logged; the group is still left and the preparation can
        // succeed.
        if (error)
            QMLogError("There was an error migrating photos to hashed storage: %@", error->description());
        group.leave();
    });

    group.notify(DispatchQueue::global(QualityOfService::Utility),
        [self = std::move(self), migrationLock, report, stopForEnd]() mutable {
            migrationLock->unlock();
            if (!QMStoreWork::ending())
                self->runOrderedPostOpenSetup();
            // An end that began during the set-up stopped it part-way.
            if (QMStoreWork::ending()) {
                stopForEnd(std::move(self));
                return;
            }
            self->endPreparation(std::nullopt);
            // Copied first because the order in which arguments are initialized is unspecified:
            // passing `self` and `std::move(self)` in one call could hand over a null data model.
            std::shared_ptr<QMDataModel> prepared = self;
            report(std::move(prepared), std::nullopt, std::move(self));
        });
}

// Runs the waiting blocks in order, outside the lock, so a block may add another: with A and B
// queued, a C added by A runs after B. The ended flag is set in the same locked step that finds
// the queue empty, so no block is lost between the two.
void QMDataModel::endPreparation(const std::optional<QMError>& error)
{
    std::shared_ptr<QMDataModel> self = error ? nullptr : shared_from_this();
    for (;;) {
        PreparedBlock block;
        {
            std::lock_guard lock(m_mutex);
            if (m_dataModelPreparedBlocks.isEmpty()) {
                m_preparationError = error;
                m_preparationEnded = true;
                return;
            }
            block = m_dataModelPreparedBlocks.takeFirst();
        }
        block(self, error);
    }
}

// Before the end of the preparation the block is queued and runs on the thread that calls
// endPreparation; afterwards it runs right here, before this method returns, with the recorded
// outcome.
void QMDataModel::addDataModelPreparedBlock(PreparedBlock block)
{
    std::optional<QMError> error;
    {
        std::lock_guard lock(m_mutex);
        if (!m_preparationEnded) {
            m_dataModelPreparedBlocks.append(std::move(block));
            return;
        }
        error = m_preparationError;
    }
    if (error)
        block(nullptr, error);
    else
        block(shared_from_this(), std::nullopt);
}
