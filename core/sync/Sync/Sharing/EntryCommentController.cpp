// The user's comment actions: writing, deleting and reacting, with the persisted requests they
// queue.
#include "core/sync/Sync/Sharing/EntryCommentController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/Sync/Sharing/QMSharedWebSession.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/sync/Sync/Requests/QMSyncRequestMetadata.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// Finds whose name a comment or reaction is written under. A missing user and a user with an empty
// ID are treated alike: logged once here and returned as nullopt, on which the callers stop before
// they change the store.
std::optional<QString> commentingUserID(platform::ManagedObjectContext& context)
{
    QMUser* user = QMUser::currentUserInContext(context);
    if (!user || user->userID().isEmpty()) {
        QMLogError("%@", QStringLiteral("[EntryCommentController] Missing User in Context!"));
        return std::nullopt;
    }
    return user->userID();
}

// Turns an object ID back into a comment of this context. A failed lookup and an object of another
// type both end as a null pointer, logged here, so callers only have to return. Call it on the
// context's queue.
QMEntryComment* commentInContext(const platform::ManagedObjectID& objectID, platform::ManagedObjectContext& context)
{
    QMResult<platform::ManagedObject*> object = context.existingObjectWithID(objectID);
    auto* comment = object ? dynamic_cast<QMEntryComment*>(*object) : nullptr;
    if (!comment)
        QMLogError("%@", QStringLiteral("[EntryCommentController] Missing Comment!"));
    return comment;
}

// Writes the user's reaction on the comment, reusing the object when there is one. A user who
// already reacted and picks another type keeps the same object with a new name, so the count for
// that user stays at one. Runs inside a block on the context's queue.
void addReaction(
    QMEntryComment& comment, UserReactionType type, const QString& userID, platform::ManagedObjectContext& context)
{
    QMEntryCommentReaction* reaction = comment.reaction(userID);
    if (!reaction)
        reaction = QMEntryCommentReaction::insertInManagedObjectContext(&context);
    reaction->setComment(&comment);
    reaction->setReactionName(rawValue(type));
    reaction->setUserID(userID);
    // The request is queued before the save, so the one save below comes after both the reaction
    // and its request.
    EntryCommentReactionUploadRequest::enqueueUpsertRequest(comment, type, context);
    saveIfPossible(context);
}

// Withdraws the user's reaction. Without one it logs and returns early, so no removal request is
// queued for something that is not there.
void removeReaction(QMEntryComment& comment, const QString& userID, platform::ManagedObjectContext& context)
{
    QMEntryCommentReaction* reaction = comment.reaction(userID);
    if (!reaction) {
        QMLogError("%@", QStringLiteral("[EntryCommentController] Missing EntryCommentReaction!"));
        return;
    }
    // nullopt in place of a type stands for the withdrawal. It goes through the same upsert
    // request as a new reaction, and is queued before the local object is deleted.
    EntryCommentReactionUploadRequest::enqueueUpsertRequest(comment, std::nullopt, context);
    context.deleteObject(reaction);
    saveIfPossible(context);
}

// Sets the entry's flag and saves; the flag it had (false for a missing entry).
// Runs on the context's queue.
bool setCommentNotificationsFlag(
    platform::ManagedObjectContext& context, const QString& entryID, const QString& journalID, bool disabled)
{
    QMEntry* entry = QMEntryQueries::entryForUUID(entryID, journalID, context);
    if (!entry) {
        QMLogError("%@", QStringLiteral("[EntryCommentController] Missing Entry!"));
        return false;
    }
    // The old value has to be read before the setter overwrites it, since the caller needs it to
    // undo the change. An unset flag counts as false, so undoing writes an explicit false rather
    // than clearing it.
    const bool previous = entry->commentsNotificationsDisabled().value_or(false);
    entry->setCommentsNotificationsDisabledValue(disabled);
    saveIfPossible(context);
    return previous;
}

} // namespace

// An empty std::function tests false, which is how a missing provider is recognised and replaced
// by the shared session function.
EntryCommentController::EntryCommentController(platform::ManagedObjectContext& context, SessionProvider sessions)
    : m_context(context)
    , m_sessions(sessions ? std::move(sessions) : SessionProvider(&QMSharedAuthorizedSession))
{
}

void EntryCommentController::submitNewComment(
    const QString& entryID, const QString& journalID, const QString& richTextJSON) const
{
    // The local reference lets the block capture the context without capturing this, so the
    // controller itself may be gone when the block runs. The other comment and reaction methods do
    // the same.
    platform::ManagedObjectContext& context = m_context;
    context.perform([&context, entryID, journalID, richTextJSON] {
        QMEntry* entry = QMEntryQueries::entryForUUID(entryID, journalID, context);
        if (!entry) {
            QMLogError("%@",
                QStringLiteral("[EntryCommentController] Cannot load Entry ") + journalID + QLatin1Char('.') + entryID);
            return;
        }
        // The author is settled before anything is queued or inserted. Otherwise an upload request
        // could be left behind with no local comment to match it.
        const std::optional<QString> userID = commentingUserID(context);
        if (!userID)
            return;
        // The request comes before the comment because it hands out the temporary ID that the
        // comment takes as its uuid below.
        const std::optional<QString> temporaryID
            = EntryCommentUploadRequest::enqueueUploadRequest(*entry, richTextJSON, context);
        QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(&context);
        comment->setEntry(entry);
        comment->setAuthorID(*userID);
        // When the request returns no ID, the comment is still stored and its uuid is not set
        // here.
        if (temporaryID)
            comment->setUuid(*temporaryID);
        comment->setJournalID(journalID);
        comment->setEntryID(entryID);
        comment->setRichTextJSON(richTextJSON);
        comment->setCreationDate(QMClock::currentDateUtc());
        saveIfPossible(context);
    });
}

void EntryCommentController::deleteComment(QMEntryComment& comment) const
{
    platform::ManagedObjectContext& context = m_context;
    // Only the object ID enters the block. The reference passed in belongs to the caller and may
    // not be valid, or usable on this queue, by the time the block runs.
    context.perform([&context, objectID = comment.objectID()] {
        QMEntryComment* found = commentInContext(objectID, context);
        if (!found)
            return;
        // The request is built from the comment, so it has to be queued while the comment still
        // exists; the deletion follows.
        EntryCommentDeleteRequest::enqueueDeleteRequest(*found, context);
        context.deleteObject(found);
        saveIfPossible(context);
    });
}

void EntryCommentController::submitCommentReaction(QMEntryComment& comment, UserReactionType reaction) const
{
    platform::ManagedObjectContext& context = m_context;
    context.perform([&context, objectID = comment.objectID(), reaction] {
        const std::optional<QString> userID = commentingUserID(context);
        // The comment is looked up only when there is a user, so a call without one logs a single
        // message and does nothing.
        QMEntryComment* found = userID ? commentInContext(objectID, context) : nullptr;
        if (found)
            addReaction(*found, reaction, *userID, context);
    });
}

void EntryCommentController::deleteCommentReaction(QMEntryComment& comment) const
{
    platform::ManagedObjectContext& context = m_context;
    context.perform([&context, objectID = comment.objectID()] {
        const std::optional<QString> userID = commentingUserID(context);
        QMEntryComment* found = userID ? commentInContext(objectID, context) : nullptr;
        if (found)
            removeReaction(*found, *userID, context);
    });
}

// Whether to add or remove is decided inside the block, not at the call, so it sees what earlier
// blocks did. Two quick toggles on a comment without a reaction first add one and then remove it.
void EntryCommentController::toggleCommentReaction(UserReactionType reaction, QMEntryComment& comment) const
{
    platform::ManagedObjectContext& context = m_context;
    context.perform([&context, objectID = comment.objectID(), reaction] {
        const std::optional<QString> userID = commentingUserID(context);
        QMEntryComment* found = userID ? commentInContext(objectID, context) : nullptr;
        if (!found)
            return;
        // The test is by user, not by type. With one type stored, toggling a different type
        // removes the stored one and does not switch to the new one.
        if (found->reaction(*userID))
            removeReaction(*found, *userID, context);
        else
            addReaction(*found, reaction, *userID, context);
    });
}

// Moves from the context's queue, where the flag is set, to a global queue for the server call,
// and back to the context's queue only if the flag must be restored. The provider, the IDs and
// done are copied along, so no step needs the controller itself.
void EntryCommentController::updateCommentNotificationsSettings(
    const QString& entryID, const QString& journalID, bool disabled, std::function<void()> done) const
{
    // The window that asked may close, and its context go, while the server
    // answers: every later step reaches the context through a weak handle.
    m_context.perform([context = &m_context, ref = m_context.weakRef(), sessions = m_sessions, entryID, journalID,
                          disabled, done = std::move(done)] {
        const bool previous = setCommentNotificationsFlag(*context, entryID, journalID, disabled);
        // The server call returns its result directly and so holds up its thread until then.
        // Running it on a global queue keeps the context's queue free for other blocks.
        platform::DispatchQueue::global(platform::QualityOfService::Default)
            .async([ref, sessions, entryID, journalID, disabled, previous, done] {
                // The provider is asked at the moment of sending, so the session is the current
                // one and not the one from when the controller was made.
                const std::optional<QMWebSession> session = sessions();
                // The server call takes the opposite sense of the local flag: disabled = true is
                // sent as false. A missing session is turned into a notSignedIn error, so it takes
                // the same path as a refusal.
                const QMStatus sent = session ? QMWebClient::clientForWebSession(*session)->updateCommentsNotifications(
                                          journalID, entryID, !disabled)
                                              : QMStatus(QMSyncErrorMake(QMSyncError::notSignedIn));
                if (sent) {
                    // The value logged is the local flag, so "true" here means that notifications
                    // are disabled.
                    QMLogInfo("%@",
                        QStringLiteral(
                            "[EntryCommentController] Successfully updated Comment Notifications Settings for ")
                            + journalID + QLatin1Char('.') + entryID + QStringLiteral(": ")
                            + (disabled ? QStringLiteral("true") : QStringLiteral("false")));
                } else {
                    QMLogError("%@",
                        QStringLiteral("[EntryCommentController] Failed updating Entry Comments Notifications Status: ")
                            + sent.error().description());
                    const platform::ManagedObjectContext::WeakRef::Lock target = ref.lock();
                    // When the context is gone there is nothing to restore, and control falls
                    // through to the plain done call at the end.
                    if (target) {
                        // A block of a context that goes first is dropped, so
                        // it is alive whenever the flag is put back.
                        target->perform([context = target.get(), entryID, journalID, previous, done] {
                            // If the flag was false, the user set it to true and the server
                            // refused, this writes false again and saves. done runs after that, on
                            // the context's queue.
                            setCommentNotificationsFlag(*context, entryID, journalID, previous);
                            if (done)
                                done();
                        });
                        // Returning here keeps done from running twice, since the block just
                        // scheduled calls it after restoring the flag.
                        return;
                    }
                }
                // Reached after a success, or after a failure whose context no longer exists.
                if (done)
                    done();
            });
    });
}
