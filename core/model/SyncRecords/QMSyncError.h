#pragma once
// The vocabulary in which sync, the crypto service and the key stores report
// failures: fixed codes 0 to 27, each with one user-visible text. As an error
// value the domain is QMSyncErrorDomain ("QMCore.QMSyncError"), the code the
// case's number and the localized description its text.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"

#include <QHash>

#include <optional>

enum class QMSyncError : int;
inline const QMErrorDomainOf<QMSyncError> QMSyncErrorDomain = QStringLiteral("QMCore.QMSyncError");

enum class QMSyncError : int {
    unavailable = 0,
    undefinedClientError = 1,
    journalsNotCheckedBeforeDownload = 2,
    journalImportInProgress = 3,
    journalsNotUploadedBeforeDownload = 4,
    notSignedIn = 5,
    failedToStart = 6,
    photoDataNotFound = 7,
    invalidCredentials = 8,
    credentialsProblem = 9,
    serverDataReset = 10,
    encryptionKeyNotFound = 11,
    masterKeyRequired = 12,
    journalAccessNotGranted = 13,
    decryptionFailed = 14,
    encryptionFailed = 15,
    invalidSignature = 16,
    missingSignerPublicKey = 17,
    missingSignatureData = 18,
    noActiveJournalKey = 19,
    noActiveContentKey = 20,
    noEmbeddedKey = 21,
    journalKeyNotDownloaded = 22,
    userKeyAlreadyExists = 23,
    contentNotEncrypted = 24,
    invalidEncryptionKey = 25,
    missingRequiredInformation = 26,
    paused = 27,
};

// The case of a code from 0 to 27; none otherwise.
QMCOREMODEL_EXPORT std::optional<QMSyncError> QMSyncErrorFromRawValue(int code);
// The case an error value carries: its domain is QMSyncErrorDomain and its
// code lies in 0 to 27; none otherwise.
QMCOREMODEL_EXPORT std::optional<QMSyncError> QMSyncErrorFromError(const QMError& error);
// The case's text, through the core's localisation table.
QMCOREMODEL_EXPORT QString QMSyncErrorLocalizedDescription(QMSyncError error);
// The error value: QMSyncErrorDomain, the code, the text as description.
QMCOREMODEL_EXPORT QMError QMSyncErrorMake(QMSyncError error);
// The same text: the case's description as logs and user interface print it.
inline QString QMSyncErrorDescription(QMSyncError error)
{
    return QMSyncErrorLocalizedDescription(error);
}
// Installs the provider that answers the localized description of any
// error value of QMSyncErrorDomain with a code in 0 to 27, also one built
// from the domain and code alone. The net services install it when they
// are made; installing it again changes nothing. Safe from any thread.
QMCOREMODEL_EXPORT void QMSyncErrorRegisterUserInfoProvider();
// Whether `error` is the sync error `code`.
inline bool QMSyncErrorIs(const QMError& error, QMSyncError code)
{
    return error.is(QMSyncErrorDomain, code);
}

// Hashes the error value form: the domain and the code.
inline size_t qHash(QMSyncError error, size_t seed = 0)
{
    return qHashMulti(seed, QMSyncErrorDomain, int(error));
}
