#pragma once
// Runs one data-model migration: makes its private-queue context (author
// "Migration", automated changes), calls its block, and on success saves a
// "MigrationRecord" under its name through that same context, so changes
// the block left unsaved are saved with the record. A reported error is
// written to standard output and leaves no record. The operation finishes
// only when the block has called its completion.

#include "qmcoreservices_export.h"
#include "core/services/Migrations/QMDataModelMigration.h"
#include "core/model/SyncRecords/QMAsynchronousOperation.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <atomic>
#include <memory>
#include <mutex>

inline const QString QMMigrationTransactionAuthor = QStringLiteral("Migration");

class QMCORESERVICES_TESTING_EXPORT QMDataModelMigrationOperation : public QMAsynchronousOperation {
public:
    // `coordinator` must outlive the operation.
    static std::shared_ptr<QMDataModelMigrationOperation> create(
        QMDataModelMigrationPtr migration, platform::PersistentStoreCoordinator* coordinator);

    const QMDataModelMigrationPtr& migration() const { return m_migration; }
    platform::PersistentStoreCoordinator* coordinator() const { return m_coordinator; }
    const char* typeName() const override { return "QMDataModelMigrationOperation"; }

    // The error the block reported, once the operation has finished; none
    // before, after a success, or when it never ran.
    std::optional<QMError> reportedError() const;

    // A private-queue context on `coordinator` with no undo manager, marked
    // as making automated changes; `author` may be empty.
    static std::shared_ptr<QMManagedObjectContext> makeMigrationContext(
        platform::PersistentStoreCoordinator* coordinator, const QString& author);

protected:
    void main() override;

private:
    QMDataModelMigrationOperation(QMDataModelMigrationPtr migration, platform::PersistentStoreCoordinator* coordinator);
    void complete(const std::optional<QMError>& error);

    QMDataModelMigrationPtr m_migration;
    platform::PersistentStoreCoordinator* m_coordinator = nullptr;
    std::shared_ptr<QMManagedObjectContext> m_context;
    std::atomic_bool m_completed { false };
    mutable std::mutex m_errorMutex;
    std::optional<QMError> m_reportedError;
};
