#pragma once
// The shared liveness record behind ManagedObjectContext::WeakRef, for the
// context's own files.

#include <memory>

namespace platform {

class ManagedObjectContext;
struct ContextLiveness;

std::shared_ptr<ContextLiveness> makeContextLiveness(ManagedObjectContext* context);
// Marks the context as being destroyed and waits for the pins other threads
// hold.
void endContextLiveness(ContextLiveness& liveness);
bool contextIsAlive(ContextLiveness& liveness);

} // namespace platform
