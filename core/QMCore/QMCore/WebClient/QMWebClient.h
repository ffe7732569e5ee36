#pragma once
// The client of one web session with the sync service: builds, sends,
// checks and decodes its REST calls. Each call starts a background task and
// calls exactly one of its two handlers from that task.

#include "QMCore/Configuration/QMHTTPClient.h"
#include "QMCore/WebRecords/QMWebUser.h"

#include <QUrl>

#include <functional>

inline const QString QMWebClientErrorDomain = QStringLiteral("QMWebClientErrorDomain");
// An HTTP status outside 2xx: the code is the status.

class QMWebClient {
public:
    using UserSuccess = std::function<void(const QMWebUser&)>;
    using Failure = std::function<void(const QMError&)>;

    // Requests go to `baseURL` through `http`, which must outlive the
    // client and every task it started.
    QMWebClient(QMHTTPClient& http, QUrl baseURL);
    virtual ~QMWebClient() = default;

    const QUrl& baseURL() const { return m_baseURL; }

    // GET "/api/users", decoded as the account record. `failure` gets the
    // transport error, an HTTP status outside 2xx (QMWebClientErrorDomain,
    // the status as code) or the decoding error.
    virtual void fetchCurrentUser(UserSuccess success, Failure failure);

private:
    QMHTTPClient& m_http;
    QUrl m_baseURL;
};
