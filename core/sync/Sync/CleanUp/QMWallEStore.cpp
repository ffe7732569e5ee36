// The clean-up steps that work on the store alone: old history, the
// entries of hidden journals with nothing left to upload, expired
// restricted journals, visits without a place and old notifications; and
// collect(), which runs every step in order.
#include "core/sync/Sync/CleanUp/QMWallE.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMUserNotification.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/sync/Sync/Operations/QMSyncDirtyScanOperation.h"
#include "core/sync/Sync/CleanUp/QMHistoryPurgeDeferral.h"
#include "core/sync/Sync/CleanUp/QMWallEWorkContext.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QDateTime>

using platform::Expression;
using platform::Predicate;

namespace {

// Entries of a hidden journal are fetched and deleted this many at a time.
constexpr int kWallEEntryBatch = 500;
// History changes deleted in one write transaction.
constexpr qint64 kHistoryPurgeChangesPerBatch = 5000;

// Deletes local data that is no longer needed, one kind per step. collect() runs the steps in
// sequence on the caller's thread, except the history purge, which it only sets going. A step gets
// the stack from dataModel(), does nothing without a store, and works in a fresh context inside
// performAndWait(), so no managed object passes from one step to the next. Failures inside the
// steps shown here are logged or passed over; only the error of collectMedia() reaches the caller.
// QMStoreWork::ending() is polled between steps and inside the purge.
bool wallEHasStore(const std::shared_ptr<QMStoreStack>& stack)
{
    return stack && !stack->coordinator().persistentStores().isEmpty();
}

} // namespace

// An early stop returns the same success as a full run, so the caller can't tell the two apart. A
// media error is the one failure returned, and it leaves out the steps after it: restricted
// journals, visits and notifications.
QMStatus QMWallE::collect()
{
    // The process's end stops the clean-up between two steps; the next
    // start's clean-up does the rest.
    const auto ending = [] { return QMStoreWork::ending(); };
    if (ending())
        return {};
    // Returns without waiting for the purge, so history may still be shrinking while the steps
    // below run, or after collect() has returned.
    purgeOldHistory();
    collectEntriesFromHiddenJournals();
    if (ending())
        return {};
    if (QMStatus media = collectMedia(); !media)
        return media;
    if (ending())
        return {};
    collectExpiredRestrictedJournals();
    // This step is handed its context instead of making one, so the store check sits here. The
    // stack declared in the condition lives for the whole block and therefore outlasts the context
    // made from it.
    if (const std::shared_ptr<QMStoreStack> stack = dataModel(); wallEHasStore(stack) && !ending()) {
        std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
        context->performAndWait([&] { collectInvalidVisits(*context); });
    }
    if (!ending())
        collectOldNotifications();
    return {};
}

void QMWallE::purgeOldHistory()
{
    std::shared_ptr<QMStoreStack> stack = dataModel();
    if (!stack)
        return;
    // Off the caller's thread; the context ends where it was made, and the
    // store stack before the process's end goes on. A purge that waits for
    // its release keeps no hold and does not keep the store open.
    QMBeginHistoryPurgeWhenReleased([weakStack = std::weak_ptr<QMStoreStack>(stack)] {
        // The order matters: with the hold taken first, an end of the process that begins just
        // after the check below finds the hold already in place.
        QMStoreWork::Hold hold = QMStoreWork::hold();
        std::shared_ptr<QMStoreStack> stack = weakStack.lock();
        if (!stack || QMStoreWork::ending())
            return;
        // Both the stack and the hold move into the block, so they stay until the purge has run,
        // not just until this callback returns.
        platform::DispatchQueue::global(platform::QualityOfService::Utility)
            .async([stack = std::move(stack), hold = std::move(hold)]() mutable {
                // Asked again because the process may have begun to end while the block waited in
                // the queue.
                if (!QMStoreWork::ending()) {
                    std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
                    context->performAndWait([&] { purgeHistory(*context); });
                }
                // The context went with the scope above. Dropping the stack by hand makes sure it
                // goes before the hold does; the order in which the captures are destroyed would
                // not promise that.
                stack.reset();
            });
    });
}

// Must run on the context's own queue, as purgeOldHistory() arranges. The context serves only to
// reach the coordinator; no object is fetched and nothing is saved through it.
void QMWallE::purgeHistory(platform::ManagedObjectContext& context)
{
    platform::PersistentStoreCoordinator* coordinator = context.persistentStoreCoordinator();
    if (!coordinator)
        return;
    // The token marks the end of what may go: changes recorded after this reading are not before
    // it and stay. Without a token there is no such mark, and nothing is deleted.
    const std::optional<platform::PersistentHistoryToken> token = coordinator->currentPersistentHistoryToken();
    if (!token)
        return;
    platform::PersistentHistoryChangeRequest request
        = platform::PersistentHistoryChangeRequest::deleteHistoryBeforeToken(*token);
    // A save's worth of changes at a time, so other writers (the window's
    // saves, another process) wait little; the process's end stops it
    // between two batches, and the next start's purge does the rest.
    request.changesPerBatch = kHistoryPurgeChangesPerBatch;
    // With 12,000 old changes the batches are 5,000, 5,000 and 2,000. If the process starts to end
    // during the second, 10,000 are gone and the last 2,000 wait for another purge.
    request.continueAfterBatch = [] { return !QMStoreWork::ending(); };
    const QMResult<platform::PersistentHistoryResult> purged = coordinator->executeHistoryRequest(request);
    if (!purged)
        QMLogError("Could not purge history: %@", purged.error().description());
}

// Works in two passes over the hidden journals: the first picks those with nothing left to upload
// and clears their cursors, the second deletes their entries. The journals themselves are kept.
void QMWallE::collectEntriesFromHiddenJournals()
{
    const std::shared_ptr<QMStoreStack> stack = dataModel();
    if (!wallEHasStore(stack)) {
        QMLogInfo("Skipping hidden entry collection because there is no persistent store coordinator.");
        return;
    }
    std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
    context->performAndWait([&] {
        platform::FetchRequest request = QMJournal::fetchRequest();
        // Hidden, no linked photo-service book, not the Trash.
        request.predicate = Predicate::andPredicate({ Expression::keyPath(QStringLiteral("hidden")).equalTo(true),
            Expression::keyPath(QStringLiteral("instagramBooks")).count().equalTo(0),
            Expression::keyPath(QStringLiteral("isTrashJournal")).equalTo(false) });
        const QMResult<platform::FetchRequestResult> fetched = context->executeFetchRequest(request);
        if (!fetched) {
            QMLogWarn("had an error while fetching hidden journals that still had entries.");
            return;
        }
        if (fetched->objects.isEmpty())
            return;
        QMLogInfo("Collecting hidden journal files.");
        QList<QMJournal*> kept;
        for (platform::ManagedObject* object : fetched->objects) {
            auto* journal = static_cast<QMJournal*>(object);
            const QString syncID = journal->syncJournalID();
            // Without a sync ID neither the unsent entries can be counted nor the journal's
            // entries be looked up, so the journal is left alone.
            if (syncID.isEmpty())
                continue;
            // One unsent entry protects the whole journal: with 200 entries of which 1 is dirty,
            // all 200 stay and the cursor is untouched. Deleting them would lose the content that
            // was never uploaded.
            const qsizetype dirty = QMSyncDirtyEntryCounter::dirtyEntryCountForJournal(syncID, *context);
            if (dirty > 0) {
                QMLogInfo("QMWallE not deleting journal with syncID %@ because %d entries still need to be uploaded.",
                    syncID, int(dirty));
                continue;
            }
            kept.append(journal);
            // Cursors are cleared here, before the second pass deletes anything in the same
            // context. The first save therefore carries the cleared cursors along, and no save
            // holds deletions ahead of them.
            QMRemoteJournal* remote = QMRemoteJournal::journalWithID(syncID, *context, false);
            if (remote && !remote->cursor().isNull()) {
                QMLogVerbose("Clearing cursor for journalID %@", syncID);
                remote->setCursor(QString());
            }
        }
        bool deletedAny = false;
        for (QMJournal* journal : kept) {
            // The ID is read afresh from the journal, not carried over from the first pass, and
            // saves of earlier rounds may lie in between, so it is checked again before it goes
            // into the predicate.
            const QString syncID = journal->syncJournalID();
            if (syncID.isEmpty()) {
                QMLogError("Skipping deleting journal: %@ when cleaning up hidden journals because it had no syncID.",
                    journal->objectID().description());
                continue;
            }
            platform::FetchRequest entries = QMEntry::fetchRequest();
            entries.predicate = Expression::keyPath(QStringLiteral("journal.syncJournalID")).equalTo(syncID);
            entries.fetchBatchSize = kWallEEntryBatch;
            const QMResult<platform::FetchRequestResult> found = context->executeFetchRequest(entries);
            if (!found)
                continue;
            int deleted = 0;
            for (platform::ManagedObject* entry : found->objects) {
                context->deleteObject(entry);
                deletedAny = true;
                // Saving in between keeps the pending deletions few. A single journal with 1,200
                // entries is saved after 500 and after 1,000; the other 200 go with the save after
                // the loops. The count starts again for each journal, so three journals of 200
                // entries cause no save here.
                if (++deleted % kWallEEntryBatch == 0)
                    saveIfPossible(*context);
            }
        }
        // Needed even when no entry was deleted, because the first pass may have cleared cursors.
        saveIfPossible(*context);
        if (deletedAny)
            QMLogInfo("Cleaned up some entries in hidden journals.");
    });
}

void QMWallE::collectExpiredRestrictedJournals()
{
    const std::shared_ptr<QMStoreStack> stack = dataModel();
    if (!wallEHasStore(stack)) {
        QMLogInfo("Skipping expired restricted journal collection because there is no persistent store coordinator.");
        return;
    }
    std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
    context->performAndWait([&] {
        // Read once, so that every journal is measured against the same moment.
        const QDateTime now = QMClock::currentDateUtc();
        QList<QMJournal*> expired;
        for (QMJournal* journal : QMJournal::allJournalsInContext(*context)) {
            const QDateTime expiry = journal->restrictedJournalExpirationDate();
            // A journal without an expiry date gives an invalid date and is kept. The comparison
            // is strict: one that expires exactly now stays until a later run.
            if (expiry.isValid() && expiry < now)
                expired.append(journal);
        }
        if (!expired.isEmpty()) {
            QMLogInfo("Deleting %d expired restricted journals", int(expired.size()));
            for (QMJournal* journal : expired)
                context->deleteObject(journal);
        }
        saveIfPossible(*context);
    });
}

// Call it on the context's own queue, as collect() does inside performAndWait(). It saves the
// context itself, along with any other change pending there.
void QMWallE::collectInvalidVisits(platform::ManagedObjectContext& context)
{
    // A visit without a place at 0.0/0.0 is deleted, and so is one with neither coordinate. One at
    // 51.5/0.0 stays, since a single zero can be a real position; a visit with a place stays
    // whatever its coordinates.
    platform::FetchRequest request = QMVisit::fetchRequest();
    const Expression latitude = Expression::keyPath(QStringLiteral("latitude"));
    const Expression longitude = Expression::keyPath(QStringLiteral("longitude"));
    // No place, and coordinates both zero or both absent.
    request.predicate = Predicate::andPredicate({ Expression::keyPath(QStringLiteral("location")).equalTo(nullptr),
        Predicate::orPredicate({ Predicate::andPredicate({ latitude.equalTo(0.0), longitude.equalTo(0.0) }),
            Predicate::andPredicate({ latitude.equalTo(nullptr), longitude.equalTo(nullptr) }) }) });
    const QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    if (found) {
        for (platform::ManagedObject* visit : found->objects) {
            QMLogInfo("WallE deleted %@", visit->objectID().description());
            context.deleteObject(visit);
        }
    }
    saveIfPossible(context);
}

void QMWallE::collectOldNotifications()
{
    const std::shared_ptr<QMStoreStack> stack = dataModel();
    if (!wallEHasStore(stack))
        return;
    // addMonths() keeps the time of day and falls back to the last day of a shorter month: 31
    // March gives 28 February, or the 29th in a leap year. A notification created exactly at the
    // cutoff is deleted too.
    const QDateTime cutoff = QMClock::currentDateLocal().addMonths(-1);
    if (!cutoff.isValid()) {
        QMLogError("Unexpected error encountered while building Date");
        return;
    }
    std::unique_ptr<QMManagedObjectContext> context = wallEWorkContext(*stack);
    context->performAndWait([&] {
        // The batch delete goes straight to the coordinator without loading the notifications into
        // the context, which is why no deleteObject() or save follows.
        platform::BatchDeleteRequest request;
        request.entityName = QMUserNotification::entityName();
        request.predicate = Expression::keyPath(QStringLiteral("creationDate")).lessThanOrEqualTo(cutoff);
        const QMResult<platform::BatchResult> deleted
            = context->persistentStoreCoordinator()->executeBatchDelete(request);
        if (!deleted) {
            QMLogError("Error while trying to collect Old Notifications: %@", deleted.error().description());
            context->reset();
            return;
        }
        if (deleted->count > 0)
            QMLogInfo("Collected %@ old Notifications!", QString::number(deleted->count));
    });
}
