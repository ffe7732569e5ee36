#pragma once
// The one bridge between plain values (QVariant trees) and JSON values
// (nlohmann/json, the system's one JSON parser and writer), with one rule
// each for null, large integers and depth, whichever way a value travels.
// Only the declaration of nlohmann::json comes in here; callers that use the
// result include <nlohmann/json.hpp> in their .cpp.
//
// - Null: JSON null reads as QVariant::fromValue(nullptr), so a present null
//   stays apart from a missing value; an invalid QVariant and a null one
//   both write as null.
// - Integers: signed and unsigned 64-bit values stay exact both ways; an
//   unsigned value above INT64_MAX reads as quint64, every other integer as
//   qint64. (JSONValue, whose integers are qint64 only, keeps such a value
//   as a floating-point number.)
// - Floating-point numbers are double; NaN and infinities have no JSON
//   spelling: a value holding one is refused as JSON (a tree built in code
//   may hold one and reads back as that double); -0.0 keeps its sign.
// - Containers nested deeper than QMVariantJSONMaximumDepth are refused, so
//   hostile values cannot exhaust the stack.

#include "platform_foundation_export.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QVariant>

#include <nlohmann/json_fwd.hpp>

inline constexpr int QMVariantJSONMaximumDepth = 512;

// The user-information key under which a failed conversion to JSON carries
// the value (at whatever depth) that has no JSON form.
inline const QString QMVariantJSONOffendingValueKey = QStringLiteral("QMVariantJSONOffendingValue");

// The JSON value of `value`:
// - bool is a boolean;
// - every integer type is an integer, unsigned types unsigned (also beyond
//   the qint64 range);
// - float and double are floating-point numbers, when finite;
// - QString is a string; QStringList and QVariantList are arrays;
//   QVariantMap and QVariantHash are objects (keys in sorted order).
// Anything else (dates, byte arrays, NaN, infinities, nesting deeper than
// QMVariantJSONMaximumDepth) fails with QMCocoaErrorDomain /
// QMPropertyListWriteInvalidError, the description naming the cause.
PLATFORM_FOUNDATION_EXPORT QMResult<nlohmann::json> qm_JSONFromVariant(const QVariant& value);

// The same for values bound for reports (analytics events, crash reports),
// where one odd value must not cost the others: a leaf without a JSON form
// is its text (QVariant::toString: a date in ISO 8601, a byte array as
// UTF-8), NaN and infinities are null. Only nesting deeper than
// QMVariantJSONMaximumDepth fails.
PLATFORM_FOUNDATION_EXPORT QMResult<nlohmann::json> qm_LenientJSONFromVariant(const QVariant& value);

// The plain value of `json` by the rules above: booleans bool, integers
// qint64 (quint64 above INT64_MAX), other numbers double, strings QString,
// arrays QVariantList, objects QVariantMap, null QVariant(nullptr). Nesting
// deeper than `maximumDepth` or a binary value fails with
// QMCocoaErrorDomain / QMPropertyListReadCorruptError.
PLATFORM_FOUNDATION_EXPORT QMResult<QVariant> qm_VariantFromJSON(
    const nlohmann::json& json, int maximumDepth = QMVariantJSONMaximumDepth);
PLATFORM_FOUNDATION_EXPORT QMResult<QVariant> qm_VariantFromJSON(
    const nlohmann::ordered_json& json, int maximumDepth = QMVariantJSONMaximumDepth);

// JSON text parsed by the one parser: any JSON value at the top level (a
// caller that needs a container checks the type). Text that is not JSON,
// or nests deeper than `maximumDepth`, fails with QMCocoaErrorDomain /
// QMPropertyListReadCorruptError; the depth is checked before parsing, so
// hostile nesting never reaches the parser or the recursive writers.
PLATFORM_FOUNDATION_EXPORT QMResult<nlohmann::json> qm_ParseJSON(
    const QByteArray& text, int maximumDepth = QMVariantJSONMaximumDepth);

// JSON text straight to its plain value: qm_ParseJSON, then
// qm_VariantFromJSON, failing as either does.
PLATFORM_FOUNDATION_EXPORT QMResult<QVariant> qm_VariantFromJSONText(
    const QByteArray& text, int maximumDepth = QMVariantJSONMaximumDepth);

// The compact UTF-8 text of `json` (no spaces, keys as the value orders
// them); invalid UTF-8 in a string is replaced, never thrown over.
PLATFORM_FOUNDATION_EXPORT QByteArray qm_CompactJSONText(const nlohmann::json& json);
PLATFORM_FOUNDATION_EXPORT QByteArray qm_CompactJSONText(const nlohmann::ordered_json& json);

// Equality of JSON values: nlohmann's ==, so numbers compare by value (1
// equals 1.0) and a missing key differs from a key holding null, except that
// a negative integer never equals an unsigned one (nlohmann compares them
// after a cast, so 18446744073709551615 would equal -1).
PLATFORM_FOUNDATION_EXPORT bool qm_JSONEqual(const nlohmann::json& a, const nlohmann::json& b);
