#pragma once
// What the system needs of the cloud database service apart from storing
// records: the two containers, the environment the product's containers are
// served in, the web-services API token of that environment, the web
// sign-in URL and its return URL, the signed-in user's record name and the
// availability tests.
//
// On Linux the containers are the local stand-in of platform/cloudkit (one
// 0600 file per database in the container). This machine has no account
// token source, so the native web-auth-token flow is never offered and its
// token is always none. No state of its own: the environment is read anew
// on every request, the containers are looked up on every access; the only
// stored value is the preference cloudKitUserID.
//
// Completions run on a global queue (fetchLoginCredentials: the main queue).

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMNetwork.h"

#include "platform/cloudkit/CloudDatabase.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

enum class CloudKitEnvironment { Development, Production };

class QMCORESYNC_TESTING_EXPORT QMCloudKit {
public:
    QMCloudKit() = delete;

    static QString loginContainerIdentifier(); // "iCloud.com.quillmarkapp.quillmark"
    static QString clientContainerIdentifier(); // "iCloud.com.quillmarkapp.quillmark-client-only"
    static platform::CloudContainer loginContainer();
    static platform::CloudContainer clientContainer();

    static QString environmentName(CloudKitEnvironment environment);

    // True when the local cloud store can be used (its user record name can
    // be had).
    static void checkCloudKitAvailability(std::function<void(bool)> completion);
    // No account token source on this platform: always false.
    static bool supportsNativeWebAuthFlow();

    // The API token and name of the current environment. The tokens are the
    // settings QMCloudKitProductionAPIToken and QMCloudKitDevelopmentAPIToken
    // (64 hexadecimal digits); empty where none is set.
    static void fetchAPIToken(std::function<void(QString token, QString environmentName)> completion);
    static QString apiToken(CloudKitEnvironment environment);
    // The environment named by the public "CloudKitEnvironment" record of the
    // login container; production (after a warning) for anything else.
    static void fetchEnvironment(std::function<void(CloudKitEnvironment)> completion);
    static CloudKitEnvironment environmentNow();

    // Always none here: no native flow (the completion still runs).
    static void fetchWebAuthToken(std::function<void(std::optional<QString>)> completion);
    using CredentialsHandler = std::function<void(std::optional<QString> token, std::optional<QString> environment)>;
    // Token and environment fetched together, handed over on the main queue.
    static void fetchLoginCredentials(CredentialsHandler handler);
    // The token of a web sign-in return URL and the environment; nothing and
    // nothing at once when the URL carries no token.
    static void fetchLoginCredentials(const QUrl& webAuthResponseURL, CredentialsHandler handler);
    // Scheme "cloudkit-icloud.com.quillmarkapp.quillmark".
    static bool urlIsCloudKitWebAuthURL(const QUrl& url);
    // The value of the first query item "ckSession"; none when absent or
    // without a value.
    static std::optional<QString> authTokenFromWebAuthResponse(const QUrl& url);

    // GET <web services>/database/1/<login container>/<environment>/public/
    // users/current?ckAPIToken=<token>; the reply's `redirectURL`. The host is
    // the setting QMCloudKitWebServicesURL.
    static void fetchWebAuthURL(std::function<void(std::optional<QUrl>)> completion);
    static QUrl webServicesURL();
    // Reads a web-services reply: an object of texts with a valid redirectURL.
    static std::optional<QUrl> redirectURLFromReply(const std::optional<QByteArray>& body);
    // Tests send through a transport of their own; none: the process's own
    // QMNetwork, made on first use.
    static void setTransport(std::shared_ptr<QMWebTransport> transport);

    static void fetchUserRecordID(std::function<void(QMResult<QString>)> completion);
    static void fetchUserRecordName(std::function<void(std::optional<QString>)> completion);
    // The cached name (preference cloudKitUserID) unless forced; else a fresh
    // one, then cached. The login container is asked whatever identifier is
    // given, as no caller needs another.
    static void fetchUserRecordIDIfNecessary(
        const QString& containerID, bool force, std::function<void(std::optional<QString>)> completion);
};
