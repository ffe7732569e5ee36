// The customer-messaging client's track request: attributes and events for an externally identified
// user.
#include "Quillmark/Marketing/QMXBrazeNetwork.h"

#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"

#include <QHostAddress>
#include <QThreadPool>

namespace {

// The key travels in a header: only over TLS, or to this machine.
bool carriesKeySafely(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress address(url.host());
    return url.scheme() == QLatin1String("http") && !address.isNull() && address.isLoopback();
}

// Null messages and those that decline to give JSON are skipped, so the array can be shorter than
// the list. It starts as an explicit array so that an empty result is written as [] and not as
// null.
nlohmann::json dictionaries(const QMXBrazeMessages& messages)
{
    nlohmann::json array = nlohmann::json::array();
    for (const std::shared_ptr<const QMXBrazeMessage>& message : messages) {
        if (!message)
            continue;
        if (std::optional<nlohmann::json> dictionary = message->jsonDictionary())
            array.push_back(std::move(*dictionary));
    }
    return array;
}

} // namespace

QMXBrazeNetwork::Settings QMXBrazeNetwork::Settings::fromSecrets()
{
    // The order must follow the fields of Settings; the first two are both strings, so a swap
    // would still compile.
    return { Secrets::brazeMacAppID(), Secrets::brazeMacAPIKey(), Secrets::brazeMacBaseURL() };
}

QMXBrazeNetwork::QMXBrazeNetwork(std::function<Settings()> settings, std::shared_ptr<QMHTTPClient> client)
    : m_settings(std::move(settings))
    , m_client(client ? std::move(client) : std::make_shared<QMNetworkHTTPClient>())
{
}

// Builds the request without sending it. The settings are tested first because the key goes into a
// header below.
std::optional<QMNetworkRequest> QMXBrazeNetwork::trackRequest(const Settings& settings,
    const std::optional<QMXBrazeMessages>& attributes, const std::optional<QMXBrazeMessages>& events)
{
    if (!carriesKeySafely(settings.baseURL) || settings.apiKey.isEmpty())
        return std::nullopt;
    nlohmann::json body
        = { { "app_id", settings.appID.toStdString() }, { "app_version", QMProductVersion().toStdString() } };
    // An absent list leaves its key out, while a list that is present but empty is sent as [].
    if (attributes)
        body["attributes"] = dictionaries(*attributes);
    if (events)
        body["events"] = dictionaries(*events);

    QMNetworkRequest request;
    request.baseURL = settings.baseURL;
    request.path = QStringLiteral("/users/track");
    request.parameters = std::move(body);
    request.method = HTTPMethod::Post;
    request.extraHTTPHeaders = QMap<QByteArray, QByteArray> {
        { "Content-Type", "application/json" },
        { "Authorization", "Bearer " + settings.apiKey.toUtf8() },
    };
    return request;
}

// A reply {"message":"success"} gives true; {"message":"queued"}, a body that is not JSON or an
// empty one gives false.
bool QMXBrazeNetwork::completeTrackRequest(const std::optional<QByteArray>& data, bool failed)
{
    if (failed || !data || data->isEmpty())
        return false;
    const std::optional<QMXBrazeResponse> response = QMXBrazeResponse::decode(*data);
    return response && response->message == QLatin1String("success");
}

void QMXBrazeNetwork::track(const std::optional<QMXBrazeMessages>& attributes,
    const std::optional<QMXBrazeMessages>& events, std::function<void(bool)> completion) const
{
    // Settings are read and messages turned into JSON on the caller's thread, so the worker never
    // touches the records.
    const std::optional<QMNetworkRequest> request = trackRequest(m_settings(), attributes, events);
    // The worker shares ownership of the client, so this object may be destroyed while a request
    // is under way.
    std::shared_ptr<QMHTTPClient> client = m_client;
    // A pool thread is a QThread, so the transport's timers run there.
    QThreadPool::globalInstance()->start([request, client, completion = std::move(completion)] {
        bool accepted = false;
        // Without a request nothing is sent, but the completion below still runs, with false.
        if (request) {
            const QMResult<QMHTTPResponse> response = client->send(QMHTTPRequestForURLRequest(request->asURLRequest()));
            accepted
                = response ? completeTrackRequest(response->body, false) : completeTrackRequest(std::nullopt, true);
        }
        if (completion)
            completion(accepted);
    });
}
