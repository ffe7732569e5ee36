// Fetching weather tokens from "/api/weather/token" through the signed-in session, failing at once
// when signed out.
#include "core/sync/Sync/QMWeatherTokenFetcher.h"

#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/WebClient/QMWebClient.h"

namespace {

std::shared_ptr<QMWebClient> signedInClient()
{
    const std::shared_ptr<QMNetServices> services = QMNetServices::s();
    if (!services || !services->signedIn())
        return nullptr;
    return services->createClient();
}

} // namespace

QMWeatherTokenFetcher::QMWeatherTokenFetcher(ClientProvider provider)
    : m_provider(provider ? std::move(provider) : ClientProvider(signedInClient))
{
}

void QMWeatherTokenFetcher::fetchToken(Completion completion)
{
    const std::shared_ptr<QMWebClient> client = m_provider();
    if (!client) {
        completion(std::nullopt,
            QMError::withDescription(QMWeatherKitAPIClientErrorDomain, QMWeatherKitAPIClientNoTokenSourceError,
                QStringLiteral("not signed in")));
        return;
    }
    // The client is kept until it answers.
    client->fetchWeatherKitAPIToken([client, completion](
                                        std::optional<QMWebWeatherKitAPIToken> token, std::optional<QMError> error) {
        if (!token) {
            completion(std::nullopt, error);
            return;
        }
        completion(QMWeatherAccessToken { token->token.wrappedValue(), token->expirationDate.wrappedValue() }, error);
    });
}
