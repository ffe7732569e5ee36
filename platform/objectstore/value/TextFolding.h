#pragma once
// Text rules shared by the in-memory evaluator and the SQL functions, so both
// back ends fold and order text identically.

#include "platform_objectstore_export.h"
#include "platform/objectstore/value/PredicateOperator.h"

#include <QString>

namespace platform {

// `text` with unpaired surrogates replaced by U+FFFD (what the store's UTF-8
// encoding does to them); the same string when it has none.
PLATFORM_OBJECTSTORE_EXPORT QString sanitizedText(const QString& text);

// The folded form used by [c] and [d] comparisons: with CaseInsensitive, full
// Unicode case folding; then, when any option is set, canonical decomposition,
// removal of non-spacing marks (DiacriticInsensitive only) and canonical
// recomposition. Without options the text is returned unchanged.
PLATFORM_OBJECTSTORE_EXPORT QString foldText(const QString& text, ComparisonOptions options);

// Orders text by Unicode code points (the order of UTF-8 bytes, as SQLite's
// BINARY collation does): negative, zero or positive.
PLATFORM_OBJECTSTORE_EXPORT int compareText(const QString& a, const QString& b);

} // namespace platform
