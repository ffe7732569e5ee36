#pragma once
// The confinement check's entry points inside the object store: a macro
// each context and object operation starts with (see ContextConfinement.h).

#include "platform/objectstore/context/ContextConfinement.h"

#include <atomic>

namespace platform::detail {

// Whether the check runs; read on every checked operation.
extern std::atomic<bool> contextConfinementOn;

} // namespace platform::detail

#if defined(QM_CONTEXT_CONFINEMENT_CHECKS) && QM_CONTEXT_CONFINEMENT_CHECKS
// `context` (a ManagedObjectContext*, may be null: nothing to check) must be
// used from its own queue for `operation` (a string literal).
#define QM_CHECK_CONFINED(context, operation)                                                                          \
    do {                                                                                                               \
        if (::platform::detail::contextConfinementOn.load(std::memory_order_relaxed) && (context) != nullptr)          \
            (context)->checkConfinement(operation);                                                                    \
    } while (false)
#else
#define QM_CHECK_CONFINED(context, operation)                                                                          \
    do {                                                                                                               \
    } while (false)
#endif
