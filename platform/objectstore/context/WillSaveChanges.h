#pragma once
// What an object's willSave may ask about the save's earlier passes.

#include "platform_objectstore_export.h"

namespace platform {

class ManagedObject;

// Whether the save's pass before this one changed `object`, and only from
// its own willSave: what asks it again is then its own doing. False outside
// a later willSave pass.
PLATFORM_OBJECTSTORE_EXPORT bool willSaveChangedOnlyItselfInLastPass(const ManagedObject& object);

} // namespace platform
