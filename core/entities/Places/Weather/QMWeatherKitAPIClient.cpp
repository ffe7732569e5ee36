// The weather REST client: its shared instance, the server-issued bearer token, the service address
// and lookups.
#include "core/entities/Places/Weather/QMWeatherKitAPIClient.h"

#include "core/model/HTTP/QMHTTPClient.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Weather/QMWeatherKitAPIResponse.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Support/QMISO8601.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QLocale>

#include <cmath>

#include <nlohmann/json.hpp>

namespace {

QMError clientError(QMWeatherKitAPIClientErrorCode code, const QString& description)
{
    return QMError::withDescription(QMWeatherKitAPIClientErrorDomain, code, description);
}

} // namespace

QMWeatherKitAPIClient::QMWeatherKitAPIClient(std::shared_ptr<QMHTTPClient> http, std::shared_ptr<QMClock> clock)
    : m_http(std::move(http))
    , m_clock(clock ? std::move(clock) : QMClock::system())
{
}

std::shared_ptr<QMWeatherKitAPIClient> QMWeatherKitAPIClient::shared()
{
    static const std::shared_ptr<QMWeatherKitAPIClient> client
        = std::make_shared<QMWeatherKitAPIClient>(std::make_shared<QMNetworkHTTPClient>());
    return client;
}

void QMWeatherKitAPIClient::setTokenSource(std::shared_ptr<QMWeatherTokenSource> source)
{
    QList<TokenWaiter> orphaned;
    {
        std::lock_guard guard(m_mutex);
        m_tokenSource = std::move(source);
        m_token.reset();
        m_tokenExpiration = {};
        ++m_sourceGeneration;
        m_fetchingToken = false;
        orphaned.swap(m_tokenWaiters);
    }
    // Their fetch went to the source that was replaced.
    for (const TokenWaiter& waiter : orphaned)
        waiter(std::nullopt,
            clientError(QMWeatherKitAPIClientNoTokenSourceError, QStringLiteral("token source replaced")));
}

void QMWeatherKitAPIClient::setServiceBaseURL(const QUrl& url)
{
    std::lock_guard guard(m_mutex);
    m_baseURLOverride = url;
}

QUrl QMWeatherKitAPIClient::serviceBaseURL() const
{
    {
        std::lock_guard guard(m_mutex);
        if (!m_baseURLOverride.isEmpty())
            return m_baseURLOverride;
    }
    const QString stored = QMPrefs::shared().weatherServiceURLString();
    return QUrl(stored.isEmpty() ? QMWeatherServiceDefaultURLString : stored);
}

QString QMWeatherKitAPIClient::coordinateText(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QTimeZone QMWeatherKitAPIClient::timeZoneForCoordinate(double latitude, double longitude)
{
    const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate({ latitude, longitude });
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

std::optional<QMHTTPRequest> QMWeatherKitAPIClient::weatherRequest(const QUrl& baseURL, const QString& token,
    double latitude, double longitude, const QDateTime& date, const QTimeZone& zone)
{
    const QString scheme = baseURL.scheme();
    if (!baseURL.isValid() || baseURL.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        QMLogError("No URL could be made of the weather service address %@", baseURL.toString());
        return std::nullopt;
    }
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || !date.isValid())
        return std::nullopt;
    QUrl url = baseURL;
    // Numbers only: nothing from outside reaches the path.
    url.setPath(QStringLiteral("/api/v1/weather/en/%1/%2").arg(coordinateText(latitude), coordinateText(longitude)));
    // Every item encoded whole: a zone such as "Etc/GMT+5" keeps its "+".
    QMSetQueryItems(url,
        { { QStringLiteral("dataSets"), QStringLiteral("currentWeather,forecastDaily") },
            { QStringLiteral("timezone"), QString::fromUtf8(zone.id()) },
            { QStringLiteral("currentAsOf"), QMISO8601SecondsString(date) },
            { QStringLiteral("dailyStart"), QMISO8601SecondsString(date) },
            { QStringLiteral("dailyEnd"), QMISO8601SecondsString(date.addSecs(86400)) } });

    QMHTTPRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = { { "Content-Type", "application/json" }, { "Authorization", "Bearer " + token.toUtf8() } };
    return request;
}

void QMWeatherKitAPIClient::weather(
    double latitude, double longitude, const QDateTime& date, Success success, Failure failure)
{
    const QTimeZone zone = timeZoneForCoordinate(latitude, longitude);
    withToken([this, latitude, longitude, date, zone, success = std::move(success), failure = std::move(failure)](
                  std::optional<QString> token, std::optional<QMError> error) {
        if (!token) {
            failure(error.value_or(clientError(QMWeatherKitAPIClientTokenError, QStringLiteral("no token"))));
            return;
        }
        const std::optional<QMHTTPRequest> request
            = weatherRequest(serviceBaseURL(), *token, latitude, longitude, date, zone);
        if (!request) {
            failure(clientError(QMWeatherKitAPIClientBadRequestError, QStringLiteral("no weather request")));
            return;
        }
        platform::DispatchQueue::global().async(
            [this, request = *request, success, failure] { runRequest(request, success, failure); });
    });
}

void QMWeatherKitAPIClient::withToken(TokenWaiter waiter)
{
    std::shared_ptr<QMWeatherTokenSource> source;
    quint64 generation = 0;
    {
        std::unique_lock guard(m_mutex);
        if (m_token && m_tokenExpiration > m_clock->now()) {
            const QString token = *m_token;
            guard.unlock();
            waiter(token, std::nullopt);
            return;
        }
        if (!m_tokenSource) {
            guard.unlock();
            QMLogError("Error fetching WeatherKit API Token: %@", QStringLiteral("not signed in"));
            waiter(std::nullopt, clientError(QMWeatherKitAPIClientNoTokenSourceError, QStringLiteral("not signed in")));
            return;
        }
        m_tokenWaiters.append(std::move(waiter));
        if (m_fetchingToken)
            return;
        m_fetchingToken = true;
        source = m_tokenSource;
        generation = m_sourceGeneration;
    }
    source->fetchToken([this, generation](std::optional<QMWeatherAccessToken> token, std::optional<QMError> error) {
        tokenArrived(generation, token, error);
    });
}

void QMWeatherKitAPIClient::tokenArrived(
    quint64 generation, const std::optional<QMWeatherAccessToken>& token, const std::optional<QMError>& error)
{
    QList<TokenWaiter> waiters;
    std::optional<QString> usable;
    std::optional<QMError> failure;
    {
        std::lock_guard guard(m_mutex);
        if (generation != m_sourceGeneration)
            return;
        m_fetchingToken = false;
        waiters.swap(m_tokenWaiters);
        if (error || !token || !token->token || !token->expirationDate) {
            QMLogError("Error fetching WeatherKit API Token: %@", error ? error->localizedDescription() : QString());
            failure = error.value_or(clientError(QMWeatherKitAPIClientTokenError, QStringLiteral("incomplete token")));
        } else if (*token->expirationDate <= m_clock->now()) {
            QMLogError("WeatherKit API Token expired.");
            failure = clientError(QMWeatherKitAPIClientTokenExpiredError, QStringLiteral("token expired"));
        } else {
            m_token = token->token;
            m_tokenExpiration = *token->expirationDate;
            usable = m_token;
        }
    }
    for (const TokenWaiter& waiter : waiters)
        waiter(usable, failure);
}

void QMWeatherKitAPIClient::runRequest(const QMHTTPRequest& request, const Success& success, const Failure& failure)
{
    QUrl logged = request.url;
    logged.setQuery(QString());
    QMLogVerbose("Weather request %@", logged.toString());
    const QMResult<QMHTTPResponse> response = m_http->send(request);
    if (response && !response->body.isEmpty()) {
        const QMResult<nlohmann::json> document = qm_ParseJSON(response->body);
        if (document && document->is_object()) {
            // The status is not examined: an error reply has no current weather.
            const QMDetachedObject weather = QMWeatherKitAPIResponse::weatherFromResponse(*document);
            if (weather)
                success(weather);
            else
                failure(clientError(QMWeatherKitAPIClientBadReplyError, QStringLiteral("no current weather")));
            return;
        }
    }
    QMLogError("Error fetching from WeatherKit REST API: %@",
        response ? QStringLiteral("Unknown") : response.error().localizedDescription());
    failure(response ? clientError(QMWeatherKitAPIClientBadReplyError, QStringLiteral("unreadable weather reply"))
                     : response.error());
}
