#pragma once
// Value transformers at the level of values: a null QVariant in or out
// means "no value". QMDataValueTransformer adapts one whose forward
// direction gives data to the store's transformer interface, so the store
// can use it for transformable attributes by name. Value transformers have
// a registry of their own, by name, apart from the store's.

#include "qmcoremodel_export.h"
#include "platform/objectstore/model/ValueTransformer.h"

#include <QString>
#include <QVariant>

#include <memory>

class QMCOREMODEL_EXPORT QMValueTransformer {
public:
    virtual ~QMValueTransformer() = default;

    virtual QVariant transformedObject(const QVariant& value) const = 0;
    virtual QVariant reverseTransformedObject(const QVariant& value) const = 0;
    virtual bool allowsReverseTransformation() const { return true; }

    // The process's transformers by name: registers (or with null, removes)
    // the one for `name`; a later registration replaces an earlier one.
    // Thread-safe. The web transformers are registered when the core loads.
    static void setValueTransformer(std::shared_ptr<const QMValueTransformer> transformer, const QString& name);
    // Null when none is registered under `name`.
    static std::shared_ptr<const QMValueTransformer> valueTransformerForName(const QString& name);
};

class QMCOREMODEL_EXPORT QMDataValueTransformer : public QMValueTransformer, public platform::ValueTransformer {
public:
    // No value becomes empty data; the store reads empty data back as no value.
    QMResult<QByteArray> transformedValue(const QVariant& value) const override
    {
        return transformedObject(value).toByteArray();
    }
    QMResult<QVariant> reverseTransformedValue(const QByteArray& data) const override
    {
        if (data.isEmpty())
            return QVariant();
        return reverseTransformedObject(QVariant(data));
    }
};

// Swaps the directions of its base transformer.
class QMCOREMODEL_EXPORT InvertedValueTransformer : public QMValueTransformer {
public:
    explicit InvertedValueTransformer(std::shared_ptr<const QMValueTransformer> baseTransformer)
        : m_baseTransformer(std::move(baseTransformer))
    {
    }

    const std::shared_ptr<const QMValueTransformer>& baseTransformer() const { return m_baseTransformer; }

    QVariant transformedObject(const QVariant& value) const override
    {
        return m_baseTransformer ? m_baseTransformer->reverseTransformedObject(value) : QVariant();
    }
    QVariant reverseTransformedObject(const QVariant& value) const override
    {
        return m_baseTransformer ? m_baseTransformer->transformedObject(value) : QVariant();
    }

private:
    std::shared_ptr<const QMValueTransformer> m_baseTransformer;
};
