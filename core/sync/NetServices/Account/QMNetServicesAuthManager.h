#pragma once
// The sign-in flows of the net services: e-mail and password, the web
// sign-in with a browser round trip (authorize page, redirect back into the
// application with the challenge, credential fetched with the verifier), a
// SIWA credential, and the iCloud sign-in, which this platform cannot offer.
// Each successful flow hands the user and token to
// saveTokenAndInitializeServices of its net services, which store the token
// in the keychain and start the services.

#include "qmcoresync_export.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMBaseNetServices;

enum class QMNetServicesAuthManagerError : int;
inline const QMErrorDomainOf<QMNetServicesAuthManagerError> QMNetServicesAuthManagerErrorDomain
    = QStringLiteral("QMNetServicesAuthManagerError");
enum class QMNetServicesAuthManagerError : int {
    cannotCreateWebClient = 0,
    missingUserEmail = 1,
    invalidNewPassword = 2,
    missingCurrentUser = 3,
    // The iCloud sign-in needs an iCloud account, which no process here has.
    noICloudAccount = 4,
};
QMCORESYNC_EXPORT QMError QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError code);

// The Apple ID credential a native Sign in with Apple hands over: the
// identity token and the parts of the person's name.
struct QMAppleIDCredential {
    std::optional<QByteArray> identityToken;
    std::optional<QString> givenName;
    std::optional<QString> familyName;
};

// A rejected sign-in return address completes with QMURLErrorBadURL or
// QMURLErrorUnsupportedURL (QMNetwork.h).

class QMCORESYNC_EXPORT QMNetServicesAuthManager : public std::enable_shared_from_this<QMNetServicesAuthManager> {
public:
    using UserCompletion = std::function<void(QMResult<QMWebUser>)>;

    // `context`: a private-queue context on the net services' store, marked
    // as making automated changes.
    QMNetServicesAuthManager(
        std::weak_ptr<QMBaseNetServices> netServices, std::unique_ptr<QMManagedObjectContext> context)
        : m_netServices(std::move(netServices))
        , m_context(std::move(context))
    {
    }

    std::shared_ptr<QMBaseNetServices> netServices() const { return m_netServices.lock(); }
    QMManagedObjectContext& context() const { return *m_context; }

    // The "source" of the sign-in events while set.
    static std::optional<QString> authEventOrigin();
    static void setAuthEventOrigin(const std::optional<QString>& origin);

    // E-mail and password; without an e-mail the current user's is used
    // (missingCurrentUser, missingUserEmail). The reply's token always
    // replaces the stored one.
    void authenticate(const std::optional<QString>& email, const QString& password, UserCompletion completion);

    // The iCloud sign-in: completes with noICloudAccount.
    void authenticateWithCloudKit(bool createAccountIfNeeded, UserCompletion completion);

    // The authorize page of the web sign-in on the server: path
    // "/users/sign-in-with-apple/authorize", query "code_challenge" = the
    // lowercase hex SHA-256 of 32 secret random bytes. The same URL until a
    // redirect has been handled; none when no random bytes can be had.
    std::optional<QUrl> generateURLForSignInWithAppleWebAuthentication();
    // The return address ("quillmark2://…?CC=<challenge>"): refused without
    // a sign-in in progress or with another challenge (URL errors
    // unsupported URL, bad URL); otherwise the credential is fetched with
    // the secret as verifier and signed in with. Any redirect ends the
    // sign-in in progress.
    void authenticateWithSignInWithAppleRedirectFromWeb(const QUrl& url, UserCompletion completion);
    // The native credential as the server takes it: the identity token as
    // UTF-8 text (bad bytes replaced) and the name "Given Family"; none
    // without an identity token.
    static std::optional<QMWebClient::SIWACredential> siwaCredential(const QMAppleIDCredential& credential);
    // Sign-in with a native credential; one without identity token fails
    // with the sync error invalidCredentials.
    void authenticateWithAppleIDCredential(const QMAppleIDCredential& credential, UserCompletion completion);
    // Sign-in with a SIWA credential: the existing account, or, when none
    // uses it (404), a new one, unless the account of this iCloud user has
    // no SIWA yet, which is then upgraded.
    void authenticateWithSIWACredential(const QMWebClient::SIWACredential& credential, UserCompletion completion);
    // An account that so far only knew the iCloud sign-in: signed in through
    // iCloud (its token stored), then given the SIWA credential.
    void upgradeCloudKitAccountToSIWA(const QMWebClient::SIWACredential& credential, UserCompletion completion);

    // Re-authenticates with `currentPassword`, then changes it; a new
    // password of fewer than 5 characters sends nothing.
    void changePassword(const QString& currentPassword, const QString& newPassword,
        std::function<void(std::optional<QMError>)> completion);

    // Removes the Apple sign-ins the current user has ("Apple ID", "SIWA"),
    // then writes the account record as the server keeps it into the store.
    void unlinkAppleID(std::function<void(std::optional<QMError>)> completion);

    // The tail of every login reply: a user without identifier fails
    // notSignedIn; a reply for the signed-in user whose token equals the
    // stored one changes nothing; any other token is stored and the
    // services start.
    void handleLoginResult(QMResult<QMWebUserLoginResponse> result, UserCompletion completion);

    static bool isValidEmail(const QString& text);
    static bool isValidPassword(const QString& text);
    // The lowercase hex SHA-256 of `secret`.
    static QString codeChallenge(const QByteArray& secret);

    // The secret of the web sign-in in progress; empty when none.
    QByteArray inProgressSIWASecretToken() const;

private:
    std::shared_ptr<QMWebClient> makeWebClient() const;
    void createSIWAAccount(
        std::shared_ptr<QMWebClient> client, const QMWebClient::SIWACredential& credential, UserCompletion completion);
    void checkForCloudKitAccount(
        std::shared_ptr<QMWebClient> client, const QMWebClient::SIWACredential& credential, UserCompletion completion);
    void saveAndStart(const QMWebUser& user, const QMWebAuthToken& token, UserCompletion completion);

    std::weak_ptr<QMBaseNetServices> m_netServices;
    std::unique_ptr<QMManagedObjectContext> m_context;
    mutable std::mutex m_mutex;
    QByteArray m_inProgressSIWASecretToken;
};
