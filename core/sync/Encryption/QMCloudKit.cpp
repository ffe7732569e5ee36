// Cloud database service facts: container identifiers, the environment and its API token, web sign-
// in and availability checks.
#include "core/sync/Encryption/QMCloudKit.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QUrlQuery>

#include <mutex>

#include <nlohmann/json.hpp>

namespace {

// The code gathers what web sign-in and user lookup need from the cloud service.
// fetchEnvironment() moves the blocking lookup of environmentNow() to a global queue, and
// fetchAPIToken() builds on it. fetchWebAuthURL() then chains environment, token and request, and
// redirectURLFromReply() reads the answer. The URL that comes back from sign-in is read by
// authTokenFromWebAuthResponse() on behalf of the second fetchLoginCredentials(). The state kept
// between calls is the installed transport, guarded by a mutex, and the user record name cached in
// QMPrefs.
const QString webAuthScheme = QStringLiteral("cloudkit-icloud.com.quillmarkapp.quillmark");

// An empty setting counts as unset, so a default cannot be overridden with a blank value. The
// setting is looked up on each call and nothing is kept here.
QString cloudKitSetting(const QString& key, const QString& fallback)
{
    const QString configured = platform::UserDefaults::standard().stringForKey(key);
    return configured.isEmpty() ? fallback : configured;
}

// Guards installedTransport: setTransport() may replace it while a completion on a global queue is
// asking for it.
std::mutex transportMutex;
std::shared_ptr<QMWebTransport> installedTransport;

// One network for the process: a network must outlive its own completions.
std::shared_ptr<QMWebTransport> transport()
{
    std::lock_guard lock(transportMutex);
    if (!installedTransport)
        installedTransport = std::make_shared<QMNetwork>();
    // The copy is made while the lock is held, so the caller can go on using its transport even if
    // setTransport() swaps in another one.
    return installedTransport;
}

} // namespace

QString QMCloudKit::loginContainerIdentifier()
{
    // Besides naming the container that loginContainer() opens, this text is a path segment of the
    // URL in fetchWebAuthURL(), so a change here moves both.
    return QStringLiteral("iCloud.com.quillmarkapp.quillmark");
}

QString QMCloudKit::clientContainerIdentifier()
{
    return QStringLiteral("iCloud.com.quillmarkapp.quillmark-client-only");
}

platform::CloudContainer QMCloudKit::loginContainer()
{
    return platform::CloudContainer::withIdentifier(loginContainerIdentifier());
}

platform::CloudContainer QMCloudKit::clientContainer()
{
    return platform::CloudContainer::withIdentifier(clientContainerIdentifier());
}

QString QMCloudKit::environmentName(CloudKitEnvironment environment)
{
    // These names go into the web services path and must stay equal to the lower-case texts that
    // environmentNow() compares with.
    return environment == CloudKitEnvironment::Development ? QStringLiteral("development")
                                                           : QStringLiteral("production");
}

void QMCloudKit::checkCloudKitAvailability(std::function<void(bool)> completion)
{
    // Availability is judged by asking for the user record name and looking only at success. The
    // completion runs on the global queue, not on the caller's thread.
    platform::DispatchQueue::global().async(
        [completion = std::move(completion)] { completion(loginContainer().currentUserRecordName().ok()); });
}

bool QMCloudKit::supportsNativeWebAuthFlow()
{
    return false;
}

QString QMCloudKit::apiToken(CloudKitEnvironment environment)
{
    // No token is built in: a deployment sets its own.
    if (environment == CloudKitEnvironment::Development)
        return cloudKitSetting(QStringLiteral("QMCloudKitDevelopmentAPIToken"), QString());
    // An empty result means no token is set; fetchWebAuthURL() stops on it before any request is
    // made.
    return cloudKitSetting(QStringLiteral("QMCloudKitProductionAPIToken"), QString());
}

CloudKitEnvironment QMCloudKit::environmentNow()
{
    // The fetch is done on the calling thread and its result used at once, so callers that must
    // not wait go through fetchEnvironment().
    const QMResult<platform::CloudRecord> record
        = loginContainer().publicDatabase().fetch(QStringLiteral("CloudKitEnvironment"));
    // A failed fetch, a missing field and a field of another type all end as a variant that is not
    // a string, so the one test below covers all three.
    const QVariant field = record ? record->fields.value(QStringLiteral("environment")) : QVariant();
    if (field.typeId() != QMetaType::QString) {
        QMLogWarn("Error fetching CloudKitEnvironment; assuming production");
        return CloudKitEnvironment::Production;
    }
    const QString text = field.toString();
    // The comparison is case-sensitive: "Development" matches neither name, is logged as
    // unexpected and yields Production.
    if (text == QLatin1String("development"))
        return CloudKitEnvironment::Development;
    if (text != QLatin1String("production"))
        QMLogWarn("Unexpected CloudKitEnvironment (%@); assuming production", text);
    return CloudKitEnvironment::Production;
}

void QMCloudKit::fetchEnvironment(std::function<void(CloudKitEnvironment)> completion)
{
    platform::DispatchQueue::global().async([completion = std::move(completion)] { completion(environmentNow()); });
}

void QMCloudKit::fetchAPIToken(std::function<void(QString, QString)> completion)
{
    // Token and name come from the same reading of the environment, so they cannot belong to
    // different ones.
    fetchEnvironment([completion = std::move(completion)](CloudKitEnvironment environment) {
        completion(apiToken(environment), environmentName(environment));
    });
}

void QMCloudKit::fetchWebAuthToken(std::function<void(std::optional<QString>)> completion)
{
    // The answer is already known but is still delivered through the queue, so the completion runs
    // asynchronously as it does for the other fetches.
    platform::DispatchQueue::global().async([completion = std::move(completion)] { completion(std::nullopt); });
}

void QMCloudKit::fetchLoginCredentials(CredentialsHandler handler)
{
    // Both fetches run at once; the handler runs once, after both.
    struct Boxes {
        std::mutex mutex;
        // Must equal the number of leave() calls below. With a higher count the handler would
        // never run; with a lower one it would run before both results are in.
        int pending = 2;
        std::optional<QString> token;
        std::optional<QString> environment;
        CredentialsHandler handler;
    };
    auto boxes = std::make_shared<Boxes>();
    boxes->handler = std::move(handler);
    auto leave = [boxes] {
        std::lock_guard lock(boxes->mutex);
        // Each fetch stores its result before it leaves, so at zero both values are final and the
        // block on the main queue can read them without the lock. The captured shared pointer
        // keeps the boxes alive until then.
        if (--boxes->pending == 0)
            platform::DispatchQueue::main().async([boxes] { boxes->handler(boxes->token, boxes->environment); });
    };
    // The inner scope releases the mutex before leave() locks it again. std::mutex is not
    // recursive, so calling leave() inside the scope would deadlock.
    fetchWebAuthToken([boxes, leave](std::optional<QString> token) {
        {
            std::lock_guard lock(boxes->mutex);
            boxes->token = std::move(token);
        }
        leave();
    });
    fetchEnvironment([boxes, leave](CloudKitEnvironment environment) {
        {
            std::lock_guard lock(boxes->mutex);
            boxes->environment = environmentName(environment);
        }
        leave();
    });
}

void QMCloudKit::fetchLoginCredentials(const QUrl& webAuthResponseURL, CredentialsHandler handler)
{
    // Without a token the handler runs right here, before this call returns. With one it runs on
    // the global queue of fetchEnvironment(), unlike the other overload, which hands over on the
    // main queue.
    std::optional<QString> token = authTokenFromWebAuthResponse(webAuthResponseURL);
    if (!token) {
        handler(std::nullopt, std::nullopt);
        return;
    }
    fetchEnvironment([token, handler = std::move(handler)](
                         CloudKitEnvironment environment) { handler(token, environmentName(environment)); });
}

bool QMCloudKit::urlIsCloudKitWebAuthURL(const QUrl& url)
{
    // QUrl lower-cases the scheme when it parses, so a URL matches in whatever case it was
    // written, as long as the constant itself stays lower-case.
    return url.scheme() == webAuthScheme;
}

std::optional<QString> QMCloudKit::authTokenFromWebAuthResponse(const QUrl& url)
{
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    const QUrlQuery query(url);
    // Values are percent-decoded, so "ckSession=a%2Bb" gives "a+b". With "ckSession=&ckSession=x"
    // the first, empty item decides and the result is none.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        // The first item decides; one without a value is no token.
        if (name == QLatin1String("ckSession"))
            return value.isEmpty() ? std::nullopt : std::optional(value);
    }
    return std::nullopt;
}

QUrl QMCloudKit::webServicesURL()
{
    // Only scheme, host and port of this setting matter to fetchWebAuthURL(), which replaces path
    // and query.
    return QUrl(
        cloudKitSetting(QStringLiteral("QMCloudKitWebServicesURL"), QStringLiteral("https://api.apple-cloudkit.com")));
}

std::optional<QUrl> QMCloudKit::redirectURLFromReply(const std::optional<QByteArray>& body)
{
    if (!body || body->isEmpty())
        return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw, so a
    // bad reply ends as none.
    const nlohmann::json json = nlohmann::json::parse(body->cbegin(), body->cend(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    // A single member that is not a string rejects the whole reply without a log entry:
    // {"reason":"x","code":421} gives none because 421 is a number. The loop also ensures that
    // reading redirectURL as a string below cannot throw.
    for (const auto& member : json.items()) {
        if (!member.value().is_string())
            return std::nullopt;
    }
    const auto redirect = json.find("redirectURL");
    if (redirect != json.end()) {
        const QUrl url(QString::fromStdString(redirect->get<std::string>()), QUrl::StrictMode);
        // A relative reference such as "/login" is a valid QUrl but has no scheme, so it needs the
        // second test to be refused.
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
    QMLogError("Unable to find auth URL; no redirect returned. This was the server response: %@",
        QString::fromStdString(json.dump()));
    return std::nullopt;
}

void QMCloudKit::setTransport(std::shared_ptr<QMWebTransport> transport)
{
    std::lock_guard lock(transportMutex);
    // A null pointer removes the installed transport, and the next transport() call then makes a
    // new QMNetwork.
    installedTransport = std::move(transport);
}

void QMCloudKit::fetchWebAuthURL(std::function<void(std::optional<QUrl>)> completion)
{
    fetchAPIToken([completion = std::move(completion)](QString token, QString environment) {
        if (token.isEmpty()) {
            // Without a token the web services refuse the request anyway.
            QMLogWarn(
                "No cloud web services token is set for the %@ environment; web sign-in is not offered.", environment);
            completion(std::nullopt);
            return;
        }
        QUrl url = webServicesURL();
        // For production the path becomes
        // "/database/1/iCloud.com.quillmarkapp.quillmark/production/public/users/current".
        url.setPath(QStringLiteral("/database/1/") + loginContainerIdentifier() + QLatin1Char('/') + environment
            + QStringLiteral("/public/users/current"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("ckAPIToken"), token);
        url.setQuery(query);
        QMURLRequest request;
        request.url = url;
        // A result without a body needs no case of its own: redirectURLFromReply() turns it into
        // none.
        transport()->dataTask(
            request, [completion](QMDataTaskResult result) { completion(redirectURLFromReply(result.data)); });
    });
}

void QMCloudKit::fetchUserRecordID(std::function<void(QMResult<QString>)> completion)
{
    platform::DispatchQueue::global().async(
        [completion = std::move(completion)] { completion(loginContainer().currentUserRecordName()); });
}

void QMCloudKit::fetchUserRecordName(std::function<void(std::optional<QString>)> completion)
{
    fetchUserRecordID([completion = std::move(completion)](QMResult<QString> name) {
        // The error is logged and dropped here; callers that need the reason use
        // fetchUserRecordID().
        if (!name) {
            QMLogWarn("Error fetching cloudkit record ID: %@", name.error().description());
            completion(std::nullopt);
            return;
        }
        completion(*name);
    });
}

void QMCloudKit::fetchUserRecordIDIfNecessary(
    const QString& containerID, bool force, std::function<void(std::optional<QString>)> completion)
{
    Q_UNUSED(containerID);
    if (!force) {
        // On a cache hit the completion runs before this call returns, on the caller's thread;
        // otherwise it runs later on a global queue. An empty preference means nothing is cached.
        const QString cached = QMPrefs::shared().cloudKitUserID();
        if (!cached.isEmpty()) {
            completion(cached);
            return;
        }
    }
    fetchUserRecordID([completion = std::move(completion)](QMResult<QString> name) {
        // A failure leaves the cached name as it was, even when the fetch was forced.
        if (!name) {
            completion(std::nullopt);
            return;
        }
        // Stored before the completion runs, so a completion that reads the preference finds the
        // new name.
        QMPrefs::shared().setCloudKitUserID(*name);
        completion(*name);
    });
}
