#pragma once
// Hashing wire records field by field, so that equal records hash equally:
// an optional field adds a presence mark (0 absent, 1 present) and then the
// value's own hash; dates hash by their instant.

#include <QDateTime>
#include <QHashFunctions>

#include <optional>

namespace qm_record_hash_detail {
template <typename T> size_t hashField(size_t seed, const T& field)
{
    return qHashMulti(seed, field);
}
inline size_t hashField(size_t seed, const QDateTime& date)
{
    return qHashMulti(seed, date.toMSecsSinceEpoch());
}
} // namespace qm_record_hash_detail

template <typename T> size_t QMHashOptionalField(size_t seed, const std::optional<T>& field)
{
    if (!field)
        return qHashMulti(seed, 0);
    return qm_record_hash_detail::hashField(qHashMulti(seed, 1), *field);
}

// Every field in order, optionals with their presence mark.
template <typename... Fields> size_t QMHashRecordFields(size_t seed, const Fields&... fields)
{
    auto one = [&seed](const auto& field) {
        if constexpr (requires { field.has_value(); })
            seed = QMHashOptionalField(seed, field);
        else
            seed = qm_record_hash_detail::hashField(seed, field);
    };
    (one(fields), ...);
    return seed;
}
