// The Apple and iCloud sign-ins of the sign-in manager: a native credential,
// a SIWA credential (existing account, new account, or the upgrade of an
// account that only knew the iCloud sign-in) and the iCloud sign-in itself.

#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"

#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/sync/Encryption/QMCloudKit.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QStringList>

namespace {

// Signs in with a SIWA credential, creating or upgrading an account when the server finds none,
// and signs in through the cloud account. Login is first tried without creating. A not-found reply
// leads to creation if a token is stored, and otherwise to a lookup of the cloud user, whose
// answer picks creation or upgrade. Login, creation and cloud sign-in replies pass through
// handleLoginResult, which stores the token when needed; the upgrade's final reply does not. The
// completion is moved from step to step, so whichever step ends the flow must call it.
void trackSIWA(const QString& event)
{
    QMUsageEvents::trackEvent(event,
        { { QStringLiteral("credential_type"), QStringLiteral("sign_in_with_apple") },
            { QStringLiteral("source"), QMUsageEvents::accountEventOrigin() } });
}

// Accepts an empty completion; invoking an empty std::function directly would throw
// std::bad_function_call.
void completeWith(const QMNetServicesAuthManager::UserCompletion& completion, QMResult<QMWebUser> result)
{
    if (completion)
        completion(std::move(result));
}

// One error covers a destroyed manager, missing services and a missing client, so a caller cannot
// tell these apart.
QMError clientGone()
{
    return QMSyncErrorMake(QMSyncError::undefinedClientError);
}

} // namespace

std::optional<QMWebClient::SIWACredential> QMNetServicesAuthManager::siwaCredential(
    const QMAppleIDCredential& credential)
{
    if (!credential.identityToken)
        return std::nullopt;
    QMWebClient::SIWACredential siwa;
    siwa.idToken = QString::fromUtf8(*credential.identityToken);
    QStringList parts;
    // Given name first, each part trimmed and blank ones dropped: " Ana " and "Li" give "Ana Li",
    // while "Ana" and a part of spaces give "Ana" with no trailing space.
    for (const std::optional<QString>& part : { credential.givenName, credential.familyName }) {
        if (part && !part->trimmed().isEmpty())
            parts.append(part->trimmed());
    }
    // Without usable parts the name stays unset instead of becoming an empty string.
    if (!parts.isEmpty())
        siwa.name = parts.join(QLatin1Char(' '));
    return siwa;
}

void QMNetServicesAuthManager::authenticateWithAppleIDCredential(
    const QMAppleIDCredential& credential, UserCompletion completion)
{
    std::optional<QMWebClient::SIWACredential> siwa = siwaCredential(credential);
    // The conversion fails only for a missing identity token, and it does so before a client is
    // created or a request is sent.
    if (!siwa) {
        completeWith(completion, QMSyncErrorMake(QMSyncError::invalidCredentials));
        return;
    }
    authenticateWithSIWACredential(*siwa, std::move(completion));
}

void QMNetServicesAuthManager::authenticateWithSIWACredential(
    const QMWebClient::SIWACredential& credential, UserCompletion completion)
{
    std::shared_ptr<QMWebClient> client = makeWebClient();
    if (!client) {
        QMSyncLogError("Missing net services when trying to authenticate with SIWA. That's unexpected.");
        completeWith(completion, clientGone());
        return;
    }
    if (credential.name && !credential.name->isEmpty()) {
        // Fills in the name only where the current user has none, so a name already present is not
        // overwritten. A failed save is logged and the login still goes ahead.
        context().performAndWait([&] {
            QMUser* user = QMUser::currentUserInContext(context());
            if (user && user->realName().isEmpty()) {
                user->setRealName(*credential.name);
                if (const QMStatus saved = context().save(); !saved)
                    QMLogError("Unable to save the name of the signed-in user: %@", saved.error().description());
            }
        });
    }
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // The false asks the server not to create an account, so an unknown credential comes back as
    // an error that the reply handler can tell apart. The client is captured because creation may
    // reuse it.
    client->loginWithSIWACredential(credential, false,
        [weak, client, credential, completion = std::move(completion)](QMResult<QMWebUserLoginResponse> reply) mutable {
            std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
            if (!self) {
                completeWith(completion, clientGone());
                return;
            }
            // Only a not-found status in the web error domain counts as "no account". Other
            // failures, such as a lost connection, go to handleLoginResult as errors and so do not
            // lead to creating an account.
            const bool noAccount = !reply && reply.error().is(QMWebErrorDomain, QMHTTPStatusNotFound);
            if (!noAccount) {
                trackSIWA(QStringLiteral("mac_user_sign_in"));
                self->handleLoginResult(std::move(reply), std::move(completion));
                return;
            }
            QMLogInfo("SIWA login did not find existing account. Checking for an existing CloudKit account.");
            std::shared_ptr<QMBaseNetServices> services = self->netServices();
            // A stored token skips the cloud lookup and goes straight to creation. Without one,
            // the lookup must first rule out an existing account that lacks SIWA.
            if (services && services->authToken())
                self->createSIWAAccount(client, credential, std::move(completion));
            else
                self->checkForCloudKitAccount(client, credential, std::move(completion));
        });
}

void QMNetServicesAuthManager::createSIWAAccount(
    std::shared_ptr<QMWebClient> client, const QMWebClient::SIWACredential& credential, UserCompletion completion)
{
    QMLogInfo("No existing CloudKit account was found. Time to create a new SIWA account!");
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // The same request as the first login, but with true, which permits the server to create the
    // account.
    client->loginWithSIWACredential(
        credential, true, [weak, completion = std::move(completion)](QMResult<QMWebUserLoginResponse> created) mutable {
            trackSIWA(QStringLiteral("mac_account_create"));
            trackSIWA(QStringLiteral("mac_user_sign_in"));
            if (std::shared_ptr<QMNetServicesAuthManager> self = weak.lock())
                self->handleLoginResult(std::move(created), std::move(completion));
            else
                completeWith(completion, clientGone());
        });
}

void QMNetServicesAuthManager::checkForCloudKitAccount(
    std::shared_ptr<QMWebClient> client, const QMWebClient::SIWACredential& credential, UserCompletion completion)
{
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    QMCloudKit::fetchUserRecordID([weak, client, credential, completion = std::move(completion)](
                                      QMResult<QString> recordName) mutable {
        // A failed lookup ends the sign-in instead of falling through to creation, because an
        // existing cloud account has not been ruled out.
        if (!recordName) {
            QMLogInfo("We were unable to check for an existing CloudKit account: %@", recordName.error().description());
            completeWith(completion, recordName.error());
            return;
        }
        std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
        // The manager and services may have gone during the lookup, so both are obtained again.
        // The earlier client is still passed along for a possible creation.
        std::shared_ptr<QMWebClient> checkClient = self ? self->makeWebClient() : nullptr;
        if (!checkClient) {
            QMSyncLogError("Unable to create a net services client when checking if CloudKit upgrade is needed. That's "
                           "unexpected.");
            completeWith(completion, clientGone());
            return;
        }
        checkClient->cloudKitUserExistsWithoutSIWA(
            *recordName, [weak, client, credential, completion = std::move(completion)](QMResult<bool> exists) mutable {
                // Two questions in one value: this test asks whether the check itself failed, and
                // the dereferenced one below whether such an account exists. Mixing them up would
                // turn a failed request into "no account".
                if (!exists) {
                    QMLogInfo(
                        "We were unable to check for an existing CloudKit account: %@", exists.error().description());
                    completeWith(completion, exists.error());
                    return;
                }
                std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
                if (!self) {
                    completeWith(completion, clientGone());
                    return;
                }
                if (!*exists) {
                    self->createSIWAAccount(client, credential, std::move(completion));
                    return;
                }
                QMLogInfo("We found an existing CloudKit account for this user. We need to upgrade it to SIWA.");
                trackSIWA(QStringLiteral("mac_user_sign_in"));
                // The upgrade makes its own client after the cloud sign-in, so the one captured
                // here is not handed on.
                self->upgradeCloudKitAccountToSIWA(credential, std::move(completion));
            });
    });
}

void QMNetServicesAuthManager::upgradeCloudKitAccountToSIWA(
    const QMWebClient::SIWACredential& credential, UserCompletion completion)
{
    // Stops before the cloud sign-in is started, since neither its token could be stored nor a
    // client made afterwards.
    if (!netServices()) {
        QMSyncLogError("QMNetServices is not available when upgrading cloudkit account to SIWA. That's unexpected.");
        completeWith(completion, clientGone());
        return;
    }
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // The false forbids creating an account, as the upgrade is meant for one that already exists.
    // The credential is sent only after this sign-in has succeeded.
    authenticateWithCloudKit(
        false, [weak, credential, completion = std::move(completion)](QMResult<QMWebUser> signedIn) mutable {
            if (!signedIn) {
                completeWith(completion, signedIn.error());
                return;
            }
            // A new client: it carries the token of the iCloud sign-in, which
            // stays the stored one.
            std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
            std::shared_ptr<QMWebClient> client = self ? self->makeWebClient() : nullptr;
            if (!client) {
                completeWith(completion, clientGone());
                return;
            }
            // Only the user from this reply is passed on. Its token is deliberately not sent
            // through handleLoginResult, which would replace the stored one.
            client->loginWithSIWACredential(
                credential, true, [completion = std::move(completion)](QMResult<QMWebUserLoginResponse> reply) {
                    if (!reply)
                        completeWith(completion, reply.error());
                    else
                        completeWith(completion, reply->user);
                });
        });
}

void QMNetServicesAuthManager::authenticateWithCloudKit(bool createAccountIfNeeded, UserCompletion completion)
{
    std::weak_ptr<QMNetServicesAuthManager> weak = weak_from_this();
    // The manager is captured weakly and locked only after the credentials arrive; a missing token
    // is therefore reported even if the manager has gone by then.
    QMCloudKit::fetchLoginCredentials([weak, createAccountIfNeeded, completion = std::move(completion)](
                                          std::optional<QString> token, std::optional<QString> environment) mutable {
        // No process here has a source of iCloud web tokens.
        if (!token) {
            QMLogWarn("Unable to sign in via CloudKit: %@", QStringLiteral("no iCloud account"));
            completeWith(completion, QMNetServicesAuthManagerErrorMake(QMNetServicesAuthManagerError::noICloudAccount));
            return;
        }
        std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
        std::shared_ptr<QMWebClient> client = self ? self->makeWebClient() : nullptr;
        // A token without an environment cannot be used, because the request must say which
        // environment it belongs to.
        if (!environment || !client) {
            QMSyncLogError("Unable to create a net services client in authenticateWithCloudKit. That's unexpected.");
            completeWith(completion, clientGone());
            return;
        }
        // Only an exact match with the production name gives true; any other name is sent as not
        // production.
        const bool production = *environment == QMCloudKit::environmentName(CloudKitEnvironment::Production);
        client->signInWithCloudKit(*token, production, createAccountIfNeeded,
            [weak, completion = std::move(completion)](QMResult<QMWebUserLoginResponse> reply) mutable {
                // Locked anew, because the strong reference taken before the request is not
                // captured and the manager may have been destroyed since.
                std::shared_ptr<QMNetServicesAuthManager> self = weak.lock();
                if (!self) {
                    completeWith(completion, clientGone());
                    return;
                }
                // Wraps the caller's completion so that the outcome is logged once
                // handleLoginResult has finished, including any storing of the token and starting
                // of the services.
                self->handleLoginResult(
                    std::move(reply), [completion = std::move(completion)](QMResult<QMWebUser> user) {
                        if (!user)
                            QMLogWarn("Unable to sign in via CloudKit: %@", user.error().description());
                        else
                            QMLogInfo("Successfully authenticated via CloudKit to %@",
                                user->userID.value_or(QStringLiteral("(null)")));
                        // Must come after the logging, which still reads the user or error that is
                        // moved away here.
                        completeWith(completion, std::move(user));
                    });
            });
    });
}
