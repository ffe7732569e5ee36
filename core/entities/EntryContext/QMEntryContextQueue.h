#pragma once
// Hops onto an entry's context from asynchronous work that must end either
// way: `block` runs on the context's queue while the context lives, else
// `orElse` runs (on any thread), so the work can still finish.

#include "qmcoreentities_export.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <functional>

QMCOREENTITIES_EXPORT void QMPerformOnContextOrElse(
    const platform::ManagedObjectContext::WeakRef& context, std::function<void()> block, std::function<void()> orElse);
