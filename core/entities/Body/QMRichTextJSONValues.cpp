// Typed reads of single JSON values, absent on another type; integers only when whole and within
// signed 64 bits.
#include "core/entities/Body/QMRichTextJSONValues.h"

#include <cmath>
#include <limits>

namespace rich_text_json {

std::optional<qint64> integerValue(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return value.get<qint64>();
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    case nlohmann::json::value_t::number_float: {
        // A whole number written with a fraction part ("2.0") is still an
        // integer; 2^63 itself is out of range.
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
            || number >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolValue(const nlohmann::json& value)
{
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

std::optional<QString> stringValue(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

} // namespace rich_text_json
