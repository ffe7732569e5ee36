/*
 * Builds property maps from pairs; isValid() is the only filter, so a null QString, being a valid
 * QVariant, is kept.
 */
#include "QMCore/UsageEvents/QMPathlogEvent.h"

QVariantMap _dictof(const std::vector<QMDictionaryPair>& pairs)
{
    QVariantMap dictionary;
    for (const auto& [key, value] : pairs) {
        if (value.isValid())
            dictionary.insert(key, value);
    }
    return dictionary;
}

QVariantMap _mdictof(const std::vector<QMDictionaryPair>& pairs)
{
    return _dictof(pairs);
}
