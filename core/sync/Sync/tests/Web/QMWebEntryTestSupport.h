#pragma once
// Fixtures of the entry-sync record tests: JSON helpers and a switch that
// turns developer sync logging on for the test's duration.

#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace entrysync {

// The JSON text as a parsed tree, for comparisons that ignore key order.
inline nlohmann::json parsed(const QByteArray& text)
{
    return nlohmann::json::parse(text.constData(), text.constData() + text.size());
}

inline nlohmann::json parsed(const char* text)
{
    return nlohmann::json::parse(text);
}

template <typename T> nlohmann::json encodedTree(const T& value)
{
    QMResult<QByteArray> bytes = QMJSONEncoder::basaltRecordEncoder().encode(value);
    if (!bytes)
        return nlohmann::json("<encoding failed>");
    return parsed(*bytes);
}

template <typename T> QMResult<T> decoded(const char* json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<T>(QByteArray(json));
}

// Developer sync logging on at every level while alive.
using SyncLoggingOn = QMSyncLogCapture;

} // namespace entrysync
