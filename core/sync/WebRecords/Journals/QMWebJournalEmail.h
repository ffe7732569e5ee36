#pragma once
// The address to which mail can be sent to write entries into a journal:
// the reply of GET "/api/inmail/address/<journal>". {"email": text},
// required; other keys are ignored.

#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QString>

struct QMWebJournalEmail {
    static constexpr const char* jsonTypeName = "QMWebJournalEmail";

    QString email;

    static constexpr auto jsonFields() { return std::make_tuple(QMJSONField { "email", &QMWebJournalEmail::email }); }

    bool operator==(const QMWebJournalEmail&) const = default;
};
