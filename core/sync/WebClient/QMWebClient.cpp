// The REST client of one web session: one client per session, its token and certificate
// authorities, and its calls.
#include "core/sync/WebClient/QMWebClient.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/Threadsafe.h"
#include "core/sync/WebClient/QMNetwork.h"

#include <QHash>

#include <future>

namespace {

// Sends through a QMHTTPClient, one request at a time on a serial queue.
class HTTPClientTransport : public QMWebTransport, public std::enable_shared_from_this<HTTPClientTransport> {
public:
    // The HTTP client is held by reference and not owned, so it has to outlive every queued task
    // as well as this transport.
    explicit HTTPClientTransport(QMHTTPClient& http)
        : m_http(http)
        , m_queue(platform::DispatchQueue::serial(
              QStringLiteral("com.quillmark.webclient.http"), platform::QualityOfService::Utility))
    {
    }

    void dataTask(const QMURLRequest& request, Completion completion) override
    {
        // The task keeps the transport alive, even past its client.
        m_queue.async([self = shared_from_this(), request, completion = std::move(completion)] {
            // The completion runs in the same queue block as the request, so the next queued
            // request starts only after it returns.
            QMDataTaskResult result = self->data(request);
            if (completion)
                completion(std::move(result));
        });
    }

    // Sends on the calling thread without entering the queue; only dataTask goes through it. The
    // reply is translated into the same result form the client's checks take.
    QMDataTaskResult data(const QMURLRequest& request) override
    {
        QMHTTPRequest httpRequest;
        httpRequest.method = request.httpMethod;
        httpRequest.url = request.url;
        httpRequest.headers = request.headerFields;
        httpRequest.body = request.httpBody.value_or(QByteArray());
        // Seconds become whole milliseconds, with the fraction cut off: 60.0 gives 60000 and
        // 0.0015 gives 1.
        httpRequest.timeout = std::chrono::milliseconds(static_cast<qint64>(request.timeoutInterval * 1000));
        QMResult<QMHTTPResponse> sent = m_http.send(httpRequest);
        QMDataTaskResult result;
        // With no reply at all only the error is set and the response stays absent. A reply with
        // an error status such as 404 does not end here: it is passed on as a response for the
        // checks to judge.
        if (!sent) {
            result.error = sent.error();
            return result;
        }
        QMURLResponse response;
        // The URL is that of the request, and isHTTP keeps its default of true.
        response.url = request.url;
        response.statusCode = sent->statusCode;
        response.headerFields = sent->headers;
        result.response = response;
        result.data = sent->body;
        return result;
    }

    // Handed out so that completeOnDelegateQueue can report unsent failures on the queue where
    // dataTask completions run.
    platform::DispatchQueue delegateQueue() const override { return m_queue; }

private:
    QMHTTPClient& m_http;
    platform::DispatchQueue m_queue;
};

// The account record's own reader, in the form the checks take.
struct WebUserDecoder {
    // Forwards to the type's own fromJSON, so the checks can call it like any other decoder
    // object.
    template <typename T> QMResult<T> decode(const QByteArray& data) const { return T::fromJSON(data); }
};

Threadsafe<QHash<QMWebSession, std::shared_ptr<QMWebClient>>>& webClientRegistry()
{
    // Registered clients live as long as the process: never destroyed, so no
    // network is torn down after the application object is gone.
    static auto* clients = new Threadsafe<QHash<QMWebSession, std::shared_ptr<QMWebClient>>>({});
    return *clients;
}

} // namespace

std::shared_ptr<QMWebClient> QMWebClient::clientForWebSession(const QMWebSession& session)
{
    // One lock across lookup and creation: a session never gets two clients.
    return webClientRegistry().access([&](QHash<QMWebSession, std::shared_ptr<QMWebClient>>& clients) {
        // operator[] inserts a null pointer for a new session, and the reference lets the new
        // client fill that slot. The reference is valid only until the hash changes, so a copy is
        // returned.
        std::shared_ptr<QMWebClient>& client = clients[session];
        if (!client)
            client = std::make_shared<QMWebClient>(session);
        return client;
    });
}

// Only the registry's share is dropped: code that still holds the client can go on using it. The
// caller's own pointer also keeps the destructor from running under the registry's lock.
void QMWebClient::forgetClient(const std::shared_ptr<QMWebClient>& client)
{
    webClientRegistry().access([&](QHash<QMWebSession, std::shared_ptr<QMWebClient>>& clients) {
        clients.removeIf([&](const auto& entry) { return entry.value() == client; });
    });
}

QMWebClient::QMWebClient(const QMWebSession& session)
    : m_baseURL(session.baseURL)
    , m_authToken(session.authToken)
{
}

// A set m_http makes makeNetwork choose HTTPClientTransport. The client starts without a token, so
// its requests carry none until setAuthToken is called.
QMWebClient::QMWebClient(QMHTTPClient& http, QUrl baseURL)
    : m_baseURL(std::move(baseURL))
    , m_http(&http)
{
}

QMWebClient::~QMWebClient()
{
    std::shared_ptr<QMWebTransport> network;
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so an invalidation that gets the lock afterwards returns without
        // making a new network for a dying client.
        m_closing = true;
        network = m_network;
    }
    // Outside the client's lock: clearing the delegate waits for a delegate
    // call under way, and that call may itself be waiting for this lock.
    if (auto* own = dynamic_cast<QMNetwork*>(network.get()))
        own->setDelegate(nullptr);
}

std::optional<QMWebAuthToken> QMWebClient::authToken() const
{
    std::lock_guard lock(m_mutex);
    return m_authToken;
}

void QMWebClient::setAuthToken(std::optional<QMWebAuthToken> token)
{
    std::lock_guard lock(m_mutex);
    m_authToken = std::move(token);
}

void QMWebClient::addCertificateAuthorities(const QList<QSslCertificate>& authorities)
{
    std::lock_guard lock(m_mutex);
    m_additionalAuthorities += authorities;
}

QList<QSslCertificate> QMWebClient::certificateAuthorities() const
{
    std::lock_guard lock(m_mutex);
    return m_additionalAuthorities;
}

// The caller must hold m_mutex, as network() and networkDidBecomeInvalid do: the authorities are
// read here without locking, and locking again would deadlock on a non-recursive mutex.
std::shared_ptr<QMWebTransport> QMWebClient::makeNetwork()
{
    if (m_http)
        return std::make_shared<HTTPClientTransport>(*m_http);
    auto network = std::make_shared<QMNetwork>(m_additionalAuthorities);
    network->setDelegate(this);
    return network;
}

std::shared_ptr<QMWebTransport> QMWebClient::network()
{
    std::lock_guard lock(m_mutex);
    // Check and creation share one lock, so concurrent first callers get the same transport. The
    // returned pointer keeps it alive for its caller even if it is replaced meanwhile.
    if (!m_network)
        m_network = makeNetwork();
    return m_network;
}

void QMWebClient::networkDidBecomeInvalid(const std::optional<QMError>& error)
{
    if (error)
        QMLogInfo("URL Session invalidated due to error: %@", error->description());
    std::shared_ptr<QMWebTransport> old;
    {
        std::lock_guard lock(m_mutex);
        if (m_closing)
            return;
        // The replacement is in place before the lock is released, so network() never finds a gap.
        old = std::exchange(m_network, makeNetwork());
    }
    // `old` is released here, outside the lock.
}

void QMWebClient::networkDidFinishTask(const QMRequestMetrics& metrics)
{
    QMLogVerbose("Request finished in %0.1fs - %@ %@: %ld", metrics.duration, metrics.method, metrics.path,
        static_cast<long>(metrics.statusCode));
}

QMURLRequest QMWebClient::buildRequest(HTTPMethod method, const QString& path,
    const std::optional<nlohmann::json>& parameters, const std::optional<QMap<QByteArray, QByteArray>>& extraHeaders,
    const std::optional<QByteArray>& explicitBody, std::optional<double> timeoutInterval) const
{
    // Map keys differ by case, so "authorization" and "AUTHORIZATION" can both be present; the
    // loop below visits every key and drops each spelling. erase() already returns the next
    // position, hence the separate increment.
    QMap<QByteArray, QByteArray> headers = extraHeaders.value_or(QMap<QByteArray, QByteArray>());
    // Only the session's own token is ever sent, bare; one an endpoint
    // passed is dropped.
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare("Authorization", Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    // authToken() takes the lock itself and returns a copy, so m_mutex must not be held here.
    // Without a token the request has no Authorization header.
    if (const std::optional<QMWebAuthToken> token = authToken())
        headers.insert("Authorization", token->token.toUtf8());
    QMNetworkRequest request;
    request.baseURL = m_baseURL;
    request.path = path;
    request.parameters = parameters;
    request.method = method;
    request.extraHTTPHeaders = headers;
    request.explicitEncodedBody = explicitBody;
    request.timeoutInterval = timeoutInterval;
    return request.asURLRequest();
}

QMResult<QByteArray> QMWebClient::executeForData(const QMURLRequest& request)
{
    // Blocks while the transport sends, then turns the reply into its bytes or an error.
    return QMResponseChecks::passthru(request, network()->data(request));
}

QMResult<std::any> QMWebClient::executeForRouteResponse(const QMURLRequest& request)
{
    return QMResponseChecks::routeTable(request, network()->data(request), m_baseURL);
}

void QMWebClient::executeDataTask(const QMURLRequest& request, std::function<void(QMResult<QByteArray>)> completion)
{
    // The callback captures a copy of the request, which the check needs beside the reply, and not
    // the client, so it does not depend on the client still existing.
    network()->dataTask(request, [request, completion = std::move(completion)](QMDataTaskResult result) {
        QMResult<QByteArray> body = QMResponseChecks::passthru(request, result);
        if (completion)
            completion(std::move(body));
    });
}

void QMWebClient::completeWithResult(
    const QMStatus& result, const std::function<void(std::optional<QMError>)>& completion)
{
    if (!completion)
        return;
    // Success is reported as no error, so the callback needs to test only one optional.
    if (result)
        completion(std::nullopt);
    else
        completion(result.error());
}

void QMWebClient::fetchCurrentUser(UserSuccess success, Failure failure)
{
    const QMURLRequest request = buildRequest(HTTPMethod::Get, QStringLiteral("/api/users"));
    // Runs success or failure, never both, once the reply is checked and decoded; an outcome whose
    // callback is empty is dropped silently.
    executeDecoding<QMWebUser>(request, WebUserDecoder {},
        [success = std::move(success), failure = std::move(failure)](QMResult<QMWebUser> user) {
            if (user) {
                if (success)
                    success(*user);
            } else if (failure) {
                failure(user.error());
            }
        });
}
