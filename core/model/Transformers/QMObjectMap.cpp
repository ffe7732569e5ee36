// Object maps: key-to-key mappings with transforms, reversed, nested and for arrays, applied
// between dictionaries and objects.
#include "core/model/Transformers/QMObjectMap.h"

#include "core/model/Transformers/QMMapped.h"
#include "core/model/Transformers/QMValueTransformer.h"

#include <QVariantList>

#include <algorithm>
#include <stdexcept>

namespace {

// Copies values key by key from one QMKeyValueCoding to another. The ways of adding a mapping all
// end in the addMapping that takes a transform, which checks the keys and stores the mapping in
// m_map; named, nested and array mappings differ in the closure they store there. mapObject later
// walks m_map and runs those closures. A nested or array closure goes through objectMapInstance,
// which calls mapObject on the inner map, so nested values are handled by recursion.
void requireKeys(const QString& sourceKey, const QString& destKey)
{
    if (sourceKey.isEmpty())
        throw std::invalid_argument("sourceKey must not be nil");
    if (destKey.isEmpty())
        throw std::invalid_argument("destKey must not be nil");
}

// A new instance of `destClass` filled from `value` with `map`; no value
// when `value` is no source of a map.
QVariant objectMapInstance(const QVariant& value, const QMMappedClass& destClass, const QMObjectMap& map)
{
    const std::shared_ptr<const QMKeyValueCoding> source = QMKeyValueSource(value);
    if (!source)
        return {};
    std::shared_ptr<QMKeyValueCoding> instance = destClass.make();
    // The instance must be filled before it is wrapped: the wrap of dictionary() copies the values
    // out at that moment, so later changes would not show in the result.
    map.mapObject(*source, *instance);
    return destClass.wrap(instance);
}

} // namespace

void QMKeyValueDictionary::setValueForKey(const QString& key, const QVariant& value)
{
    // Mapping a missing source key onto a dictionary therefore erases whatever the destination key
    // held before.
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
}

QMMappedClass QMMappedClass::dictionary()
{
    return { QStringLiteral("QVariantMap"), [] { return std::make_shared<QMKeyValueDictionary>(); },
        [](const std::shared_ptr<QMKeyValueCoding>& instance) {
            // The cast is unchecked and relies on the instance coming from the make function of
            // this same QMMappedClass.
            return QVariant(static_cast<const QMKeyValueDictionary&>(*instance).values());
        },
        {} };
}

std::shared_ptr<const QMKeyValueCoding> QMKeyValueSource(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return std::make_shared<QMKeyValueDictionary>(value.toMap());
    return QMMappedFromVariant(value);
}

QMObjectMap::QMObjectMap(const QVariantMap& dictionary)
{
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        // The type must match exactly: a number is refused, not turned into text. An empty key or
        // value throws from addMapping.
        if (it.value().typeId() != QMetaType::QString)
            throw std::invalid_argument("key must be a string");
        addMapping(it.key(), it.value().toString());
    }
}

void QMObjectMap::addMapping(const QString& sourceKey, const QString& destKey, QMObjectMapping::Transform transform)
{
    requireKeys(sourceKey, destKey);
    // QMap sorts by the joined key, so mapObject runs in that order and not in the order of
    // adding. With "b" to "x" and "a" to "x", "ax" runs before "bx" and the value of "b" is the
    // one that stays.
    m_map.insert(sourceKey + destKey, QMObjectMapping { sourceKey, destKey, std::move(transform) });
}

void QMObjectMap::removeMapping(const QString& sourceKey, const QString& destKey)
{
    requireKeys(sourceKey, destKey);
    m_map.remove(sourceKey + destKey);
}

void QMObjectMap::addMappingWithTransformerNamed(
    const QString& sourceKey, const QString& destKey, const QString& transformerName, bool usingReversed)
{
    addMapping(sourceKey, destKey, [transformerName, usingReversed](const QVariant& value) {
        const std::shared_ptr<const QMValueTransformer> transformer
            = QMValueTransformer::valueTransformerForName(transformerName);
        // An unknown name gives no value, which mapObject still passes to the destination.
        if (!transformer)
            return QVariant();
        return usingReversed ? transformer->reverseTransformedObject(value) : transformer->transformedObject(value);
    });
}

void QMObjectMap::addMapping(
    const QString& sourceKey, const QString& destKey, const QMMappedClass& destClass, const QMObjectMap& map)
{
    // The closure keeps its own copy of the map, so mappings the caller adds to `map` afterwards
    // do not reach it.
    addMapping(sourceKey, destKey, [destClass, map](const QVariant& value) {
        return value.isValid() ? objectMapInstance(value, destClass, map) : QVariant();
    });
}

void QMObjectMap::addArrayMapping(
    const QString& sourceKey, const QString& destKey, const QMMappedClass& destClass, const QMObjectMap& map)
{
    addMapping(sourceKey, destKey, [destClass, map](const QVariant& value) {
        // Text and bytes are ruled out by type first, so they cannot pass as lists whatever the
        // conversion test says of them.
        if (!value.isValid() || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray
            || !value.canConvert<QVariantList>())
            return QVariant();
        QVariantList instances;
        // An element that is no source of a map adds an empty QVariant, so positions are kept: a
        // dictionary, a number and a dictionary give three entries.
        for (const QVariant& element : value.toList())
            instances.append(objectMapInstance(element, destClass, map));
        return QVariant(instances);
    });
}

QMObjectMap QMObjectMap::reverseMap() const
{
    QMObjectMap reversed;
    // A transform closure carries no inverse, so the reversed map copies what it finds, nested
    // values included.
    for (const QMObjectMapping& mapping : m_map)
        reversed.addMapping(mapping.destKey, mapping.sourceKey);
    return reversed;
}

void QMObjectMap::mapObject(const QMKeyValueCoding& source, QMKeyValueCoding& destination, bool performTransforms) const
{
    for (const QMObjectMapping& mapping : m_map) {
        QVariant value = source.valueForKey(mapping.sourceKey);
        // A missing value of a Boolean source property becomes false here, and a stored 1 becomes
        // true.
        if (source.hasBooleanProperty(mapping.sourceKey))
            value = QVariant(value.toBool());
        // This covers a source that does not declare the key as Boolean. Both steps come before
        // the transform, which therefore receives the Boolean.
        if (!value.isValid() && destination.hasBooleanProperty(mapping.destKey))
            value = QVariant(false);
        // Turning transforms off also turns off nested and array mappings, since they are
        // transforms too; their values are then copied whole.
        if (performTransforms && mapping.transformBlock)
            value = mapping.transformBlock(value);
        destination.setValueForKey(mapping.destKey, value);
    }
}

QString QMObjectMap::description() const
{
    qsizetype sourceWidth = 0;
    qsizetype destWidth = 0;
    // A first pass finds the widths: with source keys "id" and "name" the width is 4, so "id" gets
    // two spaces before the arrow.
    for (const QMObjectMapping& mapping : m_map) {
        sourceWidth = std::max(sourceWidth, mapping.sourceKey.size());
        destWidth = std::max(destWidth, mapping.destKey.size());
    }
    QString text = QStringLiteral("{\n");
    for (const QMObjectMapping& mapping : m_map) {
        text += QStringLiteral("  ") + mapping.sourceKey.leftJustified(sourceWidth) + QStringLiteral(" -> ")
            + mapping.destKey.leftJustified(destWidth);
        if (mapping.transformBlock)
            text += QStringLiteral(" [+transform]");
        text += u'\n';
    }
    return text + u'}';
}
