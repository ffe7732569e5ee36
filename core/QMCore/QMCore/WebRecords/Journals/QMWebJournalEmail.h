#pragma once
// The address to which mail can be sent to write entries into a journal:
// the reply of GET "/api/inmail/address/<journal>". {"email": text},
// required; other keys are ignored.

#include "QMCore/SyncRecords/Coding/QMJSONCoding.h"
#include "QMCore/SyncRecords/Coding/QMJSONDecoding.h"
#include "QMCore/SyncRecords/Coding/QMJSONEncoding.h"

#include <QString>

struct QMWebJournalEmail {
    static constexpr const char* jsonTypeName = "QMWebJournalEmail";

    QString email;

    static constexpr auto jsonFields() { return std::make_tuple(QMJSONField { "email", &QMWebJournalEmail::email }); }

    bool operator==(const QMWebJournalEmail&) const = default;
};
