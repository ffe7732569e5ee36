#pragma once
// The full-text index rebuild that migrations ask for after a change to what
// the index holds.

#include "platform/objectstore/context/ManagedObjectContext.h"

// When `context` has a store coordinator, creates a search maintainer for it
// and queues a full rebuild of the index on the maintainer's own queue,
// without a progress block; returns at once, before the rebuild runs. The
// coordinator must outlive the rebuild. Touches no managed object, so any
// thread may call it.
void QMMigrationQueueSearchIndexRebuild(platform::ManagedObjectContext& context);
