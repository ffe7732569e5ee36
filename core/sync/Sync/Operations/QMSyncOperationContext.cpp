// How sync operations hold their context, strongly or borrowed, stopping the process when it is
// missing.
#include "core/sync/Sync/Operations/QMSyncOperationContext.h"

#include <QtGlobal>

namespace QMSyncOperationContext {

std::shared_ptr<platform::ManagedObjectContext> strong(std::shared_ptr<platform::ManagedObjectContext> context)
{
    if (!context)
        qFatal("A sync operation needs a store context");
    return context;
}

std::shared_ptr<platform::ManagedObjectContext> borrowed(platform::ManagedObjectContext& context)
{
    // Aliasing, not owning: the operation never deletes a borrowed context.
    return std::shared_ptr<platform::ManagedObjectContext>(std::shared_ptr<void>(), &context);
}

} // namespace QMSyncOperationContext
