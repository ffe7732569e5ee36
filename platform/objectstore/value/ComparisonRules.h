#pragma once
// How two values compare: the one definition both predicate back ends follow.
//
// Null: `==` is true when both sides are null, `!=` is its negation; every
// other operator with a null operand is false. (The SQL compiler turns SQL's
// three-valued logic into exactly this two-valued rule.)
//
// Kinds: values compare only within their kind. Numbers compare exactly
// across integers, doubles and Booleans (true is 1); text by code points
// (after folding with [c]/[d], which apply to Strings and URLs); dates by
// instant; data and UUIDs by bytes; URLs by their fully encoded text; object
// IDs only for (in)equality. Across kinds `==` is false, `!=` true and the
// others false. Text operators take Strings or URLs on both sides.
//
// IN: true when the left value is `==` (with the options) to some member of
// the right collection; false when the right side is not a collection.

#include "platform_objectstore_export.h"
#include "platform/objectstore/value/PredicateOperator.h"
#include "platform/objectstore/value/Values.h"

namespace platform {

// Whether `==` can ever hold between values of these (non-null) kinds.
PLATFORM_OBJECTSTORE_TESTING_EXPORT bool kindsAreComparable(ValueKind a, ValueKind b);
// Whether <, <=, >, >= apply to values of this kind.
PLATFORM_OBJECTSTORE_TESTING_EXPORT bool kindIsOrderable(ValueKind kind);
// Strings and URLs: what the text operators and folding apply to.
PLATFORM_OBJECTSTORE_TESTING_EXPORT bool kindIsTextual(ValueKind kind);

// The text of a textual value (a URL's fully encoded form).
PLATFORM_OBJECTSTORE_TESTING_EXPORT QString textOfValue(const QVariant& normalized);

// Three-way comparison of two non-null canonical values of comparable kinds.
PLATFORM_OBJECTSTORE_TESTING_EXPORT int compareValues(
    const QVariant& a, const QVariant& b, ComparisonOptions options = {});

// Exact three-way comparison of an integer with a double.
PLATFORM_OBJECTSTORE_TESTING_EXPORT int compareIntegerWithDouble(qint64 i, double d);

// The truth of `lhs op rhs` for canonical values, by the rules above.
PLATFORM_OBJECTSTORE_TESTING_EXPORT bool evaluateComparison(
    PredicateOperatorType op, ComparisonOptions options, const QVariant& lhs, const QVariant& rhs);

} // namespace platform
