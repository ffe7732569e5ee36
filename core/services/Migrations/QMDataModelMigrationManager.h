#pragma once
// The process's ordered list of data-model migrations and the runner of the
// pending ones. The list starts with the core's built-in named migrations;
// the application appends its own before it prepares the store. The
// data-model stack calls performMigrationsIfNecessary once the store is
// added and waits for its callback.
//
// The list is not locked: register on the launching thread before the one
// performMigrationsIfNecessary of the launch.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"
#include "core/services/Migrations/QMVersionBasedDataModelMigration.h"

#include "platform/dispatch/OperationQueue.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

inline const QString QMMigrationOperationQueueName = QStringLiteral("Migration");
inline const QString QMVersionBasedMigrationsQueueName = QStringLiteral("VersionBasedMigrations");

class QMCORESERVICES_EXPORT QMDataModelMigrationManager {
public:
    // The only instance, created on first use (thread-safe) holding the
    // core's built-in named migrations in their order.
    static QMDataModelMigrationManager& sharedManager();

    // A separate manager holding `migrations` only, for tests; the test
    // host check starts as the process's (see setTestingProcessCheck).
    static std::unique_ptr<QMDataModelMigrationManager> createForTesting(QList<QMDataModelMigrationPtr> migrations);

    ~QMDataModelMigrationManager();
    QMDataModelMigrationManager(const QMDataModelMigrationManager&) = delete;
    QMDataModelMigrationManager& operator=(const QMDataModelMigrationManager&) = delete;

    const QList<QMDataModelMigrationPtr>& migrations() const { return m_migrations; }
    // Appends; names are not checked for duplicates.
    void addMigration(QMDataModelMigrationPtr migration);

    // The serial queue "Migration", created on first use and kept.
    platform::OperationQueue& operationQueue();

    // Decides, before any runs, which migrations are pending (no record, or
    // their customEligibility says yes) and queues them in list order on
    // operationQueue(), then the callback (optional). Returns once queued;
    // the callback runs on the "Migration" queue after the last migration
    // has finished, whatever its outcome. In a test host the callback runs at
    // once on the calling thread and nothing else happens. `coordinator`
    // must outlive the queued work.
    void performMigrationsIfNecessary(
        platform::PersistentStoreCoordinator* coordinator, std::function<void()> callback = {});

    // What counts as a test host; isTestingProcess() unless replaced. Tests
    // that exercise the manager in a process that is a test host replace it
    // with a check that answers false; an empty function restores the
    // default.
    void setTestingProcessCheck(std::function<bool()> check);

    // Runs the migrations of `migrations` whose version v satisfies
    // previous < v <= current, in ascending version (list order between
    // equal versions), one at a time on a queue "VersionBasedMigrations" of
    // this call, each through a QMDataModelMigrationOperation on the
    // context's coordinator; then calls `completion`. The completion gets
    // noCoordinator (at once) when the context has none, and no error at
    // once when either build is absent, empty or not an integer. When one of
    // the run migrations failed it gets a `failed` error carrying their
    // errors, so that the enclosing named migration is not recorded and the
    // list is looked at again at the next launch.
    static void scheduleVersionBasedMigrations(const QMVersionBasedDataModelMigrationList& migrations,
        const std::optional<QString>& previousVersion, const QString& currentVersion,
        platform::ManagedObjectContext& context, QMDataModelMigration::Completion completion);

    // Element "VisitPhotoCount", version "62", of the core's version list.
    static QMVersionBasedDataModelMigrationPtr visitPhotosMigration();
    // Element "destroyJournalAuxiliarySyncUUIDs" of the core's version list.
    static QMVersionBasedDataModelMigrationPtr destroyJournalAuxiliarySyncUUIDs(const QString& version);

private:
    explicit QMDataModelMigrationManager(QList<QMDataModelMigrationPtr> migrations);
    bool isTestHost() const;

    QList<QMDataModelMigrationPtr> m_migrations;
    std::once_flag m_queueOnce;
    std::unique_ptr<platform::OperationQueue> m_operationQueue;
    mutable std::mutex m_checkMutex;
    std::function<bool()> m_testingProcessCheck;
};
