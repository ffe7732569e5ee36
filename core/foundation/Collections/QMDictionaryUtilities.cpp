// Dictionary helpers: finding the key of a value, and a deep merge combining nested dictionaries.
#include "core/foundation/Collections/QMDictionaryUtilities.h"

namespace {

// Lays one nested QVariantMap over a copy of another, recursing only where both hold a map under
// the same key.
bool isVariantDictionary(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

} // namespace

QVariantMap dictionaryByRecursivelyMergingEntriesFromDictionary(const QVariantMap& receiver, const QVariantMap& other)
{
    QVariantMap result = receiver;
    for (auto it = other.cbegin(); it != other.cend(); ++it) {
        // Merging {a: {x: 1}} with {a: {y: 2}} gives {a: {x: 1, y: 2}}, while {a: 5} as the second
        // map replaces the inner map.
        const auto existing = receiver.constFind(it.key());
        if (existing != receiver.cend() && isVariantDictionary(*existing) && isVariantDictionary(it.value()))
            result.insert(
                it.key(), dictionaryByRecursivelyMergingEntriesFromDictionary(existing->toMap(), it.value().toMap()));
        else
            result.insert(it.key(), it.value());
    }
    return result;
}
