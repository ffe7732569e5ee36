// The route-and-pipeline parser: registering routes, finding a request's route, parsing replies,
// and the shared web parser.
#include "core/sync/WebClient/QMHTTPResponseParser.h"

#include "core/sync/WebClient/QMWebEntryResponseFilterV2.h"

// Maps each request to a route and runs that route's filters over the reply. Routes are kept
// twice: a list gives the matching order, and a hash gives each route's pipeline. The body bytes
// enter the first filter, each result feeds the next, and the first filter to give nothing ends
// the parse with its error. The web parser fills both containers in its constructor from one
// table.
void QMHTTPResponseParser::registerRoute(const QMHTTPRoute& route, Pipeline pipeline)
{
    m_routes.append(route);
    // Inserting under an equal route replaces its pipeline, while the list above keeps both
    // entries.
    m_pipelines.insert(route, std::move(pipeline));
}

std::optional<QMHTTPRoute> QMHTTPResponseParser::routeForRequest(const QMURLRequest& request, const QUrl& baseURL) const
{
    for (const QMHTTPRoute& route : m_routes) {
        if (route.evaluateRequest(request, baseURL))
            return route;
    }
    return std::nullopt;
}

std::optional<std::any> QMHTTPResponseParser::parseResponse(const QMURLResponse* response,
    const std::optional<QByteArray>& data, const QMURLRequest& request, QMError* error, const QUrl& baseURL) const
{
    // Leaves without setting `error`, so a caller that gets nothing cannot assume that an error
    // was written.
    if (!response || !response->isHTTP)
        return std::nullopt;
    const std::optional<QMHTTPRoute> route = routeForRequest(request, baseURL);
    if (!route) {
        // Every request of the system has a route; one without is refused
        // rather than trusted.
        if (error) {
            *error = QMError(QMWebErrorDomain, QMWebErrorInvalidResponse,
                { { QMLocalizedDescriptionKey,
                      QStringLiteral("No route for %1 %2")
                          .arg(QString::fromLatin1(request.httpMethod), request.url.path()) },
                    { QMURLErrorFailingURLStringErrorKey, request.url.toString() } });
        }
        return std::nullopt;
    }
    // An absent body becomes an empty QByteArray, so the first filter is handed bytes in either
    // case.
    std::any object = data.value_or(QByteArray());
    // With an empty pipeline the loop does not run and the raw body bytes are the result.
    for (const auto& filter : m_pipelines.value(*route)) {
        std::optional<std::any> next = filter->filterObject(object, *response, error);
        if (!next)
            return std::nullopt;
        object = std::move(*next);
    }
    return object;
}

QMWebResponseParser::QMWebResponseParser()
{
    registerAllRoutes();
}

const QMWebResponseParser& QMWebResponseParser::sharedParser()
{
    // Built once, on first use, with its routes registered before the reference is handed out;
    // callers then reach only const methods.
    static const QMWebResponseParser parser;
    return parser;
}

void QMWebResponseParser::registerAllRoutes()
{
    // E leaves the body bytes as the value, EJ parses them as JSON, and EV passes them to the
    // entry filter.
    enum Chain { E, EJ, EV };
    struct Entry {
        unsigned method;
        const char* path;
        Chain chain;
    };
    // Order matters: the first match wins between overlapping patterns.
    static constexpr Entry table[] = {
        { QMHTTPMethodPOST, "/api/users/signup", E },
        { QMHTTPMethodPOST, "/api/users/validate", E },
        { QMHTTPMethodGET, "/api/users/logout", E },
        { QMHTTPMethodPOST, "/api/users/password", E },
        { QMHTTPMethodPOST, "/api/users/complete-signup/[^/]+", E },
        { QMHTTPMethodPOST, "/api/users/complete-password-reset/[^/]+", E },
        { QMHTTPMethodPUT, "/api/media", EJ },
        { QMHTTPMethodPOST, "/api/users/recover-account", E },
        { QMHTTPMethodPUT, "/api/users/device-tokens", E },
        { QMHTTPMethodGET, "/api/sync/media/[^/]+/[^/]+", E },
        { QMHTTPMethodGET, "/api/revisions/[^/]+/[^/]+/[^/]+/", EV },
        { QMHTTPMethodPOST, "/api/revisions/[^/]+/[^/]+/[^/]+/", EV },
        { QMHTTPMethodGET, "/api/v2/sync/media/[^/]+/[^/]+", E },
        { QMHTTPMethodGET, "/api/v2/sync/entries/[^/]+/feed", E },
        { QMHTTPMethodGET, "/api/v2p5/sync/entries/[^/]+/feed", E },
        { QMHTTPMethodGET, "/api/v2/sync/entries/[^/]+/[^/]+", EV },
        { QMHTTPMethodPUT, "/api/v2/sync/entries/[^/]+/[^/]+", EV },
        { QMHTTPMethodDELETE, "/api/v2/sync/entries", E },
        { QMHTTPMethodGET, "/api/v3/sync/entries/[^/]+/[^/]+", EV },
        { QMHTTPMethodPUT, "/api/v2/sync/media/unfulfill-promise/[^/]+/[^/]+/[^/]+", E },
        { QMHTTPMethodPOST, "/api/users/ping-device", E },
        { QMHTTPMethodPOST, "/api/v2/users/change-email", E },
        { QMHTTPMethodPOST, "/api/v2/users/add-password", E },
        { QMHTTPMethodGET, "/api/v4/sync/media/[^/]+/[^/]+", E },
        { QMHTTPMethodPUT, "/api/v3/sync/entries/[^/]+/[^/]+", EV },
    };
    const std::shared_ptr<const QMHTTPResponseFilter> errors = QMWebErrorFilter::defaultFilter();
    const std::shared_ptr<const QMHTTPResponseFilter> json = QMHTTPJSONFilter::defaultFilter();
    for (const Entry& entry : table) {
        // The error filter must come first: a 502 with an HTML body then ends as a web error with
        // its status, and the JSON filter never gets to report it as malformed JSON.
        Pipeline pipeline { errors };
        if (entry.chain == EJ)
            pipeline.append(json);
        else if (entry.chain == EV)
            pipeline.append(std::make_shared<const QMWebEntryResponseFilterV2>());
        // Registration follows the table's order, and routeForRequest searches in that same order,
        // so moving a row can change which route takes a request.
        registerRoute(QMHTTPRoute(QString::fromLatin1(entry.path), entry.method), pipeline);
    }
}
