// The construction of the sync operation base that works on one fixed store context.
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include "core/sync/Sync/Operations/QMSyncOperationContext.h"

QMSyncOperation::QMSyncOperation(std::shared_ptr<platform::ManagedObjectContext> context)
    : m_context(QMSyncOperationContext::strong(std::move(context)))
{
}

QMSyncOperation::QMSyncOperation(platform::ManagedObjectContext& context)
    : m_context(QMSyncOperationContext::borrowed(context))
{
}
