#pragma once
// Saving with the "property-level, in-memory wins" policy against other
// writers (other contexts, coordinators or processes).

#include "platform/foundation/QMError.h"

namespace platform {

class ManagedObjectContext;

// Saves `context`; when the save fails with NSManagedObjectMergeError
// (133020), refreshes each conflicting object keeping its changes (so the
// properties it changed win and the others take the stored values) and
// tries again, at most `maximumAttempts` times in all. An object deleted
// here whose row is already gone is simply dropped from the save. Other
// errors, an updated object whose row is gone, and the last conflict are
// returned. Call on the context's queue.
QMStatus saveMergingConflicts(ManagedObjectContext& context, int maximumAttempts = 50);

} // namespace platform
