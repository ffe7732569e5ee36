#pragma once
// SQL functions the compiled predicates call, registered on every connection
// so the SQL back end folds and matches text with the very code the
// in-memory evaluator uses:
//
//   qm_fold(text, options)   text folded by foldText() (options: 1 = case,
//                            2 = diacritics); NULL for NULL; non-text
//                            values unchanged.
//   qm_match(op, options, value, pattern)
//                            1 when TextPattern(op, options, pattern) matches
//                            value, else 0 - never NULL (a NULL or non-text
//                            argument gives 0). `op` is the integer value of
//                            the PredicateOperatorType.
//   qm_length(text)          the text's length in UTF-16 code units (an
//                            astral character counts 2); NULL for NULL;
//                            other values are measured as text.
//   qm_text(value)           the text of a packed text column's value
//                            (value/PackedText.h); other values unchanged,
//                            NULL for a damaged packed value.
//
// All are deterministic and innocuous.

#include "platform_objectstore_export.h"
#include "platform/foundation/QMError.h"

struct sqlite3;

namespace platform {

PLATFORM_OBJECTSTORE_EXPORT QMStatus registerObjectStoreFunctions(sqlite3* db);

} // namespace platform
