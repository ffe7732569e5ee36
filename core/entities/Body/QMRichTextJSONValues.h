#pragma once
// Typed reads of single JSON values for the rich-text document readers. Each
// answers absent when the value has another JSON type. Integers are signed
// 64-bit: a number with a fraction, or one out of range, is not an integer.

#include "core/foundation/JSON/QMJSONMember.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace rich_text_json {

std::optional<qint64> integerValue(const nlohmann::json& value);
std::optional<bool> boolValue(const nlohmann::json& value);
std::optional<QString> stringValue(const nlohmann::json& value);

// What a present member reads as: absent (missing or null), a value, or a
// value of the wrong type.
template <typename T> struct OptionalRead {
    bool wrongType = false;
    std::optional<T> value;
};
template <typename T, typename Reader>
OptionalRead<T> readOptional(const nlohmann::json& object, const char* key, Reader reader)
{
    const nlohmann::json* found = QMJSONFindMember(object, key);
    if (!found || found->is_null())
        return {};
    std::optional<T> value = reader(*found);
    if (!value)
        return { true, std::nullopt };
    return { false, std::move(value) };
}

} // namespace rich_text_json
