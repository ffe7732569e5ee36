// Completing an e-mail address change from the link's token, storing the account record the server
// answers.
#include "QMXKit/Account/QMXEmailChangeConfirmation.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Logging/QMXLog.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/sync/NetServices/Account/QMNetServicesAuthManager.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"

namespace {

// Trades the token of a confirmation link for the changed account record and stores that record
// before reporting success. confirm() sends each outcome, early refusals included, through one
// closure that posts to the main queue instead of calling back directly. confirmAndTell() runs it
// with the shared services and turns the result into an alert.
QString emailChangeText(const char* english, const char* comment)
{
    return QMXKitLocalizedString(QString::fromUtf8(english), QString::fromUtf8(comment));
}

} // namespace

void QMXEmailChangeConfirmation::confirm(
    const std::shared_ptr<QMBaseNetServices>& services, const QString& token, Completion completion)
{
    const auto finish = [completion](QMResult<QMWebUser> result) {
        platform::DispatchQueue::main().async([completion, result = std::move(result)] {
            // The completion may be empty: the record is still stored and only the report is
            // dropped.
            if (completion)
                completion(result);
        });
    };
    // The client is created only when an auth token is present, so a signed-out account ends in
    // notSignedIn without a request. Missing services or a missing manager give the same error.
    const std::shared_ptr<QMWebClient> client = services && services->authToken() ? services->createClient() : nullptr;
    const std::shared_ptr<QMNetServicesAuthManager> manager = services ? services->authManager() : nullptr;
    if (!client || !manager) {
        finish(QMSyncErrorMake(QMSyncError::notSignedIn));
        return;
    }
    std::weak_ptr<QMNetServicesAuthManager> weakManager = manager;
    // The callback holds the client until the answer comes, but the manager only weakly, so a
    // pending request does not prolong the manager's life.
    client->confirmEmailChange(token.trimmed(), [finish, weakManager, client](QMResult<QMWebUser> result) {
        const std::shared_ptr<QMNetServicesAuthManager> held = weakManager.lock();
        if (result && held) {
            QMManagedObjectContext& context = held->context();
            std::optional<QMError> failed;
            // The call returns only after the block has run, so the block may capture locals by
            // reference and its outcome can be read right below.
            context.performAndWait([&] {
                const QMResult<QMUser*> stored = QMUser::updateOrCreateCurrentUserWithWebUser(*result, context);
                if (!stored)
                    failed = stored.error();
                else if (const QMStatus saved = context.save(); !saved)
                    failed = saved.error();
            });
            // A failure to store becomes the outcome even though the server has answered with a
            // record, so the caller does not take an unsaved change for a complete one.
            if (failed) {
                finish(*failed);
                return;
            }
        }
        finish(std::move(result));
    });
}

void QMXEmailChangeConfirmation::confirmAndTell(const QString& token)
{
    confirm(QMBaseNetServices::sharedNetServices(), token, [](const QMResult<QMWebUser>& result) {
        platform::Alert alert;
        if (result) {
            alert.setMessageText(
                emailChangeText("Your email address is changed", "Alert after an email change was confirmed"));
            alert.setInformativeText(
                emailChangeText("Your Quillmark account now uses %1.", "Alert after an email change was confirmed")
                    .arg(result->email.value_or(QString())));
        } else {
            QMXLogError("Confirming the email change failed: %@", result.error().description());
            alert.setAlertStyle(platform::Alert::Style::Warning);
            alert.setMessageText(
                emailChangeText("Your email address could not be changed", "Alert of a failed email change"));
            alert.setInformativeText(result.error().localizedDescription());
        }
        alert.runModal();
    });
}
