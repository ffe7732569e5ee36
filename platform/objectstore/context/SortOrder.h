#pragma once
// The in-memory order of sort descriptors, the same as the store's: nulls
// first ascending, values by the comparison rules, text folded when the
// descriptor is case-insensitive, a key path followed along to-one
// relationships. Used by fetches over unsaved changes and by live results.

#include "platform_objectstore_export.h"
#include "platform/objectstore/store/RowFetch.h"

#include <QList>
#include <QVariant>

namespace platform {

class ManagedObject;

// The value `keyPath` names on `object` (null when a relationship on the
// way is empty).
PLATFORM_OBJECTSTORE_EXPORT QVariant sortKeyValue(ManagedObject* object, const QString& keyPath);
// Negative, zero or positive as `a` comes before, with or after `b` in
// ascending order of `sort`.
PLATFORM_OBJECTSTORE_EXPORT int compareSortValues(const QVariant& a, const QVariant& b, const SortDescriptor& sort);
// The first descriptor that tells them apart decides, in its direction;
// zero when none does.
PLATFORM_OBJECTSTORE_EXPORT int compareBySortDescriptors(
    ManagedObject* a, ManagedObject* b, const QList<SortDescriptor>& sortDescriptors);

} // namespace platform
