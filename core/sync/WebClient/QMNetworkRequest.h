#pragma once
// The value that describes one REST request of the system and turns it into
// a URL request: where the parameters go (query or JSON body), the content
// type, the identification headers every request carries and the time-out.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMURLRequest.h"

#include <nlohmann/json.hpp>

#include <QMap>
#include <QString>

#include <optional>

enum class HTTPMethod { Delete, Get, Head, Post, Put };

namespace QMHTTPMethods {
// In this order.
inline constexpr HTTPMethod allCases[]
    = { HTTPMethod::Delete, HTTPMethod::Get, HTTPMethod::Head, HTTPMethod::Post, HTTPMethod::Put };
QMCORESYNC_EXPORT QByteArray rawValue(HTTPMethod method);
// Exact, case-sensitive match of the raw value.
QMCORESYNC_EXPORT std::optional<HTTPMethod> fromRawValue(const QByteArray& rawValue);
// POST and PUT carry their parameters in a JSON body, the others in the query.
QMCORESYNC_EXPORT bool sendsParametersInBody(HTTPMethod method);
} // namespace QMHTTPMethods

struct QMCORESYNC_EXPORT QMNetworkRequest {
    QUrl baseURL;
    // A relative, already percent-encoded URL reference; may carry a query.
    QString path;
    // A JSON object, or nothing for no parameters.
    std::optional<nlohmann::json> parameters;
    HTTPMethod method = HTTPMethod::Get;
    std::optional<QMap<QByteArray, QByteArray>> extraHTTPHeaders;
    std::optional<QByteArray> explicitEncodedBody;
    std::optional<double> timeoutInterval; // seconds; 60 when absent

    QMURLRequest asURLRequest() const;

    // The "User-Agent" and "Device-Info" values every request carries,
    // computed once, at first use, for the life of the process.
    static const QByteArray& processUserAgent();
    static const QByteArray& processDeviceInfo();
};

// The query text for `parameters` (a JSON object): one item per entry, an
// array giving one "key[]" item per element; names and values percent-encoded
// so that no item can split or end the query.
QMCORESYNC_EXPORT QByteArray QMQueryStringFromParameters(const nlohmann::json& parameters);
