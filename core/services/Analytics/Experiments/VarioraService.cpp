// The assignments request: its address and query items by platform and locale, and fetching it off
// the main thread.
#include "core/services/Analytics/Experiments/VarioraService.h"

#include "core/services/Analytics/Pathlog/PathlogLogging.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QUrlQuery>

// Builds the assignments request and fetches it away from the caller, on the injected executor or
// a utility queue. The request is put together on the calling thread, so later changes to the
// names or token do not affect a fetch already under way. Each path ends in one call of the
// completion, with nothing for any failure; without a request that call happens before
// fetchAssignments returns.
VarioraService::VarioraService(const VarioraConfiguration& configuration)
    : VarioraService(configuration, Dependencies {})
{
}

VarioraService::VarioraService(const VarioraConfiguration& configuration, Dependencies dependencies)
    : platform(configuration.platform)
    , oAuthToken(configuration.oAuthToken)
    , userAgent(configuration.userAgent)
    , anonId(configuration.anonId)
    , m_dependencies(std::move(dependencies))
{
}

std::optional<QMHTTPRequest> VarioraService::assignmentsRequest() const
{
    // An injected address takes precedence over the configured one.
    const QString base = m_dependencies.baseURL.isEmpty() ? Secrets::analyticsServiceURL() : m_dependencies.baseURL;
    if (base.isEmpty())
        return std::nullopt;
    QUrl url(base + VarioraAssignmentsPath + platform, QUrl::StrictMode);
    // A relative address can be valid as a URL, so the missing scheme is tested separately.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    // With no experiments registered there is nothing to ask for, and no request is sent.
    if (experimentNames.isEmpty())
        return std::nullopt;
    const QLocale locale = m_dependencies.locale ? m_dependencies.locale() : QLocale::system();
    QString language;
    // Neither of these locales names a real language, so the code stays empty and the item loses
    // its value below.
    if (locale.language() != QLocale::AnyLanguage && locale.language() != QLocale::C)
        language = QLocale::languageToCode(locale.language());
    QUrlQuery query;
    // An item without a value when the locale names no language.
    query.addQueryItem(QStringLiteral("_locale"), language);
    query.addQueryItem(QStringLiteral("experiment_names"), experimentNames.join(QLatin1Char(',')));
    if (anonId)
        query.addQueryItem(QStringLiteral("anon_id"), *anonId);
    QString encoded = query.toString(QUrl::FullyEncoded);
    // An empty value is written as "_locale=", and the service is to get the bare key:
    // "_locale=&experiment_names=a" becomes "_locale&experiment_names=a". The pattern can rely on
    // the "&" because experiment_names always follows.
    if (language.isEmpty())
        encoded.replace(QStringLiteral("_locale=&"), QStringLiteral("_locale&"));
    // The text is already percent-encoded, and strict mode takes it as it stands instead of
    // correcting it; bad text makes the URL invalid, hence the second check.
    url.setQuery(encoded, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QMHTTPRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = std::chrono::seconds(60);
    request.headers = { { "Content-Type", "application/json" }, { "Accept", "application/json" } };
    if (oAuthToken)
        request.headers.append({ "Authorization", "Bearer " + oAuthToken->toUtf8() });
    if (userAgent)
        request.headers.append({ "User-Agent", userAgent->toUtf8() });
    return request;
}

void VarioraService::fetchAssignments(Completion completion)
{
    const std::optional<QMHTTPRequest> request = assignmentsRequest();
    if (!request) {
        completion(std::nullopt);
        return;
    }
    std::shared_ptr<QMHTTPClient> client
        = m_dependencies.httpClient ? m_dependencies.httpClient : std::make_shared<QMNetworkHTTPClient>();
    // Captures the client and a copy of the request but not this, so the service may be destroyed
    // while the work waits or runs.
    auto work = [client, request = *request, completion = std::move(completion)] {
        const QMResult<QMHTTPResponse> reply = client->send(request);
        // A failed send and an empty body end quietly; only a body that does not decode is logged.
        if (!reply || reply->body.isEmpty()) {
            completion(std::nullopt);
            return;
        }
        QMResult<Assignments> assignments = Assignments::decode(reply->body);
        if (!assignments) {
            PathlogLogError(
                QStringLiteral("Error parsing the experiment response: ") + assignments.error().localizedDescription());
            completion(std::nullopt);
            return;
        }
        completion(std::move(*assignments));
    };
    // An executor that runs the work inline makes the completion run before this method returns.
    if (m_dependencies.executor)
        m_dependencies.executor(std::move(work));
    else
        platform::DispatchQueue::global(platform::QualityOfService::Utility).async(std::move(work));
}
