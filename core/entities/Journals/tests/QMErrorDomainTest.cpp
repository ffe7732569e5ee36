// The general error domain keeps the text and the numbers that older
// releases, the other processes and the presented errors carry, whichever
// part of the system makes the error.
#include "core/entities/Journals/QMErrorDomain.h"

#include <gtest/gtest.h>

#include <utility>

TEST(QMErrorDomain, domain_and_codes_keep_their_values)
{
    EXPECT_EQ(QMErrorDomain, QStringLiteral("QMErrorDomain"));
    const std::pair<int, int> codes[] = {
        { QMGeneralError, 0 },
        { QMJournalNoEntriesForAuxiliaryUUIDError, 0 },
        { QMJournalAuxiliaryUUIDTakenError, 15 },
        { QMLegacyPackageUnreadableError, 2 },
        { QMLegacyPackageNotADirectoryError, 3 },
        { QMLegacyPackageNotFoundError, 4 },
        { QMLegacyPackageNotDownloadedError, 8 },
        { QMDataMigratorUnknownProblemError, 3 },
        { QMMusicClientNoResultsError, 10 },
        { QMXMissingStoreFileError, 13 },
        { QMDataModelPreparationFailedError, 256 },
        { QMAttachmentOverLimitError, 14 },
        { QMPhotoImportErrorGIFTooLarge, 14 },
        { QMVideoTooLongError, 14 },
        { QMUnknownAudioFormatError, 16 },
        { QMPhotoImportErrorNoImageProperties, 17 },
        { QMPhotoImportErrorNoData, 18 },
        { QMNoBytesToImportError, 18 },
        { QMUnexpectedRouteResponseError, 17 },
        { VersionHistoryErrorNoCreationDate, 0 },
        { VersionHistoryErrorEntryNotFound, 18 },
        { VersionHistoryErrorServiceMissing, 19 },
        { VersionHistoryErrorRestoreFailed, 20 },
    };
    for (const auto& [named, value] : codes)
        EXPECT_EQ(named, value);
}
