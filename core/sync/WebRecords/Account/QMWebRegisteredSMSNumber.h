#pragma once
// A phone number the user registered for writing entries by text message:
// {"id", "name", "data_target"? (the receiving journal), "enabled",
// "batching_time", "assigned_number", "entry_confirmation"}, written in
// that order; every key but "data_target" is required; unknown keys are
// ignored. Read with a coder that keeps keys as written (the snake-case
// decoder would rename them before matching).

#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QString>

#include <optional>

struct QMWebRegisteredSMSNumber {
    static constexpr const char* jsonTypeName = "QMWebRegisteredSMSNumber";

    QString identifier;
    QString name;
    std::optional<QString> journalID;
    bool enabled = true;
    QString batchingTime = QStringLiteral("00:00:00");
    QString assignedNumber;
    bool entryConfirmation = true;

    // A new registration: no journal, enabled, with entry confirmation,
    // batching "00:00:00".
    static QMWebRegisteredSMSNumber make(const QString& identifier, const QString& name, const QString& assignedNumber)
    {
        QMWebRegisteredSMSNumber number;
        number.identifier = identifier;
        number.name = name;
        number.assignedNumber = assignedNumber;
        return number;
    }

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "id", &QMWebRegisteredSMSNumber::identifier },
            QMJSONField { "name", &QMWebRegisteredSMSNumber::name },
            QMJSONField { "data_target", &QMWebRegisteredSMSNumber::journalID },
            QMJSONField { "enabled", &QMWebRegisteredSMSNumber::enabled },
            QMJSONField { "batching_time", &QMWebRegisteredSMSNumber::batchingTime },
            QMJSONField { "assigned_number", &QMWebRegisteredSMSNumber::assignedNumber },
            QMJSONField { "entry_confirmation", &QMWebRegisteredSMSNumber::entryConfirmation });
    }

    bool operator==(const QMWebRegisteredSMSNumber&) const = default;
};
