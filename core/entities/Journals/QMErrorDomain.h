#pragma once
// The core's general error domain, "QMErrorDomain", and every code its
// errors carry. Several parts of the system made their errors in this one
// domain, so codes repeat; the numbers are what older releases, the other
// processes and the presented errors carry, and stay as they are. Each
// meaning has its own name here; where one number has several (0, 3, 17,
// 18), only the operation that failed tells them apart, never the error
// value itself.

#include "platform/foundation/QMError.h"

#include <QString>

enum QMErrorCode : int;
inline const QMErrorDomainOf<QMErrorCode> QMErrorDomain = QStringLiteral("QMErrorDomain");

enum QMErrorCode : int {
    // An error whose description (and recovery suggestion) says all: a
    // failed import, a presented message, a store that is not open.
    QMGeneralError = 0,

    // The journals' auxiliary sync identifier: no entries to take it from
    // (the number of QMGeneralError), or another journal holds the value.
    QMJournalNoEntriesForAuxiliaryUUIDError = 0,
    QMJournalAuxiliaryUUIDTakenError = 15,

    // The legacy journal packages.
    QMLegacyPackageUnreadableError = 2, // unreadable or malformed file
    QMLegacyPackageNotADirectoryError = 3,
    QMLegacyPackageNotFoundError = 4,
    QMLegacyPackageNotDownloadedError = 8,
    // The version-1 data migrator found neither a package nor an error
    // (the number of QMLegacyPackageNotADirectoryError).
    QMDataMigratorUnknownProblemError = 3,

    // No result for a music track.
    QMMusicClientNoResultsError = 10,

    // A missing store file in a process that may not create one.
    QMXMissingStoreFileError = 13,
    // The store could not be prepared and gave no error of its own (the
    // file-read number).
    QMDataModelPreparationFailedError = 256,

    // Media imports.
    QMAttachmentOverLimitError = 14, // over a size or length limit
    QMPhotoImportErrorGIFTooLarge = QMAttachmentOverLimitError,
    QMVideoTooLongError = QMAttachmentOverLimitError,
    QMUnknownAudioFormatError = 16,
    QMPhotoImportErrorNoImageProperties = 17,
    QMPhotoImportErrorNoData = 18,
    QMNoBytesToImportError = QMPhotoImportErrorNoData,

    // The web client's route table answered something other than the entry
    // reply the request asked for (the number of
    // QMPhotoImportErrorNoImageProperties).
    QMUnexpectedRouteResponseError = 17,

    // The entry version history; its first two share the numbers of
    // QMGeneralError and QMPhotoImportErrorNoData.
    VersionHistoryErrorNoCreationDate = 0,
    VersionHistoryErrorEntryNotFound = 18,
    // Not of the history itself: a service it needs (the store, the crypto
    // service) is missing in this process.
    VersionHistoryErrorServiceMissing = 19,
    VersionHistoryErrorRestoreFailed = 20,
};
