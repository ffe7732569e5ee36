#pragma once
// Small coding helpers shared by the entry-sync records (entry, moments,
// revision, feed): lenient optional members and hashing.

#include "core/model/SyncRecords/Coding/Lenient.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QHash>

#include <functional>
#include <optional>

// Reads the member `key` into `value` through the lenient wrapper: missing
// or null is absent; a wrong JSON type (anywhere inside a nested record)
// is absent with a debug line in the sync log; any other failure fails
// the container.
template <typename T>
bool QMWebDecodeLenient(const QMJSONKeyedDecoder& container, const QMJSONKey& key, std::optional<T>& value)
{
    Lenient<T> lenient;
    if (!container.decode(key, lenient))
        return false;
    value = std::move(lenient.value);
    return true;
}

// Hash combining in field order; an absent value contributes a marker.
struct QMWebHasher {
    size_t seed = 0;
    void combine(size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
    template <typename T> void add(const std::optional<T>& value)
    {
        combine(value.has_value() ? 1 : 0);
        if (value)
            add(*value);
    }
    void add(const QString& value) { combine(qHash(value)); }
    void add(const QByteArray& value) { combine(qHash(value)); }
    void add(bool value) { combine(value ? 1 : 2); }
    void add(qint64 value) { combine(std::hash<qint64>()(value)); }
    void add(double value) { combine(std::hash<double>()(value == 0.0 ? 0.0 : value)); }
    void add(const QDateTime& value) { combine(std::hash<qint64>()(value.toMSecsSinceEpoch())); }
};
