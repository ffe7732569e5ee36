#pragma once
// One attribute of an entity: its storage type, default value, and whether it
// is stored at all (transient attributes live only in memory).

#include "platform_objectstore_export.h"
#include "platform/objectstore/value/AttributeType.h"
#include "platform/objectstore/model/PropertyDescription.h"

#include <QVariant>

namespace platform {

class PLATFORM_OBJECTSTORE_EXPORT AttributeDescription : public PropertyDescription {
public:
    AttributeDescription() = default;
    AttributeDescription(const QString& name, AttributeType type)
        : m_type(type)
    {
        setName(name);
    }

    AttributeType attributeType() const { return m_type; }
    void setAttributeType(AttributeType type) { m_type = type; }

    // The value a newly inserted object starts with; an invalid QVariant means
    // none. Held in the canonical in-memory form (see value/Values.h).
    const QVariant& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const QVariant& value) { m_defaultValue = value; }

    bool isTransient() const { return m_transient; }
    void setTransient(bool transient) { m_transient = transient; }

    // Whether the store keeps an index on this attribute's column.
    bool isIndexed() const { return m_indexed; }
    void setIndexed(bool indexed) { m_indexed = indexed; }

    // For transformable attributes: the name under which the value
    // transformer is registered (see ValueTransformer).
    const QString& valueTransformerName() const { return m_valueTransformerName; }
    void setValueTransformerName(const QString& name) { m_valueTransformerName = name; }

    // Whether the persistent history keeps this attribute's stored value
    // with the delete change of an object (PersistentHistoryChange::tombstone),
    // so a reader can tell which object went. Changes no storage: not part
    // of the version hash. Once stores hold packed rows the mark stays.
    bool preservesValueInHistoryOnDeletion() const { return m_preservesValueInHistoryOnDeletion; }
    void setPreservesValueInHistoryOnDeletion(bool preserves) { m_preservesValueInHistoryOnDeletion = preserves; }

    // For string attributes: whether long texts are stored packed
    // (value/PackedText.h). Rows of either form read back alike, so the
    // mark changes no column and is not part of the version hash. Once
    // stores hold packed rows the mark stays.
    bool storesCompressed() const { return m_storesCompressed; }
    void setStoresCompressed(bool compressed) { m_storesCompressed = compressed; }

private:
    AttributeType m_type = AttributeType::String;
    QVariant m_defaultValue;
    bool m_transient = false;
    bool m_indexed = false;
    bool m_preservesValueInHistoryOnDeletion = false;
    bool m_storesCompressed = false;
    QString m_valueTransformerName;
};

} // namespace platform
