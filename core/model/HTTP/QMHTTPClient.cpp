// The minimal HTTP client: GET and POST, response headers, and transport failures apart from status
// codes.
#include "core/model/HTTP/QMHTTPClient.h"

#include <QUrlQuery>

// The get and post helpers fill a QMHTTPRequest and pass it to the virtual send, so a subclass
// supplies the transport and unset fields keep their defaults, such as the 30-second time-out.
QByteArray QMHTTPResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QMResult<QMHTTPResponse> QMHTTPClient::get(const QUrl& url, const QMHTTPHeaders& headers)
{
    QMHTTPRequest request;
    request.url = url;
    request.headers = headers;
    return send(request);
}

QMResult<QMHTTPResponse> QMHTTPClient::post(const QUrl& url, const QMHTTPHeaders& headers, const QByteArray& body)
{
    QMHTTPRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = headers;
    request.body = body;
    return send(request);
}

void QMSetQueryItems(QUrl& url, const QList<QPair<QString, QString>>& items)
{
    QUrlQuery query;
    // Encoded before they are added, because QUrlQuery leaves "+" as it is: "a+b&c" goes in as
    // "a%2Bb%26c" and stays one value.
    for (const auto& [name, value] : items)
        query.addQueryItem(
            QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
}
