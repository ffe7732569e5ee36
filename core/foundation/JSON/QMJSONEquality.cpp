// Comparing JSON by content: dictionaries by keys and values, arrays by element, numbers by numeric
// value.
#include "core/foundation/JSON/QMJSONEquality.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

bool JSONValuesAreEqual(const QVariant& a, const QVariant& b)
{
    const QMResult<nlohmann::json> left = qm_JSONFromVariant(a);
    const QMResult<nlohmann::json> right = qm_JSONFromVariant(b);
    if (left && right)
        return qm_JSONEqual(*left, *right);
    // A value without a JSON form (a date, raw bytes) compares as itself.
    return a == b;
}

bool JSONDictsAreEqual(const std::optional<QVariantMap>& a, const std::optional<QVariantMap>& b)
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    return JSONValuesAreEqual(QVariant(*a), QVariant(*b));
}

bool isEqualToJSON(const QString& text, const std::optional<QString>& other)
{
    if (!other)
        return false;
    if (text == *other)
        return true;
    const QMResult<nlohmann::json> left = qm_ParseJSON(text.toUtf8());
    const QMResult<nlohmann::json> right = qm_ParseJSON(other->toUtf8());
    if (!left || !right)
        return false;
    return qm_JSONEqual(*left, *right);
}
