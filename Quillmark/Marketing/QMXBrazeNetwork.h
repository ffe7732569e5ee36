#pragma once
// The application's client of the customer-messaging service: its one
// track request (POST <base>/users/track) adds or updates user attributes
// and records events for a user the service knows by the external
// identifier. The client holds no state: each call builds one request,
// sends it away from the caller's thread and reports once whether the
// service said "success".
//
// The service's application identifier, key and host are service keys
// (Secrets); without a host, or with a host that is not https (127.0.0.1
// aside, for tests), nothing is sent and the call reports false.

#include "Quillmark/Marketing/QMXBrazeRecords.h"

#include "core/model/HTTP/QMHTTPClient.h"
#include "core/sync/WebClient/QMNetworkRequest.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMXBrazeNetwork {
public:
    struct Settings {
        QString appID;
        QString apiKey;
        QUrl baseURL;
        // From the service keys.
        static Settings fromSecrets();
    };

    // `client`: the QtNetwork client when empty.
    explicit QMXBrazeNetwork(
        std::function<Settings()> settings = &Settings::fromSecrets, std::shared_ptr<QMHTTPClient> client = {});

    // Returns at once; `completion` runs exactly once, later, on a worker
    // thread (never the caller's): true when the service accepted.
    void track(const std::optional<QMXBrazeMessages>& attributes, const std::optional<QMXBrazeMessages>& events,
        std::function<void(bool)> completion) const;

    // The request of a track call, or nothing when the settings cannot
    // carry one.
    static std::optional<QMNetworkRequest> trackRequest(const Settings& settings,
        const std::optional<QMXBrazeMessages>& attributes, const std::optional<QMXBrazeMessages>& events);
    // True exactly for a reply whose "message" is "success", whatever the
    // status; false for a transport error or no data.
    static bool completeTrackRequest(const std::optional<QByteArray>& data, bool failed);

private:
    std::function<Settings()> m_settings;
    std::shared_ptr<QMHTTPClient> m_client;
};
