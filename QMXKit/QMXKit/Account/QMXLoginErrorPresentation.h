#pragma once
// What the sign-in window shows for a failed sign-in: nothing for a
// cancellation, the existing-account prompt for a 409, the account-mismatch
// question when the account is not the one whose data the store holds, and
// otherwise "Sign in failed" with the error's description ("We couldn't find
// that account." for a 404).

#include "qmxkit_export.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QStringList>

struct QMXKIT_TESTING_EXPORT QMXLoginErrorPresentation {
    enum class Kind {
        silent, // the user cancelled
        existingAccount, // offer the e-mail and password form
        accountMismatch, // offer to sign out first
        signInFailed,
    };
    Kind kind = Kind::signInFailed;
    QString messageText;
    QString informativeText;
    // In order; the first answers AlertFirstButtonReturn.
    QStringList buttonTitles;

    // For an error handed to the result handling (409 included).
    static QMXLoginErrorPresentation forLoginFailure(const QMError& error);
    // For an error shown directly (a 409 is an ordinary failure here).
    static QMXLoginErrorPresentation forError(const QMError& error);
};
