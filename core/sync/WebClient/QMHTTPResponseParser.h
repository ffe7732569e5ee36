#pragma once
// The route-and-pipeline parser: finds the route of a request (first match
// in registration order) and runs that route's filters on the reply.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMHTTPResponseFilter.h"
#include "core/sync/WebClient/QMHTTPRoute.h"

#include <QHash>
#include <QList>

#include <optional>

class QMCORESYNC_TESTING_EXPORT QMHTTPResponseParser {
public:
    using Pipeline = QList<std::shared_ptr<const QMHTTPResponseFilter>>;

    virtual ~QMHTTPResponseParser() = default;

    // Appends `route`; a route equal to an earlier one is listed again and
    // both share the new pipeline.
    void registerRoute(const QMHTTPRoute& route, Pipeline pipeline = {});

    const QList<QMHTTPRoute>& routes() const { return m_routes; }
    Pipeline pipelineForRoute(const QMHTTPRoute& route) const { return m_pipelines.value(route); }

    // The first route that takes the request; `baseURL` lets routes match
    // below a base path.
    std::optional<QMHTTPRoute> routeForRequest(const QMURLRequest& request, const QUrl& baseURL = {}) const;

    // The filtered value of the reply, or nothing. A missing or non-HTTP
    // response gives nothing and leaves `error` alone; a request without a
    // route gives nothing and a -100 web error ("No route for ...").
    std::optional<std::any> parseResponse(const QMURLResponse* response, const std::optional<QByteArray>& data,
        const QMURLRequest& request, QMError* error, const QUrl& baseURL = {}) const;

private:
    QList<QMHTTPRoute> m_routes;
    QHash<QMHTTPRoute, Pipeline> m_pipelines;
};

// The parser of the sync service with its 25 routes.
class QMCORESYNC_TESTING_EXPORT QMWebResponseParser : public QMHTTPResponseParser {
public:
    QMWebResponseParser();
    static const QMWebResponseParser& sharedParser();

private:
    void registerAllRoutes();
};
