// What the sign-in window shows for a failed sign-in: nothing, the existing-account prompt, the
// mismatch question, or the error.
#include "QMXKit/Account/QMXLoginErrorPresentation.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include "platform/ui/Alert.h"

namespace {

// The code of a cancelled authorization request.
constexpr int authorizationCanceledCode = 1001;

bool isCancellation(const QMError& error)
{
    return error.is(QMCocoaErrorDomain, QMUserCancelledError)
        || (error.domain() == QStringLiteral("QMXAuthorizationErrorDomain")
            && error.code() == authorizationCanceledCode);
}

} // namespace

QMXLoginErrorPresentation QMXLoginErrorPresentation::forLoginFailure(const QMError& error)
{
    if (error.is(QMWebErrorDomain, QMHTTPStatusConflict)) {
        return { Kind::existingAccount, QMMainLocalizedString(QStringLiteral("Existing account found")),
            QMMainLocalizedString(QStringLiteral("There is already an account using this email address. Would you "
                                                 "like to sign in using email and password?")),
            { QMMainLocalizedString(QStringLiteral("Sign in with password")), platform::Alert::cancelButtonTitle() } };
    }
    return forError(error);
}

QMXLoginErrorPresentation QMXLoginErrorPresentation::forError(const QMError& error)
{
    if (isCancellation(error))
        return { Kind::silent, {}, {}, {} };
    if (error.domain() == QMNetServicesErrorDomain
        && (error.code() == QMNetServicesErrorUserMismatch || error.code() == QMNetServicesErrorHostMismatch)) {
        return { Kind::accountMismatch, QMXKitLocalizedString(QStringLiteral("Unexpected account")),
            QMXKitLocalizedString(QStringLiteral("The login information you provided does not match your current "
                                                 "account. Do you want to sign out first?")),
            { platform::Alert::cancelButtonTitle(), QMXKitLocalizedString(QStringLiteral("Sign Out")) } };
    }
    QString informative = error.localizedDescription();
    if (error.is(QMWebErrorDomain, QMHTTPStatusNotFound))
        informative = QMXKitLocalizedString(QStringLiteral("We couldn't find that account."));
    // No buttons of its own: the alert's "OK".
    return { Kind::signInFailed, QMXKitLocalizedString(QStringLiteral("Sign in failed")), informative, {} };
}
