#pragma once
// Applies an inferred mapping to a store file in place.
//
// Everything happens in one SQLite write transaction on the file: the
// source tables are set aside, the destination layout is created, rows are
// copied with their primary keys and their Z_OPT, references to rows that
// no longer exist are cleared, the entity numbers and key counters
// (Z_PRIMARYKEY) and the model hashes in Z_METADATA are rewritten, and the
// old tables are dropped. Any failure rolls the transaction back, so the file
// is left exactly as it was; a process killed midway leaves the old store
// (SQLite's journal undoes the rest on the next open).
//
// The store's UUID and the caller's metadata keys are kept. Tables of the
// file that the source layout does not name are left alone.

#include "platform/foundation/QMError.h"
#include "platform/objectstore/migration/InferredMapping.h"

#include <QString>

namespace platform {

// Fails with NSMigrationError (134110) wrapping the cause. A file already in
// the destination version is left alone and succeeds (another process may
// have migrated it first); a file in neither version fails.
QMStatus migrateStoreInPlace(const QString& path, const InferredMapping& mapping);

} // namespace platform
