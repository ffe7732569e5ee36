#pragma once
// Reading an optional member whose failure must not fail the record: a
// value of the wrong type (or one that does not decode) leaves the field
// absent, and the failure goes no further.

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

template <typename T>
void QMJSONDecodeDiscardingFailure(const QMJSONKeyedDecoder& container, const QMJSONKey& key, std::optional<T>& field)
{
    field.reset();
    if (!container.isValid() || container.failed() || container.isNullOrMissing(key))
        return;
    std::optional<QMJSONCodingError> discarded;
    const QMJSONValueDecoder member = container.valueDecoder(key).isolated(&discarded);
    T value {};
    if (member.decode(value))
        field = std::move(value);
}
