#pragma once
// Dates as the coders' milliseconds since 1970 (ISO-8601 texts:
// Support/QMISO8601.h; bytes: Support/QMBase64.h).

#include <QDateTime>

#include <optional>

// A date from milliseconds since 1970, truncated toward zero to whole
// milliseconds; absent when not finite or outside the signed 64-bit range.
std::optional<QDateTime> QMJSONDateFromMilliseconds(double milliseconds);
