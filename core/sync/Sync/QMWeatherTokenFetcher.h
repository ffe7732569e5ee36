#pragma once
// The weather client's tokens from the sync server: GET "/api/weather/token"
// through the web client of the signed-in session. Without the
// application's net services, or signed out, a fetch fails at once.

#include "qmcoresync_export.h"
#include "core/entities/Places/Weather/QMWeatherKitAPIClient.h"

#include <functional>
#include <memory>

class QMWebClient;

class QMCORESYNC_TESTING_EXPORT QMWeatherTokenFetcher : public QMWeatherTokenSource {
public:
    // Gives the web client to ask (null: none); by default the signed-in
    // session's client of the application's net services.
    using ClientProvider = std::function<std::shared_ptr<QMWebClient>()>;
    explicit QMWeatherTokenFetcher(ClientProvider provider = {});

    void fetchToken(Completion completion) override;

private:
    ClientProvider m_provider;
};
