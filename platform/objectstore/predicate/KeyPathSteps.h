#pragma once
// Key-path components with a meaning of their own (private to the object
// store's predicate back ends).

#include <QString>

namespace platform {

// Ends a key path after a string attribute: the text's length in UTF-16
// code units (null for a null text).
inline const QString kTextLengthKey = QStringLiteral("length");

} // namespace platform
