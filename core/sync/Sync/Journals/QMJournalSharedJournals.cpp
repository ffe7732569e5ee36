// Journal operations of sharing and sync: syncing one journal now, pending
// uploads to shared journals and removing shared journals at sign-out.

#include "core/entities/Journals/QMJournal.h"

#include "core/sync/Sync/QMNetServices.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/sync/Sync/Operations/QMSyncDirtyScanOperation.h"

#include "platform/dispatch/DispatchQueue.h"

// Lets journals reach the sync engine and the shared store's main context. Syncing one journal
// goes through the engine and then refreshes the object; the two shared-journal operations walk
// the same list, one blocking to look for unsent changes, the other queueing deletions. Checking
// for pending uploads is useful only before the removal, since afterwards there are no shared
// journals left to scan.
void QMJournal::syncNow(std::function<void()> completion)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    std::shared_ptr<QMStoreStack> stack; // keeps the main context alive while the sync runs
    if (!context) {
        stack = QMStoreStack::shared();
        if (stack)
            context = &stack->mainContext();
    }
    // Both ways out of this method go through here, so the completion always runs after the
    // refresh, never before it.
    auto refresh = [this, context, stack, completion = std::move(completion)] {
        if (context)
            context->performAndWait([&] { context->refreshObject(this, true); });
        if (completion)
            completion();
    };

    std::shared_ptr<QMSyncEngine> engine;
    if (auto services = std::dynamic_pointer_cast<QMNetServices>(QMBaseNetServices::sharedNetServices())) {
        if (std::shared_ptr<QMSyncer> syncer = services->syncer())
            engine = syncer->engine();
    }
    // Without an engine nothing is synced, yet the completion still runs, here on the caller's
    // thread before the method returns.
    if (!engine) {
        refresh();
        return;
    }
    // The Boolean the engine passes is ignored: the journal is refreshed and the completion called
    // whichever value it has.
    engine->syncJournalsNowAndWait(false, [refresh = std::move(refresh)](bool) { refresh(); });
}

bool QMJournal::hasPendingUploadsToSharedJournals()
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return false;
    platform::ManagedObjectContext& context = stack->mainContext();
    bool pending = false;
    context.performAndWait([&] {
        for (QMJournal* journal : allSharedJournals(context)) {
            const QString journalID = journal->syncJournalID();
            if (journalID.isNull())
                continue;
            // Either kind of unsent change is enough: changed entries or tombstones. The
            // tombstones are looked up only when no entry is dirty.
            if (!QMSyncDirtyScanOperation::dirtyEntries(journalID, context).isEmpty()
                || !QMSyncDirtyScanOperation::dirtyTombstones(journalID, context).isEmpty()) {
                pending = true;
                // Leaves only the block, ending the scan at the first hit; the method itself
                // returns the flag below.
                return;
            }
        }
    });
    return pending;
}

void QMJournal::removeSharedJournals(std::function<void()> completion)
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack) {
        if (completion)
            completion();
        return;
    }
    platform::ManagedObjectContext& context = stack->mainContext();
    // The block runs later and holds the context by reference, so it also captures the stack that
    // owns it.
    context.perform([stack, &context, completion = std::move(completion)] {
        for (QMJournal* journal : allSharedJournals(context))
            context.deleteObject(journal);
        saveIfPossible(context);
        // Hands the completion to the main queue after the save; without a store it ran directly
        // on the caller's thread instead.
        if (completion)
            platform::DispatchQueue::main().async(completion);
    });
}
