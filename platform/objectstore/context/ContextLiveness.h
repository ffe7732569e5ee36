#pragma once
// The shared liveness record behind ManagedObjectContext::WeakRef, for the
// context's own files.

#include "platform/objectstore/store/ObjectLiveness.h"

#include <memory>

namespace platform {

class ManagedObjectContext;

struct ContextLiveness : ObjectLiveness { };

std::shared_ptr<ContextLiveness> makeContextLiveness(ManagedObjectContext* context);
// Marks the context as being destroyed and waits for the pins other threads
// hold.
inline void endContextLiveness(ContextLiveness& liveness)
{
    endObjectLiveness(liveness);
}
inline bool contextIsAlive(ContextLiveness& liveness)
{
    return objectIsAlive(liveness);
}

} // namespace platform
