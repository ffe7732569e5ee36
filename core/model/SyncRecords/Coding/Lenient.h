#pragma once
// A record field that never makes its record unreadable because its value
// has the wrong JSON type: such a value (a type mismatch or a missing value
// anywhere inside it) leaves the field absent and writes one sync debug
// line. A missing key or null is absent without a line. Every other failure
// (a required key missing inside a nested record, a number that does not
// fit, invalid Base64…) still fails the record. Absent fields are left out
// when written, never null.

#include "qmcoremodel_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QHashFunctions>

#include <optional>
#include <utility>

template <typename T> struct Lenient {
    std::optional<T> value;

    Lenient() = default;
    Lenient(std::nullopt_t) { }
    Lenient(std::optional<T> wrappedValue)
        : value(std::move(wrappedValue))
    {
    }
    Lenient(const T& wrappedValue)
        : value(wrappedValue)
    {
    }
    Lenient(T&& wrappedValue)
        : value(std::move(wrappedValue))
    {
    }

    const std::optional<T>& wrappedValue() const { return value; }
    void setWrappedValue(std::optional<T> newValue) { value = std::move(newValue); }

    bool hasValue() const { return value.has_value(); }
    const T* operator->() const { return &*value; }
    const T& operator*() const { return *value; }
    explicit operator bool() const { return value.has_value(); }

    // Both absent, or both present and equal.
    bool operator==(const Lenient& other) const = default;
};

// The presence marker, then the value's own hash when present.
template <typename T> size_t qHash(const Lenient<T>& lenient, size_t seed = 0)
{
    if (!lenient.value)
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, *lenient.value);
}

namespace qm_lenient_detail {
// The debug line of an absorbed failure, when sync debug logging is on:
// "Expected <type> at path [<path>]: <description>".
QMCOREMODEL_EXPORT void logAbsorbedError(const QMJSONCodingError& error);
// The line's text.
QMCOREMODEL_EXPORT QString absorbedErrorMessage(const QMJSONCodingError& error);
} // namespace qm_lenient_detail

template <typename T> struct QMJSONCoding<Lenient<T>> {
    static constexpr bool absentAllowed = true;
    static bool isAbsent(const Lenient<T>& lenient) { return !lenient.value.has_value(); }
    static void setAbsent(Lenient<T>& lenient) { lenient.value.reset(); }
    static QString typeName() { return QMJSONTypeName<T>(); }

    static void decode(QMJSONValueDecoder& decoder, Lenient<T>& lenient)
    {
        std::optional<QMJSONCodingError> failure;
        QMJSONValueDecoder isolated = decoder.isolated(&failure);
        T decoded {};
        QMJSONCoding<T>::decode(isolated, decoded);
        if (!failure) {
            lenient.value = std::move(decoded);
            return;
        }
        lenient.value.reset();
        if (failure->kind == QMJSONCodingErrorKind::typeMismatch
            || failure->kind == QMJSONCodingErrorKind::valueNotFound) {
            qm_lenient_detail::logAbsorbedError(*failure);
            return;
        }
        decoder.fail(std::move(*failure));
    }

    // Absent writes nothing at all.
    static void encode(QMJSONValueEncoder& encoder, const Lenient<T>& lenient)
    {
        if (lenient.value)
            encoder.encode(*lenient.value);
    }
};
