#pragma once
// An Instagram account the server links to a journal (a connected service
// of the journal), as the integration endpoints send it. Read strictly:
// "initialSync" must be a Boolean, every other key is optional (missing or
// null: absent) but must have its type when present. "lastSyncedDate"
// follows the decoder's date rule (the basalt decoder: milliseconds).

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCoding.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct QMCORESYNC_EXPORT QMWebInstagramAccount {
    static constexpr const char* jsonTypeName = "QMWebInstagramAccount";

    std::optional<QString> journalId;
    std::optional<qint64> postCount;
    // Without a leading "@".
    std::optional<QString> username;
    bool initialSync = false;
    std::optional<QDateTime> lastSyncedDate;
    // The account's access token as the server reports it; never logged.
    std::optional<QString> accessToken;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "journalId", &QMWebInstagramAccount::journalId },
            QMJSONField { "postCount", &QMWebInstagramAccount::postCount },
            QMJSONField { "username", &QMWebInstagramAccount::username },
            QMJSONField { "initialSync", &QMWebInstagramAccount::initialSync },
            QMJSONField { "lastSyncedDate", &QMWebInstagramAccount::lastSyncedDate },
            QMJSONField { "accessToken", &QMWebInstagramAccount::accessToken });
    }

    // "@" and the user name (even when it already starts with "@"); none
    // without a user name.
    std::optional<QString> usernameIncludingAt() const;
    // True without a token, or when the token holds "expired_token".
    bool isTokenExpired() const;

    bool operator==(const QMWebInstagramAccount&) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebInstagramAccount& account, size_t seed = 0);
