// The stored "RemoteDeletedMedia": replacing the whole report at once, and its date in the sync
// globals.
#include "core/sync/WebRecords/Moments/QMRemoteDeletedMedia.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

namespace {

// Hands the caller its own private-queue context, or null without a shared stack, so callers check
// it before use.
std::unique_ptr<QMManagedObjectContext> deletedMediaContext()
{
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    return stack ? stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue)
                 : nullptr;
}

} // namespace

std::optional<QDateTime> QMRemoteDeletedMedia::lastReportDate()
{
    std::unique_ptr<QMManagedObjectContext> context = deletedMediaContext();
    if (!context)
        return std::nullopt;
    std::optional<QDateTime> date;
    // performAndWait blocks until the block has run, which is why `date` and `context` can be
    // captured by reference.
    context->performAndWait([&] {
        if (QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(*context)) {
            const QDateTime stored = globals->lastRemoteDeletedMediaFetchDate();
            // An invalid stored date is how "no date" looks in the globals; it is returned as
            // none.
            if (stored.isValid())
                date = stored;
        }
    });
    return date;
}

void QMRemoteDeletedMedia::setLastReportDate(const std::optional<QDateTime>& date)
{
    std::unique_ptr<QMManagedObjectContext> context = deletedMediaContext();
    if (!context)
        return;
    context->performAndWait([&] {
        QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(*context);
        if (!globals)
            return;
        // None is stored as an invalid QDateTime, which lastReportDate() reads back as none.
        globals->setLastRemoteDeletedMediaFetchDate(date.value_or(QDateTime()));
        // The date is a hint for the next report; a failed save only means
        // the next one is taken in again.
        (void)context->save();
    });
}

// Clears, inserts, dates and saves inside one block on the context's queue. An empty `items` still
// clears the old records and moves the date.
void QMRemoteDeletedMedia::updateLocalReport(const QList<QMWebDeletedMediaItem>& items)
{
    std::unique_ptr<QMManagedObjectContext> context = deletedMediaContext();
    if (!context)
        return;
    context->performAndWait([&] {
        platform::BatchDeleteRequest clear;
        clear.entityName = entityName();
        // The delete goes through the store coordinator, not as pending changes of this context.
        // If it fails, the loop still runs and the new records are added beside the old ones.
        if (const QMResult<platform::BatchResult> cleared
            = context->persistentStoreCoordinator()->executeBatchDelete(clear);
            !cleared.ok())
            QMLogWarn("Unable to clear out old remote deleted media items: %@", cleared.error().description());

        // An item with neither digest still gets a record.
        for (const QMWebDeletedMediaItem& item : items) {
            QMRemoteDeletedMedia* media = insertInManagedObjectContext(context.get());
            if (item.thumbMd5) {
                media->setServerThumbnailMD5(*item.thumbMd5);
                // For an unencrypted medium the server's digest is also that of the plain
                // thumbnail. With thumbMd5 "ab12" and encrypted false both fields get "ab12"; with
                // encrypted true only the server one does.
                if (!item.encrypted)
                    media->setDecryptedThumbnailMD5(*item.thumbMd5);
            }
            if (item.fullMd5)
                media->setServerOriginalMD5(*item.fullMd5);
        }
        // Opens and saves a second context of its own, so the date is not part of the save below.
        setLastReportDate(QMClock::currentDateUtc());
        if (const QMStatus saved = context->save(); !saved.ok())
            QMLogWarn("Unable to insert new remote deleted media items: %@", saved.error().description());
    });
}
