// The wire form of an HTTP request: its network request, pinned address and reply limits.
#include "core/model/HTTP/QMHTTPWireRequest.h"

#include <algorithm>

namespace {

// The request goes to `address`; the server still hears the URL's host and
// a TLS peer must still prove that name.
void pinToAddress(QNetworkRequest& networkRequest, const QUrl& url, const QMIPAddress& address)
{
    QUrl pinned = url;
    const QString text = address.toString();
    pinned.setHost(address.family() == QMIPAddress::Family::ipv6 ? QLatin1Char('[') + text + QLatin1Char(']') : text);
    networkRequest.setUrl(pinned);
    networkRequest.setRawHeader("Host", url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1());
    networkRequest.setPeerVerifyName(url.host(QUrl::FullyEncoded));
    // HTTP/2 names the host from the URL alone.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

} // namespace

QNetworkRequest QMHTTPWireNetworkRequest(const QMHTTPRequest& request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (request.connectTo)
        pinToAddress(networkRequest, request.url, *request.connectTo);
    return networkRequest;
}

QMReplyLimits QMHTTPWireReplyLimits(const QMHTTPRequest& request)
{
    QMReplyLimits limits = QMReplyLimits::inMemory(request.timeout);
    if (request.maximumBodyBytes)
        limits.maximumBodyBytes = std::min(*limits.maximumBodyBytes, std::max<qint64>(*request.maximumBodyBytes, 0));
    return limits;
}
