#pragma once
// Weather from the weather service's REST interface, with a short-lived
// bearer token that the sync server issues (GET "/api/weather/token").
//
// A token is kept and reused by every lookup until it expires; lookups that
// arrive while it is being fetched wait for that one fetch. The time zone
// of the request is the coordinate's own, from the offline fallback tables
// (the process's zone over open sea). Each lookup calls exactly one of its
// callbacks, once, on a background thread.
//
// The service's base URL is the preference weatherServiceURLString, else
// QMWeatherServiceDefaultURLString. Requests are logged without their
// query; the token is never logged.

#include "qmcoreentities_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/entities/Places/Weather/QMWeatherCodes.h"
#include "core/entities/Places/Weather/QMWeatherServiceClient.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "platform/foundation/QMError.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The configured origin of the weather service; build setting.
inline const QString QMWeatherServiceDefaultURLString = QStringLiteral("https://weather.quillmark.app");

enum QMWeatherKitAPIClientErrorCode : int;
inline const QMErrorDomainOf<QMWeatherKitAPIClientErrorCode> QMWeatherKitAPIClientErrorDomain
    = QStringLiteral("QMWeatherKitAPIClient");
enum QMWeatherKitAPIClientErrorCode : int {
    // No token source installed (no signed-in net services).
    QMWeatherKitAPIClientNoTokenSourceError = 1,
    QMWeatherKitAPIClientTokenError = 2,
    QMWeatherKitAPIClientTokenExpiredError = 3,
    QMWeatherKitAPIClientBadRequestError = 4,
    QMWeatherKitAPIClientBadReplyError = 5,
};

struct QMWeatherAccessToken {
    std::optional<QString> token;
    std::optional<QDateTime> expirationDate;
};

// Where tokens come from: the sync server's token route, installed by the
// net services (QMWeatherTokenFetcher.h).
class QMCOREENTITIES_EXPORT QMWeatherTokenSource {
public:
    virtual ~QMWeatherTokenSource() = default;
    // Answers exactly once, on any thread.
    using Completion = std::function<void(std::optional<QMWeatherAccessToken> token, std::optional<QMError> error)>;
    virtual void fetchToken(Completion completion) = 0;
};

class QMCOREENTITIES_EXPORT QMWeatherKitAPIClient : public QMWeatherServiceClient {
public:
    // `clock` (null: the system's) decides whether a token has expired.
    QMWeatherKitAPIClient(std::shared_ptr<QMHTTPClient> http, std::shared_ptr<QMClock> clock = nullptr);

    static std::shared_ptr<QMWeatherKitAPIClient> shared();

    QMWeatherService type() const { return QMWeatherServiceWeatherKitAPI; }

    // Null removes it; lookups then fail at once. Drops a kept token.
    void setTokenSource(std::shared_ptr<QMWeatherTokenSource> source);
    // Overrides the preference (an empty URL removes the override).
    void setServiceBaseURL(const QUrl& url);
    QUrl serviceBaseURL() const;

    void weather(double latitude, double longitude, const QDateTime& date, Success success, Failure failure) override;

    // The request for one lookup; none when the base URL is no HTTP(S)
    // origin or a coordinate is not finite.
    static std::optional<QMHTTPRequest> weatherRequest(const QUrl& baseURL, const QString& token, double latitude,
        double longitude, const QDateTime& date, const QTimeZone& zone);
    // The shortest text that reads back as `value`, with at least one digit
    // after the point ("45.0", "-122.0312").
    static QString coordinateText(double value);
    // The zone the request names: the coordinate's, else the process's.
    static QTimeZone timeZoneForCoordinate(double latitude, double longitude);

private:
    using TokenWaiter = std::function<void(std::optional<QString> token, std::optional<QMError> error)>;
    void withToken(TokenWaiter waiter);
    void tokenArrived(
        quint64 generation, const std::optional<QMWeatherAccessToken>& token, const std::optional<QMError>& error);
    void runRequest(const QMHTTPRequest& request, const Success& success, const Failure& failure);

    const std::shared_ptr<QMHTTPClient> m_http;
    const std::shared_ptr<QMClock> m_clock;
    mutable std::mutex m_mutex;
    std::shared_ptr<QMWeatherTokenSource> m_tokenSource;
    std::optional<QString> m_token;
    QDateTime m_tokenExpiration;
    bool m_fetchingToken = false;
    // Tells a token answer of a replaced source from the current one.
    quint64 m_sourceGeneration = 0;
    QList<TokenWaiter> m_tokenWaiters;
    QUrl m_baseURLOverride;
};
