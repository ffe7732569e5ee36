// The asynchronous sync operation's construction, holding its store context.
#include "QMCore/NetServices/QMAsynchronousSyncOperation.h"

#include "QMCore/Sync/Operations/QMSyncOperationContext.h"

// The caller's share in the context is moved into the holder kept in m_context.
QMAsynchronousSyncOperation::QMAsynchronousSyncOperation(std::shared_ptr<platform::ManagedObjectContext> context)
    : m_context(QMSyncOperationContext::strong(std::move(context)))
{
}

// A reference hands over no ownership, so the caller must keep the context alive while the
// operation uses it.
QMAsynchronousSyncOperation::QMAsynchronousSyncOperation(platform::ManagedObjectContext& context)
    : m_context(QMSyncOperationContext::borrowed(context))
{
}
