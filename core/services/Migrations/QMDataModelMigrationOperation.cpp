// One migration's run: its "Migration" private context, calling the block, and saving the
// "MigrationRecord" on success.
#include "core/services/Migrations/QMDataModelMigrationOperation.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/services/Migrations/QMMigrationRecord.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMStoreWork.h"

#include "platform/dispatch/DispatchQueue.h"

#include <cstdio>

QMDataModelMigrationOperation::QMDataModelMigrationOperation(
    QMDataModelMigrationPtr migration, platform::PersistentStoreCoordinator* coordinator)
    : m_migration(std::move(migration))
    , m_coordinator(coordinator)
{
}

std::shared_ptr<QMDataModelMigrationOperation> QMDataModelMigrationOperation::create(
    QMDataModelMigrationPtr migration, platform::PersistentStoreCoordinator* coordinator)
{
    Q_ASSERT(migration && coordinator);
    return std::shared_ptr<QMDataModelMigrationOperation>(
        new QMDataModelMigrationOperation(std::move(migration), coordinator));
}

std::shared_ptr<QMManagedObjectContext> QMDataModelMigrationOperation::makeMigrationContext(
    platform::PersistentStoreCoordinator* coordinator, const QString& author)
{
    // Contexts here have no undo manager; conflicts merge property by
    // property, the in-memory value winning.
    auto context
        = std::make_shared<QMManagedObjectContext>(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(coordinator);
    context->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
    if (!author.isEmpty())
        context->setTransactionAuthor(author);
    setMakesAutomatedChanges(*context, true);
    return context;
}

std::optional<QMError> QMDataModelMigrationOperation::reportedError() const
{
    std::lock_guard lock(m_errorMutex);
    return m_reportedError;
}

void QMDataModelMigrationOperation::main()
{
    markExecuting();
    // The process ends: the migration, still without its record, runs at
    // the next start.
    if (QMStoreWork::ending()) {
        QMLogInfo("Migration %@ left for the next start: the process is ending.", m_migration->name());
        markFinished();
        return;
    }
    m_context = makeMigrationContext(m_coordinator, QMMigrationTransactionAuthor);
    auto self = std::static_pointer_cast<QMDataModelMigrationOperation>(shared_from_this());
    m_migration->block()(*m_context, [self](const std::optional<QMError>& error) { self->complete(error); });
}

void QMDataModelMigrationOperation::complete(const std::optional<QMError>& error)
{
    if (m_completed.exchange(true)) {
        QMLogError("Migration %@ called its completion more than once", m_migration->name());
        return;
    }
    auto self = std::static_pointer_cast<QMDataModelMigrationOperation>(shared_from_this());
    std::shared_ptr<QMManagedObjectContext> context = m_context;
    context->perform([self, context, error]() mutable {
        if (error) {
            {
                std::lock_guard lock(self->m_errorMutex);
                self->m_reportedError = error;
            }
            const QByteArray line = error->description().toLocal8Bit() + '\n';
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fflush(stdout);
        } else if (!QMMigrationRecord::createRecord(self->m_migration->name(), *context)) {
            QMLogError("Error creating record for completed migration with name: %@", self->m_migration->name());
        }
        self->m_context.reset();
        // The context may not be destroyed by a block it is running, nor
        // while its queue is still finishing this block: the last reference
        // goes on another queue once the context's queue has run dry.
        // The process's end waits until the context has gone.
        platform::DispatchQueue::global().async([context = std::move(context), hold = QMStoreWork::hold()]() mutable {
            context->performAndWait([] {});
            context.reset();
        });
        self->markFinished();
    });
}
