#pragma once
// The store's local clean-up: old persistent history, the entries of hidden
// journals with nothing left to upload, restricted journals past their
// expiry, visits without a place, notifications older than a month
// (QMWallEStore.cpp); the migrations' temporary files; attachment records
// that belong to no entry and no book cover, and media files that nothing
// references any more (a file younger than mediaFileImmunityPeriod is never
// removed: another process may be about to record it; QMWallEMedia.cpp).
// Never talks to the server. Each step works in a context of its own.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMJournal;
class QMStoreStack;

namespace platform {
class ManagedObjectContext;
}

enum QMWallEErrorCode : int;
inline const QMErrorDomainOf<QMWallEErrorCode> QMWallEErrorDomain = QStringLiteral("QMWallEError");
enum QMWallEErrorCode : int {
    // The data model has no store coordinator (or no store).
    QMWallEMissingCoordinatorError = 1,
};

class QMCORESYNC_EXPORT QMWallE {
public:
    // Works on the process's shared store stack, looked up when a step runs.
    QMWallE();
    // Works on `dataModel` instead.
    explicit QMWallE(std::shared_ptr<QMStoreStack> dataModel);

    // Seconds; 900 (15 minutes) by default.
    double mediaFileImmunityPeriod() const { return m_mediaFileImmunityPeriod; }
    void setMediaFileImmunityPeriod(double seconds) { m_mediaFileImmunityPeriod = seconds; }
    // Removes one media file, answering whether it went; QFile::remove
    // unless replaced (tests make a removal fail).
    void setFileRemover(std::function<bool(const QString&)> remove) { m_removeFile = std::move(remove); }
    const std::shared_ptr<QMStoreStack>& overrideDataModel() const { return m_overrideDataModel; }
    void setOverrideDataModel(std::shared_ptr<QMStoreStack> dataModel) { m_overrideDataModel = std::move(dataModel); }

    // Every step, in order: the history purge (not waited for), hidden
    // journals, media (a failure ends collect() here), expired restricted
    // journals, visits, old notifications. Synchronous and long, so callers
    // run it off the main thread. Fails only through the media step. The
    // end of the process's store work (QMStoreWork.h) stops it between two
    // steps and between two removed files, leaving the rest to the next
    // clean-up.
    QMStatus collect();
    // Deletes the persistent history up to now, asynchronously and a batch
    // at a time; a deferred purge begins at its release
    // (QMHistoryPurgeDeferral.h).
    void purgeOldHistory();
    // Deletes the entries of hidden journals (not the Trash, none with a
    // linked book) that have no entry left to upload, clearing their feed
    // cursors; the journals stay.
    void collectEntriesFromHiddenJournals();
    // Deletes the journals whose restriction expired before now.
    void collectExpiredRestrictedJournals();
    // Deletes the visits without a place whose coordinates are both zero or
    // both absent, then saves. Call on the context's queue.
    static void collectInvalidVisits(platform::ManagedObjectContext& context);
    // Deletes, in the store, the notifications made one calendar month ago
    // or earlier.
    void collectOldNotifications();
    // Deletes the history of the context's coordinator up to its current
    // token. Call on the context's queue.
    static void purgeHistory(platform::ManagedObjectContext& context);
    // collectLiveAttachmentObjects, then the removal of unreferenced files
    // (each logged; a file that cannot be removed is left for the next pass).
    // QMWallEMissingCoordinatorError without a store; a fetch error
    // otherwise.
    QMStatus collectMedia();
    // Deletes (logged) the attachments that belong to no entry and to no
    // book cover, then saves if possible.
    QMStatus collectLiveAttachmentObjects();

    // Unless the process is a test host: logs "Collecting all Quillmark_*.tmp
    // files" and deletes, asynchronously on a utility-priority queue, the
    // entries of the process's temporary directory whose names begin
    // "Quillmark_" and end ".tmp", then the "quillmarkdir.*" folders no
    // live process holds (deleteAbandonedTempDirectories). Failures to
    // delete are ignored.
    void collectExistingTempFiles();

    // The same deletion, synchronously and whatever the process; answers how
    // many files went.
    static int deleteQuillmarkTempFiles();

    // ---- Freeing disk space (QMWallEMedia.cpp) ----
    // The local full-resolution file of every attachment whose media the
    // server holds goes, and the attachment is marked as having no data
    // (record and thumbnail stay; the file can be downloaded again). Files
    // are shared by digest: an attachment keeps its file while any other
    // attachment with data in the same file is not purged with it, and
    // while its digest is that of media the server still lacks (an upload
    // pending elsewhere). The flags are saved before any file is deleted,
    // so a failed save deletes nothing. Without a store coordinator nothing
    // happens and the completion is not called.

    // Over every journal; returns at once, the work and the completion run
    // on a work context's private queue.
    void purgeFullResolutionMediaKnownPresentOnServer(std::function<void(std::optional<QMError>)> completion);
    // Over one journal's entries (nothing for a journal without sync
    // identifier); the store work blocks the caller, the completion runs
    // later on the main queue. `journal` is read on its own context's queue
    // by the caller.
    void purgeFullResolutionMediaKnownPresentOnServer(
        QMJournal* journal, std::function<void(std::optional<QMError>)> completion);
    // The body of both on `context` (on its queue): `journalID` and
    // `journalObjectID` limit it to one journal. A fetch or save error is
    // returned.
    static QMStatus purgeFullResolutionMedia(platform::ManagedObjectContext& context,
        const std::optional<QString>& journalID, const std::optional<platform::ManagedObjectID>& journalObjectID);

private:
    std::shared_ptr<QMStoreStack> dataModel() const;
    QMStatus collectUnreferencedMediaFiles(QMStoreStack& stack);

    double m_mediaFileImmunityPeriod = 900;
    std::shared_ptr<QMStoreStack> m_overrideDataModel;
    std::function<bool(const QString&)> m_removeFile;
};
