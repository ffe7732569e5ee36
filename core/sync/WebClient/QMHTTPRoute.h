#pragma once
// Routes of the older request layer: a method set and a path pattern that
// picks the chain of response filters for a reply.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMURLRequest.h"

#include <QRegularExpression>
#include <QString>

enum QMHTTPMethodBits : unsigned {
    QMHTTPMethodNone = 0,
    QMHTTPMethodGET = 1,
    QMHTTPMethodPOST = 2,
    QMHTTPMethodPUT = 4,
    QMHTTPMethodDELETE = 8,
    QMHTTPMethodHEAD = 16,
    QMHTTPMethodPATCH = 32,
    QMHTTPMethodOPTIONS = 64,
};

// Exact, case-sensitive; any other text gives 0.
QMCORESYNC_TESTING_EXPORT unsigned QMHTTPMethodFromString(const QByteArray& method);

// The paths a route is tried on: the URL's path still percent-encoded (so an
// encoded "/" inside an identifier stays inside its segment), without query
// and without one trailing "/"; then, when the URL lies below the directory
// of `baseURL`'s path, the same path relative to that directory (a server
// under a base path, reached by references without a leading "/").
QMCORESYNC_TESTING_EXPORT QStringList QMRoutePaths(const QUrl& url, const QUrl& baseURL = {});

class QMCORESYNC_TESTING_EXPORT QMHTTPRoute {
public:
    // `path` is a full-match, case-sensitive pattern; one trailing "/" of it
    // is dropped.
    QMHTTPRoute(QString path, unsigned methods);

    const QString& path() const { return m_path; }
    unsigned methods() const { return m_methods; }

    bool evaluateURL(const QUrl& url, const QByteArray& method, const QUrl& baseURL = {}) const;
    bool evaluateRequest(const QMURLRequest& request, const QUrl& baseURL = {}) const;

    bool operator==(const QMHTTPRoute& other) const { return m_path == other.m_path && m_methods == other.m_methods; }

private:
    QString m_path;
    unsigned m_methods;
    QRegularExpression m_predicate;
};

QMCORESYNC_TESTING_EXPORT size_t qHash(const QMHTTPRoute& route, size_t seed = 0);
