#pragma once
// The step count that travels with an entry (its "steps" object) and the
// user's choice to hide it: {"ignore":false,"stepCount":8412}. "ignore" is
// lenient; "stepCount" is required.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QHashFunctions>

#include <optional>

class QMUserActivity;

class QMCORESYNC_EXPORT QMWebSteps {
public:
    static constexpr const char* jsonTypeName = "QMWebSteps";

    struct BackingData {
        Lenient<bool> ignore;
        qint64 stepCount = 0;

        static constexpr auto jsonFields()
        {
            return std::make_tuple(
                QMJSONField { "ignore", &BackingData::ignore }, QMJSONField { "stepCount", &BackingData::stepCount });
        }
        bool operator==(const BackingData& other) const = default;
    };

    // For decoding only; records are made from values or activities.
    QMWebSteps() = default;
    QMWebSteps(std::optional<bool> ignore, qint64 stepCount);
    explicit QMWebSteps(BackingData data)
        : m_data(std::move(data))
    {
    }

    // None without an activity or when its step count is unset or 0 (an
    // entry without steps sends no steps object); else the count and the
    // hide flag (always present).
    static std::optional<QMWebSteps> fromUserActivity(QMUserActivity* activity);

    // An absent flag reads false.
    bool ignore() const { return m_data.ignore.value.value_or(false); }
    // The flag as sent: absent differs from false.
    const Lenient<bool>& ignoreValue() const { return m_data.ignore; }
    qint64 stepCount() const { return m_data.stepCount; }
    const BackingData& backingData() const { return m_data; }

    void decodeJSON(QMJSONKeyedDecoder& container);
    void encodeJSON(QMJSONKeyedEncoder& container) const;

    bool operator==(const QMWebSteps& other) const = default;

private:
    BackingData m_data;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebSteps& steps, size_t seed = 0);
