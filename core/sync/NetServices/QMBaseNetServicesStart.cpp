// The start of the net services: the launch start with the saved token, the
// start with a handed-in token, the start after a sign-in that also saves the
// token, and the token validation they share.

#include "core/sync/NetServices/QMBaseNetServices.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/sync/NetServices/QMSharedJournalCleanupManager.h"
#include "core/sync/NetServices/QMSyncStateReset.h"
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

std::optional<QString> QMBaseNetServices::currentUserID()
{
    std::optional<QString> userID;
    QMManagedObjectContext& work = context();
    work.performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(work))
            userID = user->userID();
    });
    return userID;
}

void QMBaseNetServices::startIfSignedIn(Completion completion)
{
    bool hasUser = false;
    QMManagedObjectContext& work = context();
    work.performAndWait([&] { hasUser = QMUser::currentUserInContext(work) != nullptr; });

    // A keychain that cannot be read counts as holding no token.
    std::optional<QMWebAuthToken> token;
    if (QMResult<std::optional<QMWebAuthToken>> saved
        = QMWebAuthTokenKeychain::savedToken(keychainServiceName(), keychainAccessGroup()))
        token = *saved;

    auto finishLaunch = [this] {
        platform::NotificationCenter::defaultCenter().post(QMNetServicesStartIfSignedInFinished, this);
        setNetServicesStartupCompletedAfterLaunch(true);
    };

    if (hasUser && token) {
        setAuthToken(token);
        validateAuthToken(*token,
            [self = shared_from_this(), completion = std::move(completion), finishLaunch](
                std::optional<QMError> error) {
                if (error) {
                    QMLogError("Error starting services with existing auth token: %@", error->localizedDescription());
                    if (completion)
                        completion(error);
                } else {
                    self->handleServicesBeganAfterAutoSignIn();
                    if (completion)
                        completion(std::nullopt);
                }
                platform::NotificationCenter::defaultCenter().post(QMNetServicesSignedInStateChanged, self.get());
                finishLaunch();
            });
        return;
    }

    if (hasUser) {
        const QMError error = QMSyncErrorMake(QMSyncError::credentialsProblem);
        m_status->setErrorForAccount(error);
        if (completion)
            completion(error);
    } else {
        // Shared journals belong to the signed-in account: left in a store
        // nobody is signed in to (a sign-out that ended early), they go,
        // but not one holding entries the server does not have yet.
        QMSharedJournalCleanupManager(work).removeSharedJournalsIfNeeded();
        // A token without a user in the store is left in the keychain.
        const QMError error = QMSyncErrorMake(QMSyncError::notSignedIn);
        if (completion)
            completion(error);
        m_status->setErrorForAccount(error);
        platform::NotificationCenter::defaultCenter().post(QMNetServicesSignedInStateChanged, this);
    }
    startUnauthenticated();
    finishLaunch();
}

void QMBaseNetServices::start(const QMWebAuthToken& token, Completion completion)
{
    setAuthToken(token);
    validateAuthToken(token, std::move(completion));
}

void QMBaseNetServices::saveTokenAndInitializeServices(
    const QMWebUser& /*user*/, const QMWebAuthToken& token, Completion completion)
{
    setAuthToken(token);
    // A new sign-in takes its records from the server afresh. A token the
    // store cannot take (another user or server) leaves the state alone; the
    // validation then refuses it.
    if (!mismatchError(token)) {
        QMManagedObjectContext& work = context();
        work.performAndWait([&] { QMSyncStateReset::discardRecordSyncState(work, *m_status->clock()); });
    }
    validateAuthToken(
        token, [self = shared_from_this(), token, completion = std::move(completion)](std::optional<QMError> error) {
            if (!error) {
                if (const QMStatus saved
                    = QMWebAuthTokenKeychain::save(token, self->keychainServiceName(), keychainAccessGroup());
                    !saved)
                    error = saved.error();
            }
            if (completion)
                completion(error);
        });
}

std::optional<QMError> QMBaseNetServices::mismatchError(const QMWebAuthToken& token)
{
    std::optional<QString> storedHost;
    std::optional<QString> storedUser;
    QMManagedObjectContext& work = context();
    work.performAndWait([&] {
        if (QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(work)) {
            const QUrl stored = globals->serverURL();
            if (stored.isValid() && !stored.isEmpty())
                storedHost = normalizedHost(stored);
        }
        if (QMUser* user = QMUser::currentUserInContext(work)) {
            const QString userID = user->userID();
            if (!userID.isEmpty())
                storedUser = userID;
        }
    });
    const QString currentHost = normalizedHost(serverURL());
    if (storedHost && (currentHost.isEmpty() || currentHost != *storedHost))
        return QMError(QMNetServicesErrorDomain, QMNetServicesErrorHostMismatch);
    if (storedUser && *storedUser != token.userID)
        return QMError(QMNetServicesErrorDomain, QMNetServicesErrorUserMismatch);
    return std::nullopt;
}

void QMBaseNetServices::validateAuthToken(const QMWebAuthToken& token, Completion completion)
{
    if (const std::optional<QMError> mismatch = mismatchError(token)) {
        QMSyncEngineLogInfo("Attempt to start sync with a mismatched host or user.%@", mismatch->description());
        setAuthToken(std::nullopt);
        if (completion)
            completion(mismatch);
        return;
    }

    const QMWebSession session { serverURL(), token };
    std::shared_ptr<QMWebClient> client = QMWebClient::clientForWebSession(session);
    // Only a weak reference crosses the request: net services that are gone
    // by the answer do nothing more.
    std::weak_ptr<QMBaseNetServices> weak = weak_from_this();
    auto sharedCompletion = std::make_shared<Completion>(std::move(completion));
    client->fetchCurrentUser(
        [weak, token, sharedCompletion](const QMWebUser&) {
            if (std::shared_ptr<QMBaseNetServices> self = weak.lock())
                self->startWithValidatedAuthToken(token, std::move(*sharedCompletion));
        },
        [weak, token, sharedCompletion](const QMError& error) {
            if (std::shared_ptr<QMBaseNetServices> self = weak.lock())
                self->handleValidationFailure(token, error, *sharedCompletion);
        });
}

void QMBaseNetServices::handleValidationFailure(
    const QMWebAuthToken& token, const QMError& error, const Completion& completion)
{
    const bool webError = error.domain() == QMWebErrorDomain;
    if (webError && QMWebErrorIsInvalidToken(error)) {
        QMSyncEngineLogInfo("Invalid Token! %@", error.description());
        const QMError refused = QMSyncErrorMake(QMSyncError::credentialsProblem);
        m_status->setErrorForAccount(refused);
        setAuthToken(std::nullopt);
        startUnauthenticated();
        if (completion)
            completion(refused);
        return;
    }
    if (webError && QMHTTPStatusIsClientError(error.code())) {
        QMSyncEngineLogInfo("Authentication failed: %@", error.description());
        m_status->setErrorForAccount(error);
        setAuthToken(std::nullopt);
        startUnauthenticated();
        if (completion)
            completion(error);
        return;
    }
    // No connection, a time-out or a server failure says nothing about the
    // token: the services start and meet the failure on their own requests.
    QMLogInfo(
        "Making the assumption that the auth token is good, even though we got an error: %@", error.description());
    startWithValidatedAuthToken(token, completion);
}

void QMBaseNetServices::startWithValidatedAuthToken(const QMWebAuthToken& token, Completion completion)
{
    QMSyncEngineLogInfo("Signed in as user [%@]", token.userID);
    if (const QMNetServicesAccountCache cache = accountCache(); cache.cache)
        cache.cache(token.email, token.userID);
    setAuthToken(token);

    QMManagedObjectContext& work = context();
    const QUrl server = serverURL();
    work.performAndWait([&] {
        if (QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(work)) {
            // From now on the store belongs to this server.
            globals->setServerURL(server);
            (void)work.save();
        }
    });

    const std::optional<QMWebSession> session = createAuthorizedSession();
    if (!session) {
        QMLogError("We have an auth token we just set but cannot create an authorized session? This should never "
                   "happen.");
        return;
    }
    // The walks take the services as registered now and need nothing of this
    // object once under way.
    const QMNetServicesRegister services = m_register;
    services.stop([services, session = *session, completion = std::move(completion)] {
        services.start(session, [completion] {
            if (completion)
                completion(std::nullopt);
        });
    });
}
