#pragma once
// A context that must never write (an in-memory overlay over the store):
// once a refusal is set, save() calls it instead of saving anything and
// reports success. The refusal is kept beside the context, so its owner
// clears it before the context goes (another context could later take the
// same address).

#include "platform_objectstore_export.h"
#include <functional>

namespace platform {

class ManagedObjectContext;

PLATFORM_OBJECTSTORE_EXPORT void setSaveRefusal(const ManagedObjectContext& context, std::function<void()> refusal);
PLATFORM_OBJECTSTORE_EXPORT void clearSaveRefusal(const ManagedObjectContext& context);

// Runs the context's refusal and answers true when it has one.
PLATFORM_OBJECTSTORE_EXPORT bool runSaveRefusal(const ManagedObjectContext& context);

} // namespace platform
