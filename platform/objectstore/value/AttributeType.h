#pragma once
// The storage types an attribute can have, with the names the model file uses.

#include "platform_objectstore_export.h"
#include <QString>

#include <optional>

namespace platform {

enum class AttributeType {
    String,
    Integer16,
    Integer32,
    Integer64,
    Double,
    Float,
    Boolean,
    Date,
    URI,
    Binary,
    UUID,
    // Any in-memory value, stored as bytes produced by a named value transformer.
    Transformable,
};

// "string", "integer16", "integer32", "integer64", "double", "float",
// "boolean", "date", "uri", "binary", "uuid", "transformable".
PLATFORM_OBJECTSTORE_EXPORT QString attributeTypeName(AttributeType type);
PLATFORM_OBJECTSTORE_EXPORT std::optional<AttributeType> attributeTypeFromName(const QString& name);

PLATFORM_OBJECTSTORE_EXPORT bool isIntegerAttributeType(AttributeType type);

} // namespace platform
