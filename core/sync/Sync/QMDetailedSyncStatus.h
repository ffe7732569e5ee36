#pragma once
// A diagnostic snapshot of how far the local store is in step with the
// server, from local bookkeeping only: each entry's change ID against its
// remote-entry record's, each attachment's data against the remote moment of
// the same identifier, counters over all entries and the status board's
// summary. Nothing is sent and nothing in the store changes.
//
// The JSON form keeps the field order of the members below; absent optional
// fields are left out, or written as null in the diagnostics file's form.

#include "qmcoresync_export.h"
#include "platform/dispatch/DispatchSemaphore.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform {
class ManagedObjectContext;
}

struct QMCORESYNC_EXPORT QMDetailedSyncStatus {
    enum class ItemStatus {
        unknown,
        synced,
        uploading,
        downloading,
        awaitingUpload,
        awaitingDownload,
        awaitingServerAcknowledgement,
        availableOnServer,
        missingOnServer,
        deletedAwaitingUpload,
    };
    static QString description(ItemStatus status);
    // An absent status weighs nothing.
    static int weight(std::optional<ItemStatus> status);

    struct AttachmentStatus {
        QString type;
        QString identifier;
        ItemStatus fileStatus = ItemStatus::unknown;
        std::optional<ItemStatus> thumbnailStatus;
        bool thumbnailIsOversized = false;
        std::optional<QString> thumbnailSize;
    };
    struct EntryStatus {
        QString entryID;
        QDateTime editDate;
        QString localChangeID;
        QString remoteChangeID;
        ItemStatus status = ItemStatus::unknown;
        QList<AttachmentStatus> attachments;
        int sortWeight() const;
    };

    QList<EntryStatus> entries;
    QString overallDescription;
    qint64 pendingEntryUploadCount = 0;
    qint64 pendingMediaUploadCount = 0;
    qint64 totalMediaCount = 0;
    qint64 missingThumbnailCount = 0;
    qint64 missingMediaCount = 0;
    qint64 missingPhotoCount = 0;
    qint64 missingVideoCount = 0;
    qint64 missingAudioCount = 0;
    qint64 missingPDFCount = 0;
    qint64 entriesWithPendingMediaUploadCount = 0;
    qint64 entriesWithMissingThumbnailCount = 0;
    qint64 entriesWithMissingMediaCount = 0;
    qint64 oversizedThumbnailCount = 0;
    qint64 properThumbnailCount = 0;
    qint64 mediaThatShouldHaveThumbnailsCount = 0;

    // plain: dates as seconds since 2001-01-01 UTC, absent fields left out.
    // diagnosticsFile: ISO 8601 dates, absent fields as null.
    enum class JSONForm { plain, diagnosticsFile };
    nlohmann::ordered_json toJSON(JSONForm form = JSONForm::plain) const;

    // What a collection reads besides the store.
    struct Environment {
        std::function<bool()> optimizesDeviceStorage;
        std::function<QString()> overallDescription;
        std::function<QDateTime()> now;
        // The preference, the shared net services' status board, the clock.
        static Environment standard();
    };
    // The collection itself; call on `context`'s queue.
    static QMDetailedSyncStatus collect(platform::ManagedObjectContext& context, const Environment& environment);

    // On a new private context of the shared data model; `completion` runs
    // once on that context's queue, or with nothing on the caller's thread
    // at once when there is no store to read.
    static void fetchCurrentStatus(std::function<void(std::optional<QMDetailedSyncStatus>)> completion,
        const Environment& environment = Environment::standard());
    // The same for callers that block: fills `slot`, then signals once.
    static void collect(std::optional<QMDetailedSyncStatus>& slot, const platform::DispatchSemaphore& semaphore,
        const Environment& environment = Environment::standard());
};
