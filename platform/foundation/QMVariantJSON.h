#pragma once
// Plain values as JSON values: the one conversion behind the JSON text of
// request headers, the stored JSON collections and web-record values. Only
// the declaration of nlohmann::json comes in here; callers that use the
// result include <nlohmann/json.hpp> in their .cpp.

#include "platform/foundation/QMError.h"

#include <QVariant>

#include <nlohmann/json_fwd.hpp>

// Containers nested deeper than this are refused, so hostile values cannot
// exhaust the stack.
inline constexpr int QMVariantJSONMaximumDepth = 512;

// The JSON value of `value`:
// - an invalid QVariant or a null one (std::nullptr_t) is null;
// - bool is a boolean;
// - every integer type is an integer, unsigned types unsigned (also beyond
//   the qint64 range);
// - float and double are floating-point numbers, when finite;
// - QString is a string; QStringList and QVariantList are arrays;
//   QVariantMap and QVariantHash are objects (keys in sorted order).
// Anything else (dates, byte arrays, NaN, infinities, nesting deeper than
// QMVariantJSONMaximumDepth) fails with QMCocoaErrorDomain /
// QMPropertyListWriteInvalidError, the description naming the cause.
QMResult<nlohmann::json> qm_JSONFromVariant(const QVariant& value);
