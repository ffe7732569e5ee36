#include "QMCore/WebClient/QMNetworkRequest.h"

#include "QMCore/BuildAndDevice/QMRequestHeaders.h"

namespace {

const QByteArray JSONContentType = QByteArrayLiteral("application/json; charset=utf-8");

QByteArray describe(const nlohmann::json& value)
{
    if (value.is_string())
        return QByteArray::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QByteArrayLiteral("<null>");
    return QByteArray::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QByteArray encodeComponent(const QByteArray& text)
{
    // Everything but the unreserved characters, so "&", "=", "+", "#" and
    // "%" inside a value stay inside it.
    return text.toPercentEncoding();
}

} // namespace

QByteArray QMHTTPMethods::rawValue(HTTPMethod method)
{
    switch (method) {
    case HTTPMethod::Delete:
        return QByteArrayLiteral("DELETE");
    case HTTPMethod::Get:
        return QByteArrayLiteral("GET");
    case HTTPMethod::Head:
        return QByteArrayLiteral("HEAD");
    case HTTPMethod::Post:
        return QByteArrayLiteral("POST");
    case HTTPMethod::Put:
        return QByteArrayLiteral("PUT");
    }
    return {};
}

std::optional<HTTPMethod> QMHTTPMethods::fromRawValue(const QByteArray& rawValue)
{
    for (HTTPMethod method : allCases) {
        if (QMHTTPMethods::rawValue(method) == rawValue)
            return method;
    }
    return std::nullopt;
}

bool QMHTTPMethods::sendsParametersInBody(HTTPMethod method)
{
    return method == HTTPMethod::Post || method == HTTPMethod::Put;
}

QByteArray QMQueryStringFromParameters(const nlohmann::json& parameters)
{
    QByteArrayList items;
    if (!parameters.is_object())
        return {};
    for (const auto& [key, value] : parameters.items()) {
        const QByteArray name = encodeComponent(QByteArray::fromStdString(key));
        if (value.is_array()) {
            for (const auto& element : value)
                items.append(name + encodeComponent("[]") + '=' + encodeComponent(describe(element)));
        } else {
            items.append(name + '=' + encodeComponent(describe(value)));
        }
    }
    return items.join('&');
}

const QByteArray& QMNetworkRequest::processUserAgent()
{
    static const QByteArray value = QMUserAgent().toUtf8();
    return value;
}

const QByteArray& QMNetworkRequest::processDeviceInfo()
{
    static const QByteArray value = QMDeviceInfoHeaderString().toUtf8();
    return value;
}

QMURLRequest QMNetworkRequest::asURLRequest() const
{
    QMURLRequest request;
    QUrl url = baseURL.resolved(QUrl(path, QUrl::StrictMode));
    const bool inBody = QMHTTPMethods::sendsParametersInBody(method);
    if (!inBody && parameters) {
        // An empty parameter set still gives a query, an empty one.
        QString query = QStringLiteral(""); // not null: "?" stays even without items
        query += QString::fromLatin1(QMQueryStringFromParameters(*parameters));
        url.setQuery(query, QUrl::StrictMode);
    }
    request.url = url;
    request.httpMethod = QMHTTPMethods::rawValue(method);

    if (explicitEncodedBody)
        request.httpBody = *explicitEncodedBody;
    else if (inBody && parameters)
        request.httpBody
            = QByteArray::fromStdString(parameters->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));

    request.setValue("Content-Type", inBody ? std::optional(JSONContentType) : std::nullopt);
    request.setValue("User-Agent", processUserAgent());
    request.setValue("Device-Info", processDeviceInfo());
    if (timeoutInterval)
        request.timeoutInterval = *timeoutInterval;
    if (extraHTTPHeaders) {
        for (auto it = extraHTTPHeaders->cbegin(); it != extraHTTPHeaders->cend(); ++it)
            request.setValue(it.key(), it.value());
    }
    return request;
}
