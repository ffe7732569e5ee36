#pragma once
// Attribute values that are objects (line styles, embedded content, unique
// markers...). An attributed string compares them with isEqual(), never by
// address, and archives them through their Codable form.
//
// Plain values (bool, numbers, QString, QUrl, QColor, QFont, QByteArray,
// QDateTime and the value types of TextValues.h) go into a QVariant as they
// are; an object goes in as a TextAttributeObjectRef:
//     attrs[key] = platform::attributeValue(lineStyle);
//     auto style = platform::attributeObject<QMTextLineStyle>(attrs.value(key));

#include "platform_text_export.h"
#include "platform/foundation/Archives/Codable.h"

#include <QMetaType>
#include <QVariant>

#include <cstddef>
#include <memory>

namespace platform {

class PLATFORM_TEXT_EXPORT TextAttributeObject : public Codable {
public:
    // True for an object that stands for the same value. Implementations
    // decide whether the class must match exactly.
    virtual bool isEqual(const TextAttributeObject& other) const = 0;
    virtual size_t hash() const = 0;
};

using TextAttributeObjectRef = std::shared_ptr<const TextAttributeObject>;

// Wraps an object for an attribute map; a null pointer gives an invalid
// QVariant (no attribute).
PLATFORM_TEXT_EXPORT QVariant attributeValue(TextAttributeObjectRef object);

// The object in `value`, or null when `value` holds no object.
PLATFORM_TEXT_EXPORT TextAttributeObjectRef attributeObjectRef(const QVariant& value);

// The object in `value` as T, or null when it holds no object or another class.
template <typename T> std::shared_ptr<const T> attributeObject(const QVariant& value)
{
    return std::dynamic_pointer_cast<const T>(attributeObjectRef(value));
}

// Value equality of two attribute values: objects by isEqual(), numbers by
// exact numeric value across int/unsigned/real types (a bool is not a
// number), everything else by QVariant equality of the same type (no
// string-number conversions). Two invalid values are equal.
PLATFORM_TEXT_EXPORT bool attributeValuesEqual(const QVariant& a, const QVariant& b);

} // namespace platform

Q_DECLARE_METATYPE(platform::TextAttributeObjectRef)
