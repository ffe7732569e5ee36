/*
 * Requests the configuration document once and passes the body on for storing. fetch() takes the
 * address from documentURL() and returns at the first failure, so save() sees only bodies of
 * successful responses.
 */
#include "QMCore/ClientConfiguration/QMClientConfigurationFetcher.h"

#include "QMCore/ClientConfiguration/QMClientConfiguration.h"
#include "QMCore/BuildAndDevice/QMRequestHeaders.h"

QMClientConfigurationFetcher::QMClientConfigurationFetcher(QMHTTPClient& client, QUrl baseURL)
    : m_client(client)
    , m_baseURL(std::move(baseURL))
{
}

QUrl QMClientConfigurationFetcher::documentURL() const
{
    QUrl url = m_baseURL;
    QString path = url.path();
    // Avoids a double slash: "/prefix/" and "/prefix" both give "/prefix/api/config/client", and
    // "/" gives "/api/config/client".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/config/client"));
    // A query or fragment of the base address is not carried over.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QMStatus QMClientConfigurationFetcher::fetch()
{
    const QMHTTPHeaders headers {
        { "Accept", "application/json" },
        { "User-Agent", QMUserAgent().toUtf8() },
        { "Device-Info", QMDeviceInfoHeaderString().toUtf8() },
    };
    const QMResult<QMHTTPResponse> response = m_client.get(documentURL(), headers);
    if (!response)
        return response.error();
    if (!response->isSuccess()) {
        return QMError(QMClientConfigurationFetchErrorDomain, response->statusCode,
            { { QMLocalizedDescriptionKey,
                QStringLiteral("The client configuration request failed with status %1.")
                    .arg(response->statusCode) } });
    }
    return QMClientConfiguration::save(response->body);
}
