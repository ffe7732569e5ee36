// REST request values: methods, query or body parameters, identification headers, and the URL
// request they make.
#include "core/sync/WebClient/QMNetworkRequest.h"

#include "core/entities/Body/QMURLQueryParameters.h"
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"

#include <QStringList>

namespace {

// Builds a QMURLRequest from a REST request value. asURLRequest resolves the path against the base
// URL, and the HTTP method then decides whether the parameters become query text or a JSON body.
// Headers come last, the caller's extra ones after the standard ones.
const QByteArray JSONContentType = QByteArrayLiteral("application/json; charset=utf-8");

// A parameter value as the server reads it: strings as they are, anything
// else as its JSON text.
QString describe(const nlohmann::json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Tested before the dump, which would give "null" instead.
    if (value.is_null())
        return QStringLiteral("<null>");
    // With the replace handler, invalid UTF-8 turns into replacement characters; the default
    // handler would throw. The number 5 gives "5" and true gives "true".
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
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
    // Compares against rawValue, so each spelling is kept in one place. A new method has to be
    // added to allCases as well to be found here.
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
    // items() would also walk an array, using its indexes as keys, so anything but an object stops
    // here with an empty query.
    if (!parameters.is_object())
        return {};
    // The values go in as text so that numbers keep their JSON spelling.
    QList<std::pair<QString, QVariant>> items;
    for (const auto& [key, value] : parameters.items()) {
        // {"id":[1,2]} becomes a single item whose value is the list "1", "2"; setQueryItems
        // receives the list whole.
        if (value.is_array()) {
            QStringList elements;
            for (const auto& element : value)
                elements.append(describe(element));
            items.append({ QString::fromStdString(key), elements });
        } else {
            items.append({ QString::fromStdString(key), describe(value) });
        }
    }
    QUrl url;
    QMURLQueryParameters::setQueryItems(url, items);
    // Fully encoded text is plain ASCII, so the Latin-1 conversion loses nothing.
    return url.query(QUrl::FullyEncoded).toLatin1();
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
    // The usual reference rules apply: "items" against base path "/api/v1/" gives "/api/v1/items",
    // but against "/api/v1" it gives "/api/items".
    QUrl url = baseURL.resolved(QUrl(path, QUrl::StrictMode));
    const bool inBody = QMHTTPMethods::sendsParametersInBody(method);
    if (!inBody && parameters) {
        // An empty parameter set still gives a query, an empty one.
        QString query = QStringLiteral(""); // not null: "?" stays even without items
        query += QString::fromLatin1(QMQueryStringFromParameters(*parameters));
        // This replaces a query that came with the path.
        url.setQuery(query, QUrl::StrictMode);
    }
    request.url = url;
    request.httpMethod = QMHTTPMethods::rawValue(method);

    // An explicit body wins for every method. A POST or PUT then leaves its parameters out, while
    // the other methods still send theirs in the query.
    if (explicitEncodedBody)
        request.httpBody = *explicitEncodedBody;
    else if (inBody && parameters)
        request.httpBody
            = QByteArray::fromStdString(parameters->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));

    // The type follows the method, not the presence of a body: a POST without parameters still
    // gets it.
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
