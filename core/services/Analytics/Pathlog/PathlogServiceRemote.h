#pragma once
// Sends one batch of analytics events to the analytics service: a POST of
// {"events": [...], "commonProps": {...}} to "/rest/v1.1/pathlog/record".
// The batch is delivered only when the status is 2xx and the body is the
// JSON string "Accepted" (with its quotes). No credentials are sent.

#include "qmcoreservices_export.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

inline const QString PathlogRecordPath = QStringLiteral("/rest/v1.1/pathlog/record");

class QMCORESERVICES_EXPORT PathlogServiceRemote {
public:
    // `baseURL`: the service's scheme and host; empty makes every send fail
    // (the feature is unavailable).
    PathlogServiceRemote(std::shared_ptr<QMHTTPClient> client, QUrl baseURL);

    std::optional<QString> pathlogUserAgent;

    // The request body, byte for byte.
    static QByteArray batchBody(const nlohmann::ordered_json& events, const nlohmann::ordered_json& commonProps);
    // Checks a reply: QMHTTPClient transport errors pass on unchanged, a
    // status outside 2xx is PathlogErrorDomain 11, another body than
    // "Accepted" (quoted) is 10.
    static QMStatus checkReply(const QMResult<QMHTTPResponse>& reply);

    // Blocks until the reply is in; callable from any thread.
    QMStatus sendBatchOfEvents(const nlohmann::ordered_json& events, const nlohmann::ordered_json& commonProps);

    bool isAvailable() const { return m_baseURL.isValid() && !m_baseURL.isEmpty(); }

private:
    std::shared_ptr<QMHTTPClient> m_client;
    QUrl m_baseURL;
};
