#pragma once
// How the two sync operation bases hold their store context: strongly when
// handed a shared context, or borrowed (the caller keeps it alive) when
// handed a reference. A missing context is a programming error and stops the
// process: an operation without one has nothing to work on.

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <memory>

namespace QMSyncOperationContext {

std::shared_ptr<platform::ManagedObjectContext> strong(std::shared_ptr<platform::ManagedObjectContext> context);
std::shared_ptr<platform::ManagedObjectContext> borrowed(platform::ManagedObjectContext& context);

} // namespace QMSyncOperationContext
