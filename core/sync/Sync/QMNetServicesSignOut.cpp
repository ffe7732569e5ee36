// Signing the current user out: the server session ends when there is one,
// the saved token goes, all sync state is discarded and the shared journals
// are removed.

#include "core/sync/Sync/QMNetServices.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

void QMNetServices::signOutCurrentUser(bool removeSharedJournals, std::function<void()> completion)
{
    std::shared_ptr<QMNetServices> services = s();
    if (!services) {
        if (completion)
            completion();
        return;
    }
    auto afterLogout = [removeSharedJournals, completion = std::move(completion)] {
        deleteTokenForCurrentUserAndResetServices([removeSharedJournals, completion] {
            if (removeSharedJournals) {
                QMJournal::removeSharedJournals([completion] {
                    if (completion)
                        completion();
                });
            } else if (completion) {
                completion();
            }
        });
    };

    // Later calls for this session get a fresh client.
    std::shared_ptr<QMWebClient> client = QMWebClient::clientForWebSession(services->createSession());
    QMWebClient::forgetClient(client);
    if (!client->authToken()) {
        afterLogout();
        return;
    }
    // The completion holds the client; its network lets the request end and
    // goes with the client.
    client->executeDataTask(client->buildRequest(HTTPMethod::Get, QStringLiteral("/api/users/logout")),
        [client, afterLogout = std::move(afterLogout)](QMResult<QByteArray> reply) {
            if (!reply)
                QMLogError("Failed to logout: %@", reply.error().description());
            // The client ends on the main queue, not inside its own callback.
            platform::DispatchQueue::main().async([client, afterLogout] { afterLogout(); });
        });
}

void QMNetServices::deleteTokenForCurrentUserAndResetServices(std::function<void()> completion)
{
    const QMStatus deleted = QMWebAuthTokenKeychain::deleteSavedTokens(keychainService(), keychainAccessGroup());
    if (deleted)
        QMPrefs::shared().setHavePromptedToImportMasterKey(false);
    else
        QMLogError("Error deleting from keychain - %@", deleted.error().description());
    // The sync state goes even when the token could not: this device is
    // signed out either way.
    std::shared_ptr<QMNetServices> services = s();
    if (!services) {
        if (completion)
            completion();
        return;
    }
    services->discardAllSyncState(std::move(completion));
}
