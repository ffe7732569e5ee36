// Leaving a shared journal on the server, then removing it and its remote record locally.
#include "core/sync/Sync/Sharing/SharedJournalController.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/Sync/Sharing/QMSharedWebSession.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// The server has let the user go: the journal and its remote record leave
// the store. Runs on the context's queue.
void removeLeftJournal(platform::ManagedObjectContext& context, const platform::ManagedObjectID& journalID)
{
    QMResult<platform::ManagedObject*> found = context.existingObjectWithID(journalID);
    auto* journal = found ? dynamic_cast<QMJournal*>(*found) : nullptr;
    if (!journal)
        return;
    // Read again: the sync ID may have gone while the server answered.
    const QString syncJournalID = journal->syncJournalID();
    if (!syncJournalID.isEmpty()) {
        if (QMRemoteJournal* remote = QMRemoteJournal::journalWithID(syncJournalID, context, false))
            context.deleteObject(remote);
    }
    context.deleteObject(journal);
    saveIfPossible(context);
}

} // namespace

void SharedJournalController::leave(QMJournal& journal, Completion done, SessionProvider sessions)
{
    const auto finish = [&done](std::optional<QMError> error) {
        if (done)
            done(std::move(error));
    };
    const std::optional<QMWebSession> session = sessions ? sessions() : QMSharedAuthorizedSession();

    platform::ManagedObjectContext* context = journal.managedObjectContext();
    const QString syncJournalID = journal.syncJournalID();
    QMSharedJournalInfo* info = journal.sharedJournalInfo();
    QMParticipant* participant = info ? info->participantForCurrentUser() : nullptr;
    const QString userID = participant ? participant->userID() : QString();
    if (!context || syncJournalID.isEmpty() || userID.isEmpty()) {
        QMLogError("%@", QStringLiteral("Error leaving shared journal: missing journal or user ID."));
        finish(std::nullopt);
        return;
    }
    if (!session) {
        // Nobody signed in here: the server cannot be asked, so nothing is left.
        const QMError error = QMSyncErrorMake(QMSyncError::notSignedIn);
        QMLogError("%@",
            QStringLiteral("Error leaving shared journal (journalID: ") + syncJournalID + QStringLiteral(", userID ")
                + userID + QStringLiteral("): ") + error.description());
        finish(error);
        return;
    }

    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([session = *session, syncJournalID, userID, objectID = journal.objectID(), ref = context->weakRef(),
                   done = std::move(done)] {
            const QMStatus revoked
                = QMWebClient::clientForWebSession(session)->revokeSharedJournalAccess(syncJournalID, userID);
            const platform::ManagedObjectContext::WeakRef::Lock target = ref.lock();
            if (!target)
                return;
            // A block of a context that goes first is dropped, so the
            // context is alive whenever it runs.
            target->perform([context = target.get(), revoked, syncJournalID, userID, objectID, done] {
                std::optional<QMError> error;
                if (revoked) {
                    QMLogInfo("%@", QStringLiteral("Success leaving shared journal."));
                    removeLeftJournal(*context, objectID);
                } else {
                    error = revoked.error();
                    QMLogError("%@",
                        QStringLiteral("Error leaving shared journal (journalID: ") + syncJournalID
                            + QStringLiteral(", userID ") + userID + QStringLiteral("): ") + error->description());
                }
                if (done)
                    done(error);
            });
        });
}
