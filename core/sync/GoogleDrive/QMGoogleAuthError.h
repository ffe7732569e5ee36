#pragma once
// The errors of the Google sign-in and of the Drive key store. No texts of
// their own for the user: callers show their own alert.

#include "platform/foundation/QMError.h"

#include <QString>

enum class QMGoogleAuthError : int;
inline const QMErrorDomainOf<QMGoogleAuthError> QMGoogleAuthErrorDomain = QStringLiteral("QMGoogleAuthError");

enum class QMGoogleAuthError : int {
    missingCallbackURL = 0,
    invalidCodeExchangeURL = 1,
    missingPresentationAnchor = 2,
    quillmarkUserNotSignedIn = 3,
    couldNotDecryptKey = 4,
    missingLocalEncryptionKey = 5,
    missingFileID = 6,
    noKeysFoundMatchingUserID = 7,
    // The redirect carried another sign-in's `state`: refused, as it may be
    // forged.
    stateMismatch = 8,
    // No key file opened the account's user key.
    noValidKeyFound = 9,
    // The browser never came back to the redirect address in time.
    signInTimedOut = 10,
};

inline QMError QMGoogleAuthErrorMake(QMGoogleAuthError code, const QString& description = {})
{
    return QMError::withDescription(QMGoogleAuthErrorDomain, code,
        description.isEmpty() ? QStringLiteral("Google Drive key store error %1").arg(int(code)) : description);
}
