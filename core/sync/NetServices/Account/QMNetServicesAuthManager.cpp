// The sign-in flows: e-mail and password checks, the web sign-in with its code challenge, SIWA, and
// the unavailable cloud-account sign-in.
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/foundation/Support/Threadsafe.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/Store/QMBundleDecoding.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// Runs the password and browser sign-ins, password change, the unlinking of Apple sign-ins and the
// shared handling of login replies. The net services are held weakly, so a flow must first obtain
// them or a client and complete with an error when they are gone. A successful sign-in ends in
// saveAndStart: directly for passwords, and through handleLoginResult for other login replies
// unless the same user and token are already stored. The browser flow spans two calls sharing one
// secret under a mutex: the URL builder creates it and the redirect handler consumes it. Callbacks
// hold the manager weakly, so a pending request does not keep it alive.
constexpr qsizetype secretLength = 32;

// The origin the next sign-in events name, shared by every thread.
Threadsafe<std::optional<QString>>& authOrigin()
{
    // Built on the first call, which C++ makes thread-safe, so the origin is usable even by code
    // that runs during static initialisation.
    static Threadsafe<std::optional<QString>> origin { std::nullopt };
    return origin;
}

// Leaves the query out of the description, because a return address carries its challenge there:
// one ending in "?CC=ab12" is described without that ending.
QMError urlError(QMURLErrorCode code, const QUrl& url)
{
    return QMError::withDescription(NSURLErrorDomain, code, url.toString(QUrl::RemoveQuery));
}

} // namespace

QMError QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError code)
{
    return QMError(QMNetServicesAuthManagerErrorDomain, code);
}

std::optional<QString> QMNetServicesAuthManager::authEventOrigin()
{
    return authOrigin().read();
}

void QMNetServicesAuthManager::setAuthEventOrigin(const std::optional<QString>& origin)
{
    authOrigin().write(origin);
}

// A plausibility check, not a syntax check: "a@b" passes, while "a@" has the sign but fails on
// length.
bool QMNetServicesAuthManager::isValidEmail(const QString& text)
{
    return text.contains(QLatin1Char('@')) && text.size() > 2;
}

// Accepts five or more UTF-16 units. changePassword tests the same limit on its own, so the two
// must change together.
bool QMNetServicesAuthManager::isValidPassword(const QString& text)
{
    return text.size() > 4;
}

// Hashes the raw bytes, not a text form of them. Both the URL builder and the redirect check call
// this, and their comparison holds only while both use the same format.
QString QMNetServicesAuthManager::codeChallenge(const QByteArray& secret)
{
    return qm_SHA256(secret);
}

// Returns a copy taken under the lock, so the caller's value stays intact when a redirect clears
// the member.
QByteArray QMNetServicesAuthManager::inProgressSIWASecretToken() const
{
    std::lock_guard lock(m_mutex);
    return m_inProgressSIWASecretToken;
}

// Null when the net services are gone; callers turn that into the error of their own flow.
std::shared_ptr<QMWebClient> QMNetServicesAuthManager::makeWebClient() const
{
    std::shared_ptr<QMBaseNetServices> services = netServices();
    return services ? services->createClient() : nullptr;
}

void QMNetServicesAuthManager::saveAndStart(
    const QMWebUser& user, const QMWebAuthToken& token, UserCompletion completion)
{
    std::shared_ptr<QMBaseNetServices> services = netServices();
    if (!services) {
        if (completion)
            completion(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
        return;
    }
    // The user is captured by value because the reference may no longer be valid when the services
    // report back. Success returns this same user, not one read again from the store.
    services->saveTokenAndInitializeServices(
        user, token, [user, completion = std::move(completion)](std::optional<QMError> error) {
            // Checked only here, so the token is stored and the services are started even if the
            // caller passed no completion.
            if (!completion)
                return;
            if (error)
                completion(*error);
            else
                completion(user);
        });
}

void QMNetServicesAuthManager::authenticate(
    const std::optional<QString>& email, const QString& password, UserCompletion completion)
{
    std::shared_ptr<QMWebClient> client = makeWebClient();
    if (!client) {
        if (completion)
            completion(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
        return;
    }
    QString address = email.value_or(QString());
    // Only an absent e-mail triggers the lookup. An empty string counts as given and is sent as it
    // is.
    if (!email) {
        std::optional<QMNetServicesAuthManagerError> missing;
        // The user object belongs to the context, so it is read inside the block and only a string
        // or an error code leaves it. The call waits, which keeps the captures by reference valid.
        context().performAndWait([&] {
            QMUser* user = QMUser::currentUserInContext(context());
            if (!user)
                missing = QMNetServicesAuthManagerError::missingCurrentUser;
            else if (user->email().isEmpty())
                missing = QMNetServicesAuthManagerError::missingUserEmail;
            else
                address = user->email();
        });
        // Reported after the block has returned, so the caller's completion does not run inside
        // the context's work.
        if (missing) {
            if (completion)
                completion(QMNetServicesAuthManagerErrorMake(*missing));
            return;
        }
    }
    // The web client records the sign-in event; it is recorded once.
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // This path goes straight to saveAndStart, without handleLoginResult's shortcut for an
    // unchanged token.
    client->signIn(address, password,
        [weak, completion = std::move(completion)](QMResult<QMWebClient::SignInResult> result) mutable {
            if (!result) {
                if (completion)
                    completion(result.error());
                return;
            }
            // If the manager went away during the request, the reply's token is not stored, and
            // the caller gets an error despite the accepted password.
            std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
            if (!self) {
                if (completion)
                    completion(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
                return;
            }
            self->saveAndStart(result->user, result->token, std::move(completion));
        });
}

std::optional<QUrl> QMNetServicesAuthManager::generateURLForSignInWithAppleWebAuthentication()
{
    // Checked before the secret is touched, so a call without services does not leave a sign-in in
    // progress.
    std::shared_ptr<QMBaseNetServices> services = netServices();
    if (!services)
        return std::nullopt;
    QByteArray secret;
    {
        std::lock_guard lock(m_mutex);
        // An existing secret is reused, so asking twice yields the same challenge and a page
        // already open stays usable. A new secret here would make that page's redirect fail.
        if (m_inProgressSIWASecretToken.isEmpty()) {
            QByteArray bytes(secretLength, Qt::Uninitialized);
            // The iterators are char pointers, so each byte takes the low eight bits of its own
            // 32-bit draw from the system generator. This fills the whole uninitialised array.
            QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
            m_inProgressSIWASecretToken = bytes;
        }
        // Copied under the lock, so the URL is built from one secret even if a redirect clears the
        // member meanwhile.
        secret = m_inProgressSIWASecretToken;
    }
    QUrl url = services->serverURL();
    url.setPath(QStringLiteral("/users/sign-in-with-apple/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(secret));
    url.setQuery(query);
    // A null string removes the fragment entirely. With path and query replaced above, only the
    // scheme and authority of the server address remain.
    url.setFragment(QString());
    return url;
}

void QMNetServicesAuthManager::authenticateWithSignInWithAppleRedirectFromWeb(
    const QUrl& url, UserCompletion completion)
{
    QByteArray secret;
    {
        // One authorize URL admits one redirect, whatever becomes of it.
        std::lock_guard lock(m_mutex);
        // Reading and clearing happen in one locked step, so of two redirects arriving together
        // only one gets the secret. After a rejected redirect, a new URL must be generated.
        secret = std::exchange(m_inProgressSIWASecretToken, QByteArray());
    }
    // Empty stands for "none in progress"; a generated secret has 32 bytes and cannot be mistaken
    // for it.
    if (secret.isEmpty()) {
        QMLogInfo("Received SIWA sign in URL, but no login is in progress.");
        if (completion)
            completion(urlError(QMURLErrorUnsupportedURL, url));
        return;
    }
    if (!url.isValid()) {
        // The address itself is not logged: its query is the sign-in's.
        QMLogInfo("Received broken sign in URL %@", url.scheme());
        if (completion)
            completion(urlError(QMURLErrorBadURL, url));
        return;
    }
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    std::optional<QString> received;
    for (const auto& [name, value] : items) {
        if (name == QStringLiteral("CC")) {
            // The computed challenge is lowercase hex, so "AB12" is folded to "ab12" before
            // comparing. The first item with this name decides; later ones are not looked at.
            received = value.toLower();
            break;
        }
    }
    // A missing challenge and a wrong one end alike. The order matters, since the value may be
    // read only when present.
    if (!received || *received != codeChallenge(secret)) {
        QMLogInfo("Rejecting SIWA sign in URL because it does not have the expected hash");
        if (completion)
            completion(urlError(QMURLErrorUnsupportedURL, url));
        return;
    }
    std::shared_ptr<QMWebClient> client = makeWebClient();
    if (!client) {
        if (completion)
            completion(QMSyncErrorMake(QMSyncError::undefinedClientError));
        return;
    }
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // The authorize page was given only the hash; the secret itself goes out now as the verifier,
    // after the redirect has matched.
    client->fetchSIWACredential(
        secret, [weak, completion = std::move(completion)](QMResult<QMWebClient::SIWACredential> credential) mutable {
            if (!credential) {
                if (completion)
                    completion(credential.error());
                return;
            }
            if (std::shared_ptr<QMNetServicesAuthManager> self = weak.lock())
                self->authenticateWithSIWACredential(*credential, std::move(completion));
            else if (completion)
                completion(QMSyncErrorMake(QMSyncError::undefinedClientError));
        });
}

void QMNetServicesAuthManager::handleLoginResult(QMResult<QMWebUserLoginResponse> result, UserCompletion completion)
{
    if (!result) {
        QMLogWarn("Unable to log in to account: %@", result.error().description());
        if (completion)
            completion(result.error());
        return;
    }
    // A missing ID and an empty one are treated alike, because the token built below names its
    // user by this value.
    const QString userID = result->user.userID.value_or(QString());
    if (userID.isEmpty()) {
        QMLogError("Successfully authenticated, but got a user with no user ID");
        if (completion)
            completion(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    QMLogInfo("Successfully logged in to user %@", userID);
    const QMWebAuthToken token { userID, result->token, result->user.email.value_or(QString()) };
    std::shared_ptr<QMBaseNetServices> services = netServices();
    // The same user with the same token: nothing to store or restart. A new
    // token for the same user replaces the stored one, which the server may
    // no longer accept.
    if (services) {
        // With u1 and token A stored, a reply of u1 and A completes at once, while u1 with B, or
        // u2 with A, goes on to saveAndStart.
        if (const std::optional<QMWebAuthToken> current = services->authToken();
            current && current->userID == userID && current->token == token.token) {
            if (completion)
                completion(result->user);
            return;
        }
    }
    // Also reached when the services are gone; saveAndStart then reports that itself.
    saveAndStart(result->user, token, std::move(completion));
}

void QMNetServicesAuthManager::changePassword(
    const QString& currentPassword, const QString& newPassword, std::function<void(std::optional<QMError>)> completion)
{
    if (newPassword.size() < 5) {
        if (completion)
            completion(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::invalidNewPassword));
        return;
    }
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // Passing no e-mail selects the current user's address. Success also stores the new token and
    // starts the services, all before the password change is requested.
    authenticate(std::nullopt, currentPassword,
        [weak, currentPassword, newPassword, completion = std::move(completion)](QMResult<QMWebUser> user) {
            if (!user) {
                if (completion)
                    completion(user.error());
                return;
            }
            std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
            // Created only after the sign-in has completed, so that the token just stored is the
            // one in place.
            std::shared_ptr<QMWebClient> client = self ? self->makeWebClient() : nullptr;
            if (!client) {
                if (completion)
                    completion(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
                return;
            }
            client->changePassword(currentPassword, newPassword, completion);
        });
}

void QMNetServicesAuthManager::unlinkAppleID(std::function<void(std::optional<QMError>)> completion)
{
    // Holds its own copy of the completion, so the nested steps can share it and the null check
    // stays in one place.
    const auto finish = [completion](std::optional<QMError> error) {
        if (completion)
            completion(std::move(error));
    };
    std::shared_ptr<QMWebClient> client = makeWebClient();
    if (!client) {
        finish(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
        return;
    }
    // Plain flags carry the answers out of the context, since the later steps run in callbacks
    // where the user object must not be used.
    bool found = false;
    bool appleID = false;
    bool siwa = false;
    context().performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(context())) {
            found = true;
            appleID = user->isAuthorizedWithType(QMUserAuthTypeAppleID);
            siwa = user->isAuthorizedWithType(QMUserAuthTypeSIWA);
        }
    });
    if (!found) {
        finish(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::missingCurrentUser));
        return;
    }
    // The steps run in order; the first failure ends the chain.
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // The steps are defined last to first because each captures the one that follows it. They run
    // as Apple ID, SIWA, refresh; with neither sign-in present, only the refresh runs.
    auto refresh = [weak, client, finish] {
        client->fetchCurrentUser(
            [weak, finish](const QMWebUser& account) {
                std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
                if (!self) {
                    finish(QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::cannotCreateWebClient));
                    return;
                }
                // Carries a failed update out of the block, so finish runs after the context's
                // work is done.
                std::optional<QMError> failed;
                self->context().performAndWait([&] {
                    QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(account, self->context());
                    if (!user)
                        failed = user.error();
                    else
                        saveIfPossible(self->context());
                });
                finish(std::move(failed));
            },
            [finish](const QMError& error) { finish(error); });
    };
    auto unlinkSIWA = [client, siwa, refresh, finish] {
        if (!siwa) {
            refresh();
            return;
        }
        // The user in the reply is not used; the refresh fetches the account again once the
        // unlinking is through.
        client->unlinkSignInWithApple([refresh, finish](QMResult<QMWebUser> result) {
            if (!result)
                finish(result.error());
            else
                refresh();
        });
    };
    if (!appleID) {
        unlinkSIWA();
        return;
    }
    client->unlinkAppleID([unlinkSIWA, finish](QMResult<QMWebUser> result) {
        if (!result)
            finish(result.error());
        else
            unlinkSIWA();
    });
}
