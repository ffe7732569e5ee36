// The construction of the sync operation base that works on one fixed store context.
#include "QMCore/Sync/Operations/QMSyncOperation.h"

#include "QMCore/Sync/Operations/QMSyncOperationContext.h"

QMSyncOperation::QMSyncOperation(std::shared_ptr<platform::ManagedObjectContext> context)
    : m_context(QMSyncOperationContext::strong(std::move(context)))
{
}

QMSyncOperation::QMSyncOperation(platform::ManagedObjectContext& context)
    : m_context(QMSyncOperationContext::borrowed(context))
{
}
