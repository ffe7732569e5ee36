// The asynchronous sync operation's construction, holding its store context.
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"

#include "core/sync/Sync/Operations/QMSyncOperationContext.h"

// Both constructors only choose how the store context is held: a shared pointer is moved into a
// strong operation context, a plain reference into a borrowed one.
QMAsynchronousSyncOperation::QMAsynchronousSyncOperation(std::shared_ptr<platform::ManagedObjectContext> context)
    : m_context(QMSyncOperationContext::strong(std::move(context)))
{
}

QMAsynchronousSyncOperation::QMAsynchronousSyncOperation(platform::ManagedObjectContext& context)
    : m_context(QMSyncOperationContext::borrowed(context))
{
}
