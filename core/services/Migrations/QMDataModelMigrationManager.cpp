// The migration manager: the shared and testing instances, adding migrations, its operation queue
// and running the pending ones.
#include "core/services/Migrations/QMDataModelMigrationManager.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMBuildNumber.h"
#include "core/services/Migrations/QMCoreNamedMigrations.h"
#include "core/services/Migrations/QMDataModelMigrationErrors.h"
#include "core/services/Migrations/QMDataModelMigrationOperation.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <vector>

QMDataModelMigrationManager::QMDataModelMigrationManager(QList<QMDataModelMigrationPtr> migrations)
    : m_migrations(std::move(migrations))
{
}

QMDataModelMigrationManager::~QMDataModelMigrationManager() = default;

QMDataModelMigrationManager& QMDataModelMigrationManager::sharedManager()
{
    // Never destroyed: its queue may still be running at exit.
    static QMDataModelMigrationManager* manager = new QMDataModelMigrationManager(QMCoreNamedMigrations());
    return *manager;
}

std::unique_ptr<QMDataModelMigrationManager> QMDataModelMigrationManager::createForTesting(
    QList<QMDataModelMigrationPtr> migrations)
{
    // The constructor is private, so std::make_unique cannot reach it and the instance is built
    // with new and wrapped at once.
    return std::unique_ptr<QMDataModelMigrationManager>(new QMDataModelMigrationManager(std::move(migrations)));
}

void QMDataModelMigrationManager::addMigration(QMDataModelMigrationPtr migration)
{
    // Checked in debug builds only. A null entry would be dereferenced later, when
    // performMigrationsIfNecessary asks each migration for its eligibility.
    Q_ASSERT(migration);
    m_migrations.append(std::move(migration));
}

platform::OperationQueue& QMDataModelMigrationManager::operationQueue()
{
    // call_once lets several threads ask for the queue first and still get the same one. The limit
    // of one running operation is what keeps migrations in list order and the callback behind
    // them.
    std::call_once(m_queueOnce, [this] {
        m_operationQueue = std::make_unique<platform::OperationQueue>(QMMigrationOperationQueueName);
        m_operationQueue->setMaxConcurrentOperationCount(1);
    });
    return *m_operationQueue;
}

void QMDataModelMigrationManager::setTestingProcessCheck(std::function<bool()> check)
{
    std::lock_guard lock(m_checkMutex);
    m_testingProcessCheck = std::move(check);
}

bool QMDataModelMigrationManager::isTestHost() const
{
    std::function<bool()> check;
    {
        // The check is copied under the lock and called after it is released. A check that itself
        // called setTestingProcessCheck would otherwise deadlock, as std::mutex is not recursive.
        std::lock_guard lock(m_checkMutex);
        check = m_testingProcessCheck;
    }
    return check ? check() : isTestingProcess();
}

void QMDataModelMigrationManager::performMigrationsIfNecessary(
    platform::PersistentStoreCoordinator* coordinator, std::function<void()> callback)
{
    // This comes before the coordinator is asserted, so a test host may pass a null coordinator.
    if (isTestHost()) {
        if (callback)
            callback();
        return;
    }
    Q_ASSERT(coordinator);

    // Every decision is taken before the first migration is queued, so a
    // migration that runs cannot change whether a later one is eligible.
    std::vector<std::shared_ptr<QMDataModelMigrationOperation>> operations;
    {
        // This context serves the eligibility questions only, so it has no author. Each operation
        // makes its own context when it runs. performAndWait finishes the block before returning,
        // which is why capturing the locals by reference is sound.
        auto checking = QMDataModelMigrationOperation::makeMigrationContext(coordinator, {});
        checking->performAndWait([&] {
            for (const QMDataModelMigrationPtr& migration : m_migrations) {
                // A custom eligibility replaces the record check and is not combined with it. Such
                // a migration can run again although a record with its name exists, if its
                // function says yes.
                if (const auto& eligibility = migration->customEligibility()) {
                    if (!eligibility(*checking, *migration))
                        continue;
                } else if (QMMigrationRecord::existingRecord(migration->name(), *checking)) {
                    continue;
                }
                QMLogInfo("Running migration %@", migration->description());
                operations.push_back(QMDataModelMigrationOperation::create(migration, coordinator));
            }
        });
    }

    platform::OperationQueue& queue = operationQueue();
    for (const auto& operation : operations)
        queue.addOperation(operation);
    // An empty function is not queued. With nothing pending, the callback is the only operation
    // added, so it still runs on the queue and not on the calling thread.
    if (callback)
        queue.addOperation(platform::BlockOperation::create(std::move(callback)));
}

void QMDataModelMigrationManager::scheduleVersionBasedMigrations(const QMVersionBasedDataModelMigrationList& migrations,
    const std::optional<QString>& previousVersion, const QString& currentVersion,
    platform::ManagedObjectContext& context, QMDataModelMigration::Completion completion)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator) {
        completion(QMDataModelMigrationErrorMake(QMDataModelMigrationError::noCoordinator));
        return;
    }

    const std::optional<qint64> current = QMParseBuildNumber(currentVersion);
    if (!current) {
        completion(std::nullopt);
        return;
    }
    // An absent previous version and one that does not parse both end up as nullopt, so the single
    // test below covers the two cases.
    const std::optional<qint64> previous = previousVersion ? QMParseBuildNumber(*previousVersion) : std::nullopt;
    if (!previous) {
        completion(std::nullopt);
        return;
    }

    QMLogInfo("Running version based data model migrations. Previous: %d. Current: %d", *previous, *current);

    QMVersionBasedDataModelMigrationList selected;
    for (const QMVersionBasedDataModelMigrationPtr& migration : migrations) {
        // The lower bound is excluded and the upper one included. With previous 60 and current 62,
        // version 60 is skipped while 61 and 62 are selected. Equal builds, or a current build
        // below the previous one, select nothing.
        if (*previous < migration->version() && migration->version() <= *current)
            selected.append(migration);
    }
    std::stable_sort(
        selected.begin(), selected.end(), [](const auto& a, const auto& b) { return a->version() < b->version(); });

    // The queue lives until its last operation has run.
    auto queue = std::make_shared<platform::OperationQueue>(QMVersionBasedMigrationsQueueName);
    // The enclosing migration holds the one slot of the "Migration" queue until its completion is
    // called. Work queued there would wait behind it forever, hence a queue of its own.
    queue->setMaxConcurrentOperationCount(1);
    std::vector<std::shared_ptr<QMDataModelMigrationOperation>> operations;
    for (const QMVersionBasedDataModelMigrationPtr& migration : selected) {
        QMLogInfo("Running migration %@", migration->description());
        auto operation = QMDataModelMigrationOperation::create(migration, coordinator);
        // Kept besides the queue's own reference, because the closing block asks each operation
        // for its error after it has finished.
        operations.push_back(operation);
        queue->addOperation(operation);
    }
    // A failure of the list is the enclosing migration's failure: it is then
    // not recorded and the list is looked at again.
    queue->addOperation(platform::BlockOperation::create(
        [operations = std::move(operations), completion = std::move(completion), queue]() mutable {
            // A failed migration does not stop the later ones, so several errors can be gathered
            // here, in the order the migrations ran. An empty selection gives an empty list and
            // completes without an error.
            QList<QMError> failures;
            for (const auto& operation : operations) {
                if (std::optional<QMError> error = operation->reportedError())
                    failures.append(*error);
            }
            if (failures.isEmpty())
                completion(std::nullopt);
            else
                completion(QMDataModelMigrationFailedError(failures));
            // Not released from one of its own operations.
            platform::DispatchQueue::global().async([queue = std::move(queue)] {});
        }));
}
