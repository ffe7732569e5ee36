#pragma once
// Confirming a change of the account's e-mail address: the server e-mails
// a link to the new address whose token, handed to the application through
// its URL scheme ("confirm-email-change?token=…"), completes the change.
// The account record the server answers with becomes the stored user, so
// the Sync pane shows the new address at once. Needs a signed-in account:
// without a token of the net services nothing is sent (sync error
// notSignedIn).
//
// Main thread only; completions run on the main thread.

#include "qmxkit_export.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"

#include "platform/foundation/QMError.h"

#include <functional>
#include <memory>

class QMBaseNetServices;

class QMXKIT_EXPORT QMXEmailChangeConfirmation {
public:
    using Completion = std::function<void(const QMResult<QMWebUser>&)>;

    // Sends the token, then stores the answered account record.
    static void confirm(
        const std::shared_ptr<QMBaseNetServices>& services, const QString& token, Completion completion);
    // The application's road: the shared net services, and the outcome
    // told in an alert (the new address, or why the change failed).
    static void confirmAndTell(const QString& token);
};
