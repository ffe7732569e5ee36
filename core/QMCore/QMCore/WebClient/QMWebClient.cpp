#include "QMCore/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QRegularExpression>

QMWebClient::QMWebClient(QMHTTPClient& http, QUrl baseURL) : m_http(http), m_baseURL(std::move(baseURL)) {}

void QMWebClient::fetchCurrentUser(UserSuccess success, Failure failure)
{
    QUrl url = m_baseURL;
    url.setPath(url.path().remove(QRegularExpression(QStringLiteral("/+$"))) + QStringLiteral("/api/users"));
    platform::DispatchQueue::global(platform::QualityOfService::Utility)
        .async([this, url, success = std::move(success), failure = std::move(failure)] {
            QMResult<QMHTTPResponse> response = m_http.get(url, {{"Accept", "application/json"}});
            if (!response) {
                if (failure)
                    failure(response.error());
                return;
            }
            if (!response->isSuccess()) {
                if (failure) {
                    failure(QMError::withDescription(QMWebClientErrorDomain, response->statusCode,
                                                     QStringLiteral("The server answered with status %1.")
                                                         .arg(response->statusCode)));
                }
                return;
            }
            QMResult<QMWebUser> user = QMWebUser::fromJSON(response->body);
            if (!user) {
                if (failure)
                    failure(user.error());
                return;
            }
            if (success)
                success(*user);
        });
}
