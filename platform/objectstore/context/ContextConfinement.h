#pragma once
// The confinement check of object contexts: whether it is built in and
// running, and the switch tests use to turn it on or off.
//
// A context belongs to one queue. A main-queue context is used on the main
// thread; a private-queue context only from blocks it runs (perform and
// performAndWait; the thread inside such a block owns it for that long).
// With the check running, any other use of the context or of an object it
// owns (reading or writing values, walking or changing relationships,
// firing a fault, fetching, counting, saving, refreshing, processing
// changes, merging a did-save notification) stops the process at once
// with a message naming the context, the operation and both threads, and
// the stack. Every context has a queue (there is no confinement type
// without one), so every context is checked. A block that syncs onto the
// main queue from a private context's block does not lend that context to
// the main thread, which runs the synced block.
//
// Not checked, because they are made before first use or from any thread
// by design: construction and destruction, perform and performAndWait,
// weakRef, concurrencyType, and the setters "set before first use"
// (coordinator, parent, notification centre, merge policy, transaction
// author, name, side reads, undo manager). On objects, objectID(),
// entity(), managedObjectContext() and the inline state flags (isFault,
// isInserted, isDeleted) are not checked either: an ID is what crosses
// threads. An object no longer registered with a context is not checked.
//
// Built in when the QM_CONTEXT_CONFINEMENT build option is on (by default in
// test and sanitizer builds); otherwise every check compiles to nothing. Built
// in, it runs when QM_CONTEXT_CONFINEMENT=1 is in the environment (=0 turns
// it off), else as the build's QM_CONTEXT_CONFINEMENT_BY_DEFAULT says; a
// check that is not running costs one load of a flag.

#include "platform_objectstore_export.h"

namespace platform {

// Whether this build has the check (the QM_CONTEXT_CONFINEMENT build option).
PLATFORM_OBJECTSTORE_EXPORT bool contextConfinementBuiltIn();
// Whether the check runs now (always false when it is not built in).
PLATFORM_OBJECTSTORE_EXPORT bool contextConfinementChecked();
// Turns the check on or off for the whole process (no effect when it is not
// built in). For test programs; set it before contexts are in use.
PLATFORM_OBJECTSTORE_EXPORT void setContextConfinementChecked(bool checked);

} // namespace platform
