#pragma once
// Fetches the client configuration document from the sync service
// (GET "/api/config/client" below the service's base address) and hands a
// successful body to QMClientConfiguration::save(), which keeps it only when
// it decodes.

#include "QMCore/HTTP/QMHTTPClient.h"

#include <QUrl>

inline const QString QMClientConfigurationFetchErrorDomain = QStringLiteral("QMClientConfigurationFetchErrorDomain");

class QMClientConfigurationFetcher {
public:
    // `client` must outlive the fetcher.
    QMClientConfigurationFetcher(QMHTTPClient& client, QUrl baseURL);

    // The document's address: the base address's path + "/api/config/client".
    QUrl documentURL() const;

    // One fetch. Transport failures come back as the client's error, a
    // non-2xx status as QMClientConfigurationFetchErrorDomain with the status
    // as code, a body that does not decode as the decoding error; in all
    // these cases the stored document is left as it was.
    QMStatus fetch();

private:
    QMHTTPClient& m_client;
    QUrl m_baseURL;
};
