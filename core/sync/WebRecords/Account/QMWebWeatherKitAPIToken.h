#pragma once
// The token with which the weather lookup talks to the platform's weather
// service: the reply of GET "/api/weather/token", read with the basalt
// decoder ("expires_on" in milliseconds). Both fields are lenient: a
// missing or unreadable value gives none. The token is never logged.

#include "core/model/SyncRecords/Coding/Lenient.h"

#include <QDateTime>
#include <QString>

struct QMWebWeatherKitAPIToken {
    static constexpr const char* jsonTypeName = "QMWebWeatherKitAPIToken";

    Lenient<QString> token;
    Lenient<QDateTime> expirationDate;

    static constexpr auto jsonFields()
    {
        return std::make_tuple(QMJSONField { "token", &QMWebWeatherKitAPIToken::token },
            QMJSONField { "expires_on", &QMWebWeatherKitAPIToken::expirationDate });
    }

    bool operator==(const QMWebWeatherKitAPIToken&) const = default;
};
