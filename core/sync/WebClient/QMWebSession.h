#pragma once
// A web session: the service's base URL and, when signed in, the session
// token. Equal sessions share one web client.

#include "qmcoresync_export.h"
#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

struct QMCORESYNC_EXPORT QMWebAuthToken {
    QString userID;
    QString token;
    std::optional<QString> email;

    bool operator==(const QMWebAuthToken& other) const = default;

    // "<QMWebAuthToken: 0x…, userID:… email:…>" for logs; never the token.
    QString description() const;
};

struct QMWebSession {
    QUrl baseURL;
    std::optional<QMWebAuthToken> authToken;

    bool operator==(const QMWebSession& other) const = default;
};

QMCORESYNC_EXPORT size_t qHash(const QMWebAuthToken& token, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebSession& session, size_t seed = 0);
