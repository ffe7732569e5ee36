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
#define QM_CONFINEMENT_CHECKS_ON() ::platform::detail::contextConfinementOn.load(std::memory_order_relaxed)
#else
#define QM_CONFINEMENT_CHECKS_ON() false
#endif

// In a context's member: the calling thread must be allowed to use the
// context for `operation` (a string literal).
#define QM_CHECK_CONFINED(operation)                                                                                   \
    do {                                                                                                               \
        if (QM_CONFINEMENT_CHECKS_ON())                                                                                \
            checkConfinement(operation);                                                                               \
    } while (false)
// The same for `context` (a ManagedObjectContext*; null, as for an object
// no longer registered, has nothing to check).
#define QM_CHECK_CONFINED_TO(context, operation)                                                                       \
    do {                                                                                                               \
        if (QM_CONFINEMENT_CHECKS_ON() && (context) != nullptr)                                                        \
            (context)->checkConfinement(operation);                                                                    \
    } while (false)
