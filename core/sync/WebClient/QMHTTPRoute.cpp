// Routes of the older request layer: matching a request's method and path pattern.
#include "core/sync/WebClient/QMHTTPRoute.h"

#include <QHash>

#include <algorithm>

// Decides whether a request belongs to a route by its method and its path. The method text becomes
// one bit that is tested against the route's mask, and only then are the candidate paths from
// QMRoutePaths run against the anchored pattern; one match is enough. Unknown method text gives no
// bit, so it fits no route whatever the mask.
unsigned QMHTTPMethodFromString(const QByteArray& method)
{
    static const QHash<QByteArray, unsigned> bits = {
        { "GET", QMHTTPMethodGET },
        { "POST", QMHTTPMethodPOST },
        { "PUT", QMHTTPMethodPUT },
        { "DELETE", QMHTTPMethodDELETE },
        { "HEAD", QMHTTPMethodHEAD },
        { "PATCH", QMHTTPMethodPATCH },
        { "OPTIONS", QMHTTPMethodOPTIONS },
    };
    return bits.value(method, QMHTTPMethodNone);
}

namespace {

QString withoutTrailingSlash(QString path)
{
    // The size test keeps the root path "/" from becoming empty.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

QStringList QMRoutePaths(const QUrl& url, const QUrl& baseURL)
{
    const QString path = url.path(QUrl::FullyEncoded);
    QStringList paths { withoutTrailingSlash(path) };
    if (baseURL.isValid() && baseURL.host() == url.host() && baseURL.port() == url.port()) {
        // The directory the base URL's relative references resolve against.
        QString base = baseURL.path(QUrl::FullyEncoded);
        // Base path "/api/v1" is cut to "/api/", so "/api/items/" also yields "/items". A base of
        // just "/" is skipped below, as it would only repeat the first path.
        base.truncate(base.lastIndexOf(u'/') + 1);
        if (base.size() > 1 && path.startsWith(base))
            paths.append(withoutTrailingSlash(path.mid(base.size() - 1)));
    }
    return paths;
}

QMHTTPRoute::QMHTTPRoute(QString path, unsigned methods)
    : m_path(std::move(path))
    , m_methods(methods)
    , m_predicate(QRegularExpression::anchoredPattern(withoutTrailingSlash(m_path)))
{
    m_predicate.optimize();
}

bool QMHTTPRoute::evaluateURL(const QUrl& url, const QByteArray& method, const QUrl& baseURL) const
{
    if ((QMHTTPMethodFromString(method) & m_methods) == 0)
        return false;
    const QStringList paths = QMRoutePaths(url, baseURL);
    return std::any_of(
        paths.cbegin(), paths.cend(), [this](const QString& path) { return m_predicate.match(path).hasMatch(); });
}

bool QMHTTPRoute::evaluateRequest(const QMURLRequest& request, const QUrl& baseURL) const
{
    return evaluateURL(request.url, request.httpMethod, baseURL);
}

size_t qHash(const QMHTTPRoute& route, size_t seed)
{
    // Equal routes hash alike; the pattern is derived from the path and needs no part here.
    return qHash(route.path(), seed) ^ route.methods();
}
