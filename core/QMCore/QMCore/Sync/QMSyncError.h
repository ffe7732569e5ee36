#pragma once
// The vocabulary in which sync, the crypto service and the key stores report
// failures: fixed codes 0 to 27, each with one user-visible text. As an error
// value the domain is QMSyncErrorDomain ("QMCore.QMSyncError"), the code the
// case's number and the localized description its text.

#include "platform/foundation/QMError.h"

#include <optional>

inline const QString QMSyncErrorDomain = QStringLiteral("QMCore.QMSyncError");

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
std::optional<QMSyncError> QMSyncErrorFromRawValue(int code);
// The case an error value carries: its domain is QMSyncErrorDomain and its
// code lies in 0 to 27; none otherwise.
std::optional<QMSyncError> QMSyncErrorFromError(const QMError& error);
// The case's text, through the core's localisation table.
QString QMSyncErrorLocalizedDescription(QMSyncError error);
// The error value: QMSyncErrorDomain, the code, the text as description.
QMError QMSyncErrorMake(QMSyncError error);
// Whether `error` is the sync error `code`.
inline bool QMSyncErrorIs(const QMError& error, QMSyncError code) { return error.is(QMSyncErrorDomain, int(code)); }
