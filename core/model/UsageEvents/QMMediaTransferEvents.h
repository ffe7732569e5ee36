#pragma once
// The usage events of media transfers and repairs, reported through
// QMUsageEvents so the sync engine, below the analytics service, can send
// them.

#include "qmcoremodel_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

enum class QMMissingMediaRepairMethod { serverMatchmaking, localMatchmaking, singleMediaLocalMatchmaking };
enum class QMMediaMatchmakingProcess {
    creatingPossibleDeletedMediaFulfillmentsList,
    processingPossibleDeletedMediaFulfillment,
    fetchingMissingMediaQualifyingForLocalMatchmaking,
};

class QMCOREMODEL_EXPORT QMMediaTransferEvents {
public:
    // Media transfers of the sync engine:
    // "mac_attachment_upload" with "attachment_type" (the moment type) and
    // "mac_attachment_download" with "media_type" ("thumbnail" for media
    // type 1, else "attachment"), each with "status" ("success" or
    // "failed"). A failure for want of an internet connection (URL error
    // -1009) tracks nothing.
    static void trackAttachmentUploadSuccess(const QString& momentType);
    static void trackAttachmentUploadFailedIfNeeded(const QString& momentType, const QMError& error);
    static void trackAttachmentDownloadSuccess(int mediaType);
    static void trackAttachmentDownloadFailedIfNeeded(int mediaType, const QMError& error);
    // "mac_entry_upload" with "status", the same way.
    static void trackEntryUploadSuccess();
    static void trackEntryUploadFailedIfNeeded(const QMError& error);

    // Media repairs: "missing_media_repaired"
    // with "method"; a server or local matchmaking repair also adds one to
    // the preference currentMatchmakingProcessCount.
    static void trackAttachmentRepaired(QMMissingMediaRepairMethod method);
    // "error_in_media_matchmaking_process" with "domain", "domain_and_code",
    // "description" and "process", not forced.
    static void trackMediaMatchmakingError(const QMError& error, QMMediaMatchmakingProcess process);
};
