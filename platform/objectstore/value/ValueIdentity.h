#pragma once
// Whether a new attribute value is the value already held, for change
// tracking. Stricter than QVariant's converting comparison, which takes the
// text "12" for the number 12: values are compared in their canonical form
// (Values.h) by type and value, so
//   - null equals only null;
//   - numbers must have the same canonical type (int and qint64 are one;
//     1, 1.0 and true are three different values);
//   - collections (any Qt sequence) match member by member in order, maps
//     key by key, both by these same rules;
//   - dates compare by instant, texts, data and UUIDs exactly;
//   - other types must match exactly and compare with their own ==.

#include "platform_objectstore_export.h"
#include <QVariant>

namespace platform {

PLATFORM_OBJECTSTORE_TESTING_EXPORT bool valuesAreIdentical(const QVariant& a, const QVariant& b);

} // namespace platform
