// A fake HTTPS authorization, token and files server on 127.0.0.1 with a fake browser, for tests.
#include "core/sync/GoogleDrive/tests/QMFakeGoogleServer.h"

#include "core/sync/WebClient/QMNetwork.h"

#include "platform/defaults/UserDefaults.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace testsupport {
namespace {

// Plays both Google and the user's browser, so that a sign-in and the Drive calls can run without
// a network beyond this machine. installSettings points the Google settings here; browser() then
// opens the page on a thread of its own, authorize grants a code, and openInBrowser carries it to
// the loopback listener. exchange trades the code for a token, which drive demands on each
// request. Requests and test code run on different threads, so grants, tokens, files and injected
// failures are guarded by one mutex.
const char* const settingKeys[] = { "QMGoogleAuthorizationURL", "QMGoogleTokenURL", "QMGoogleDriveURL" };

// A missing item reads as empty text, so the comparisons below reject it without a separate check.
QString item(const QUrlQuery& query, const char* name)
{
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

QMFakeReply oauthError(const char* error)
{
    return QMFakeReply::json(400, QByteArray(R"({"error":")") + error + "\"}");
}

// Written out again instead of asking QMGoogleSettings, so a changed default there makes the
// sign-in fail here. installSettings leaves the client ID alone for the same check to work.
QString defaultClientID()
{
    return QStringLiteral("917530628154-k2x9hq4zw7ne1rv6ty3pl0as8md5cbgu.apps.googleusercontent.com");
}

} // namespace

QMFakeGoogleServer::QMFakeGoogleServer()
{
    m_server.setHandler([this](const QMFakeRequest& request) { return handle(request); });
}

QMFakeGoogleServer::~QMFakeGoogleServer()
{
    // The browser threads use this object, so they are joined before anything is torn down. The
    // mutex is not held here, because openInBrowser needs it to finish.
    for (std::thread& browser : m_browsers)
        browser.join();
    // The defaults are shared by the process; left in place, they would send later tests to a
    // server that is gone.
    for (const char* key : settingKeys)
        platform::UserDefaults::standard().removeObjectForKey(QString::fromLatin1(key));
}

void QMFakeGoogleServer::installSettings() const
{
    // The Drive setting takes the bare base, since it is an API root, while the other two are
    // complete endpoints.
    const QString base = m_server.baseURL().toString();
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(base + QStringLiteral("/o/oauth2/v2/auth"), QStringLiteral("QMGoogleAuthorizationURL"));
    defaults.setObjectForKey(base + QStringLiteral("/token"), QStringLiteral("QMGoogleTokenURL"));
    defaults.setObjectForKey(base, QStringLiteral("QMGoogleDriveURL"));
}

void QMFakeGoogleServer::addFile(const File& file)
{
    std::lock_guard lock(m_mutex);
    m_files.append(file);
}

QList<QMFakeGoogleServer::File> QMFakeGoogleServer::files() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

void QMFakeGoogleServer::setNextPageToken(const std::optional<QString>& token)
{
    // The token goes out with each listing for as long as it is set, always beside the full list
    // of files.
    std::lock_guard lock(m_mutex);
    m_nextPageToken = token;
}

void QMFakeGoogleServer::failNext(const QByteArray& prefix, Failure failure)
{
    // A failure is used up by the first request whose path starts with the prefix; later ones are
    // served normally.
    std::lock_guard lock(m_mutex);
    m_failures.insert(prefix, failure);
}

void QMFakeGoogleServer::setRedirectTamper(std::function<QUrl(QUrl)> tamper)
{
    // The function later runs on a browser thread while the mutex is held.
    std::lock_guard lock(m_mutex);
    m_tamper = std::move(tamper);
}

QList<QMFakeRequest> QMFakeGoogleServer::requestsTo(const QByteArray& prefix) const
{
    QList<QMFakeRequest> matching;
    // The match is by prefix: "/drive/v3/files" also finds downloads such as
    // "/drive/v3/files/abc", but not uploads, whose path starts with "/upload/".
    for (const QMFakeRequest& request : m_server.requests()) {
        if (request.path.startsWith(prefix))
            matching.append(request);
    }
    return matching;
}

int QMFakeGoogleServer::tokensIssued() const
{
    std::lock_guard lock(m_mutex);
    return int(m_accessTokens.size());
}

QString QMFakeGoogleServer::lastAccessToken() const
{
    std::lock_guard lock(m_mutex);
    return m_accessTokens.isEmpty() ? QString() : m_accessTokens.last();
}

QMFakeReply QMFakeGoogleServer::handle(const QMFakeRequest& request)
{
    {
        // Failures are looked up before routing, so a failed request neither spends a code nor
        // stores a file. The block releases the mutex before the handlers below lock it
        // themselves.
        std::lock_guard lock(m_mutex);
        for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
            if (!request.path.startsWith(it.key()))
                continue;
            const Failure failure = it.value();
            // The iterator is invalid after this, which is why the value was copied first and both
            // paths return.
            m_failures.erase(it);
            if (failure.drop)
                return QMFakeReply::dropped();
            return QMFakeReply::json(failure.status, R"({"error":{"code":500,"message":"injected"}})");
        }
    }
    if (request.method == "GET" && request.path == "/o/oauth2/v2/auth")
        return authorize(request);
    if (request.method == "POST" && request.path == "/token")
        return exchange(request);
    if (request.path.startsWith("/drive/") || request.path.startsWith("/upload/"))
        return drive(request);
    return QMFakeReply::empty(404);
}

QMFakeReply QMFakeGoogleServer::authorize(const QMFakeRequest& request)
{
    const QUrlQuery query(QString::fromLatin1(request.query));
    const QUrl redirect(item(query, "redirect_uri"));
    if (item(query, "client_id") != defaultClientID() || item(query, "response_type") != QLatin1String("code"))
        return oauthError("invalid_client");
    // QUrl reports -1 for a URL without a port, so a redirect must name its port explicitly.
    if (redirect.scheme() != QLatin1String("http") || redirect.host() != QLatin1String("127.0.0.1")
        || redirect.port() <= 0)
        return oauthError("redirect_uri_mismatch");
    if (item(query, "scope") != QLatin1String("https://www.googleapis.com/auth/drive.appdata"))
        return oauthError("invalid_scope");
    const QString challenge = item(query, "code_challenge");
    const QString state = item(query, "state");
    // 43 characters is the length of an unpadded base64url SHA-256: 32 bytes are 256 bits, at 6
    // bits a character.
    if (item(query, "code_challenge_method") != QLatin1String("S256") || challenge.size() != 43 || state.size() < 32)
        return oauthError("invalid_request");
    QString code;
    {
        std::lock_guard lock(m_mutex);
        // The counter also numbers tokens and uploads, so code 1 may be followed by token 2. The
        // "/" in the code makes the client decode "%2F" in the redirect and encode it again for
        // the exchange.
        code = QStringLiteral("4/code-%1").arg(++m_counter);
        m_grants.insert(code, Grant { redirect.toString(), challenge, false });
    }
    QUrl back = redirect;
    QUrlQuery backQuery;
    backQuery.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
    backQuery.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    backQuery.addQueryItem(QStringLiteral("scope"), QStringLiteral("drive.appdata"));
    back.setQuery(backQuery);
    // The redirect is the body of a 200 reply, not a Location header, so that openInBrowser can
    // read it and let a test alter it before following.
    return QMFakeReply::html(200, back.toEncoded());
}

QMFakeReply QMFakeGoogleServer::exchange(const QMFakeRequest& request)
{
    // The parameters belong in the form body; a request that puts some in the URL is refused.
    if (!request.header("Content-Type").startsWith("application/x-www-form-urlencoded") || request.hasQuery)
        return oauthError("invalid_request");
    const QUrlQuery form(QString::fromLatin1(request.body));
    std::lock_guard lock(m_mutex);
    const auto grant = m_grants.find(item(form, "code"));
    if (item(form, "grant_type") != QLatin1String("authorization_code") || item(form, "client_id") != defaultClientID()
        || grant == m_grants.end() || grant->used)
        return oauthError("invalid_grant");
    // Spent before the verifier is checked, so a failed attempt uses up the code too.
    grant->used = true;
    // Computed here from the verifier rather than through QMGoogleAuthorization, so an error in
    // the client's challenge shows up as invalid_grant.
    const QByteArray verifierHash
        = QCryptographicHash::hash(item(form, "code_verifier").toLatin1(), QCryptographicHash::Sha256)
              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (QString::fromLatin1(verifierHash) != grant->challenge || item(form, "redirect_uri") != grant->redirectURI)
        return oauthError("invalid_grant");
    const QString token = QStringLiteral("ya29.token-%1").arg(++m_counter);
    m_accessTokens.append(token);
    // The refresh token is there because accessTokenFromReply rejects a reply without one.
    const nlohmann::json reply = { { "access_token", token.toStdString() }, { "refresh_token", "1//refresh" },
        { "expires_in", 3599 }, { "token_type", "Bearer" } };
    return QMFakeReply::json(200, QByteArray::fromStdString(reply.dump()));
}

QMFakeReply QMFakeGoogleServer::drive(const QMFakeRequest& request)
{
    std::lock_guard lock(m_mutex);
    const QByteArray authorization = request.header("Authorization");
    // "Bearer " is 7 characters long; what follows must be a token that exchange has issued.
    // Tokens do not expire here.
    if (!authorization.startsWith("Bearer ") || !m_accessTokens.contains(QString::fromLatin1(authorization.mid(7))))
        return QMFakeReply::json(401, R"({"error":{"code":401,"message":"Invalid Credentials"}})");
    const QUrlQuery query(QString::fromLatin1(request.query));
    if (request.method == "GET" && request.path == "/drive/v3/files") {
        // A listing outside the application-data space, or with another page size, is an error,
        // which pins down the query the client must send.
        if (item(query, "spaces") != QLatin1String("appDataFolder") || item(query, "pageSize") != QLatin1String("1000"))
            return QMFakeReply::json(400, R"({"error":{"code":400}})");
        nlohmann::json files = nlohmann::json::array();
        for (const File& file : m_files) {
            nlohmann::json entry = { { "id", file.id.toStdString() }, { "mimeType", "application/octet-stream" },
                { "kind", "drive#file" } };
            // A file without a name is listed without the field, so the client's handling of a
            // missing name can be tested.
            if (file.name)
                entry["name"] = file.name->toStdString();
            files.push_back(entry);
        }
        nlohmann::json reply = { { "files", files }, { "incompleteSearch", false } };
        if (m_nextPageToken)
            reply["nextPageToken"] = m_nextPageToken->toStdString();
        return QMFakeReply::json(200, QByteArray::fromStdString(reply.dump()));
    }
    if (request.method == "GET" && request.path.startsWith("/drive/v3/files/")
        && item(query, "alt") == QLatin1String("media")) {
        // "/drive/v3/files/" is 16 characters long, and the rest is the percent-encoded file ID.
        const QString id = QString::fromUtf8(QByteArray::fromPercentEncoding(request.path.mid(16)));
        for (const File& file : m_files) {
            if (file.id == id)
                return QMFakeReply::bytes(200, file.content, "application/octet-stream");
        }
        return QMFakeReply::json(404, R"({"error":{"code":404}})");
    }
    if (request.method == "POST" && request.path == "/upload/drive/v3/files") {
        // The key part is the last of the body; the test reads the body whole.
        m_files.append(File { QStringLiteral("uploaded-%1").arg(++m_counter), std::nullopt, request.body });
        return QMFakeReply::json(200, R"({"id":"uploaded","name":"x"})");
    }
    return QMFakeReply::json(404, R"({"error":{"code":404}})");
}

std::function<void(const QUrl&)> QMFakeGoogleServer::browser()
{
    // Returns at once, as a presenter must, and leaves the visit to a thread that the destructor
    // joins. The function holds a plain pointer to the server and must not be called after it is
    // gone.
    return [this](const QUrl& url) {
        std::lock_guard lock(m_mutex);
        m_browsers.emplace_back([this, url] { openInBrowser(url); });
    };
}

void QMFakeGoogleServer::openInBrowser(const QUrl& url)
{
    // The fake server's own certificate is handed over because no public authority vouches for it.
    QMNetwork network(QList { QMFakeHTTPSServer::certificate() });
    QMURLRequest page;
    page.url = url;
    const QMDataTaskResult result = network.data(page);
    if (!result.response || result.response->statusCode != 200 || !result.data)
        return; // the page shows Google's error; the user never comes back
    QUrl redirect = QUrl::fromEncoded(*result.data, QUrl::StrictMode);
    {
        std::lock_guard lock(m_mutex);
        if (m_tamper)
            redirect = m_tamper(redirect);
    }
    QTcpSocket socket;
    socket.connectToHost(redirect.host(), quint16(redirect.port()));
    if (!socket.waitForConnected(5000))
        return;
    // Without scheme and authority the URL is just path and query, "/quillmark2?state=...", which
    // is what a request line carries.
    socket.write("GET " + redirect.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)
        + " HTTP/1.1\r\nHost: " + redirect.host().toLatin1() + "\r\n\r\n");
    socket.waitForBytesWritten(5000);
    // Reading on keeps the connection open while the listener writes its page. The loop ends when
    // the listener disconnects or stays silent for 5 seconds.
    while (socket.waitForReadyRead(5000))
        socket.readAll();
}

} // namespace testsupport
