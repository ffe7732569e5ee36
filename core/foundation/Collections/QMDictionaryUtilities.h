#pragma once
// Two small dictionary helpers: the key of a value, and a deep merge that
// combines nested dictionaries (image metadata) instead of replacing them.

#include "qmcorefoundation_export.h"
#include <QVariantMap>

#include <optional>

// The key of the first pair, in the dictionary's iteration order, whose value
// equals `value`; none when no pair does.
template <typename Dictionary>
std::optional<typename Dictionary::key_type> keyMatchingValue(
    const Dictionary& dictionary, const typename Dictionary::mapped_type& value)
{
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it.value() == value)
            return it.key();
    }
    return std::nullopt;
}

// A new dictionary: `receiver` with every entry of `other` added or
// replacing, except that where both hold dictionaries under a key, those are
// merged by the same rule. Neither input changes.
QMCOREFOUNDATION_EXPORT QVariantMap dictionaryByRecursivelyMergingEntriesFromDictionary(
    const QVariantMap& receiver, const QVariantMap& other);
