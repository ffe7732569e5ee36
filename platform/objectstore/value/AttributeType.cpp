// The attribute storage types and their model-file names.
#include "platform/objectstore/value/AttributeType.h"

#include <array>
#include <utility>

namespace platform {

namespace {
// One table serves both directions between a storage type and its model-file name, so the two
// lookups cannot disagree: each scans the rows in order and returns the first match. The row count
// is part of the array's type, so a 13th row needs that number raised too.
constexpr std::array<std::pair<AttributeType, const char*>, 12> kTypeNames { {
    { AttributeType::String, "string" },
    { AttributeType::Integer16, "integer16" },
    { AttributeType::Integer32, "integer32" },
    { AttributeType::Integer64, "integer64" },
    { AttributeType::Double, "double" },
    { AttributeType::Float, "float" },
    { AttributeType::Boolean, "boolean" },
    { AttributeType::Date, "date" },
    { AttributeType::URI, "uri" },
    { AttributeType::Binary, "binary" },
    { AttributeType::UUID, "uuid" },
    { AttributeType::Transformable, "transformable" },
} };
} // namespace

QString attributeTypeName(AttributeType type)
{
    for (const auto& [t, name] : kTypeNames) {
        if (t == type)
            return QString::fromLatin1(name);
    }
    // A type with no row gives a null QString.
    return {};
}

std::optional<AttributeType> attributeTypeFromName(const QString& name)
{
    for (const auto& [t, text] : kTypeNames) {
        // The match is exact and case-sensitive: "date" gives Date, while "Date" falls through to
        // nullopt.
        if (name == QLatin1String(text))
            return t;
    }
    return std::nullopt;
}

bool isIntegerAttributeType(AttributeType type)
{
    return type == AttributeType::Integer16 || type == AttributeType::Integer32 || type == AttributeType::Integer64;
}

} // namespace platform
