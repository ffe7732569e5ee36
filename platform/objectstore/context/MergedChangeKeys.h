#pragma once
// Keys of the objects-did-change notification a context posts after merging
// another context's save (ManagedObjectContext.h): the IDs (each a
// QVariantList of ManagedObjectID) the save updated, and deleted, that this
// context holds no object for. Live results whose rows are still IDs
// (FetchedRows) learn from them which of those rows changed.

#include <QString>

namespace platform {

inline const QString MergedUnregisteredUpdatedIDsKey = QStringLiteral("mergedUnregisteredUpdated");
inline const QString MergedUnregisteredDeletedIDsKey = QStringLiteral("mergedUnregisteredDeleted");

} // namespace platform
