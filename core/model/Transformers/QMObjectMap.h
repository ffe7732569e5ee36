#pragma once
// Copying values between dictionaries and objects by key: a map is a set of
// source-key to destination-key mappings, each with an optional transform.
// Maps can be reversed, nested (a value mapped into a new object of a given
// type) and applied to arrays. Maps are not thread-safe while being built;
// once built they are only read. A missing key is a programming error and
// throws std::invalid_argument.

#include "qmcoremodel_export.h"
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

struct QMMappedClass;

// What a map reads from and writes to: values by key.
class QMCOREMODEL_EXPORT QMKeyValueCoding {
public:
    virtual ~QMKeyValueCoding() = default;
    // No value when the key holds none.
    virtual QVariant valueForKey(const QString& key) const = 0;
    // No value clears the key.
    virtual void setValueForKey(const QString& key, const QVariant& value) = 0;
    // Whether the type declares a Boolean property named `key`.
    virtual bool hasBooleanProperty(const QString& key) const
    {
        Q_UNUSED(key);
        return false;
    }
};

// A dictionary, as a map's source or destination.
class QMCOREMODEL_EXPORT QMKeyValueDictionary final : public QMKeyValueCoding {
public:
    explicit QMKeyValueDictionary(QVariantMap values = {})
        : m_values(std::move(values))
    {
    }
    QVariant valueForKey(const QString& key) const override { return m_values.value(key); }
    void setValueForKey(const QString& key, const QVariant& value) override;
    const QVariantMap& values() const { return m_values; }

private:
    QVariantMap m_values;
};

struct QMObjectMapping {
    using Transform = std::function<QVariant(const QVariant&)>;
    QString sourceKey;
    QString destKey;
    Transform transformBlock; // none: the value is copied as it is
};

class QMCOREMODEL_EXPORT QMObjectMap {
public:
    QMObjectMap() = default;
    // One mapping without transform per entry, from its key to its value;
    // every value must be text ("key must be a string").
    explicit QMObjectMap(const QVariantMap& dictionary);
    static QMObjectMap mapWithDictionary(const QVariantMap& dictionary) { return QMObjectMap(dictionary); }

    // Adds a mapping, replacing the one whose keys, joined without a
    // separator, give the same text ("a"+"bc" replaces "ab"+"c").
    void addMapping(const QString& sourceKey, const QString& destKey, QMObjectMapping::Transform transform = {});
    void removeMapping(const QString& sourceKey, const QString& destKey);
    void removeAllMappings() { m_map.clear(); }

    // The named registered value transformer, looked up at each use; its
    // reverse direction when `usingReversed`.
    void addMappingWithTransformerNamed(
        const QString& sourceKey, const QString& destKey, const QString& transformerName, bool usingReversed);
    // A present value becomes a new instance of `destClass` filled from it
    // with `map`; no value stays none.
    void addMapping(
        const QString& sourceKey, const QString& destKey, const QMMappedClass& destClass, const QMObjectMap& map);
    // A list becomes a list of new instances of `destClass`, one per
    // element in order, each filled with `map`; anything else, no value.
    void addArrayMapping(
        const QString& sourceKey, const QString& destKey, const QMMappedClass& destClass, const QMObjectMap& map);

    // Every mapping with its keys swapped and no transforms.
    QMObjectMap reverseMap() const;

    void mapObject(const QMKeyValueCoding& source, QMKeyValueCoding& destination, bool performTransforms = true) const;

    // "{", one line per mapping with the keys padded to the longest of
    // their side (" [+transform]" after one with a transform), "}".
    QString description() const;

    const QMap<QString, QMObjectMapping>& map() const { return m_map; }

private:
    QMap<QString, QMObjectMapping> m_map; // by source key followed by destination key
};

// The type a nested mapping makes: a new instance, and the value that holds
// it. `importMap` is set for mapped types (QMMapped.h) only.
struct QMCOREMODEL_EXPORT QMMappedClass {
    QString name;
    std::function<std::shared_ptr<QMKeyValueCoding>()> make;
    std::function<QVariant(const std::shared_ptr<QMKeyValueCoding>&)> wrap;
    std::function<QMObjectMap()> importMap;

    // Dictionaries (QVariantMap values).
    static QMMappedClass dictionary();
};

// The source of a map for a value: a dictionary, or a mapped object held as
// in QMMapped.h; null for anything else.
QMCOREMODEL_EXPORT std::shared_ptr<const QMKeyValueCoding> QMKeyValueSource(const QVariant& value);
