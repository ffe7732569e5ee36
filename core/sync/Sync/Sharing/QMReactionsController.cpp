// Creating and removing the signed-in user's reaction on an entry and queuing it for the server.
#include "core/sync/Sync/Sharing/QMReactionsController.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/entities/Users/QMUser.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Changes the entry's reactions and queues the matching server request in the same context before
// a single save, so the local change and its upload are stored together. Both methods count on the
// caller being on that context's queue.
QMEntryReaction* QMReactionsController::createNewReaction(
    QMEntry* entry, UserReactionType type, platform::ManagedObjectContext& context) const
{
    // Without this step the entry would hold the old and the new reaction of the same user side by
    // side.
    if (QMEntryReaction* previous = entry->reactionByCurrentUser())
        entry->removeReactionsObject(previous);
    QMEntryReaction* reaction = QMEntryReaction::createNewReaction(type, context);
    entry->addReactionsObject(reaction);
    enqueueReactionSyncRequest(entry, type, context);
    saveIfPossible(context);
    return reaction;
}

void QMReactionsController::removeReaction(QMEntry* entry, platform::ManagedObjectContext& context) const
{
    enqueueReactionSyncRequest(entry, std::nullopt, context);
    QMUser* user = QMUser::currentUserInContext(context);
    // Two null QStrings compare equal, so without the null check a user without an ID would match
    // a reaction that has no user either.
    if (user && !user->userID().isNull()) {
        const QString userID = user->userID();
        for (QMEntryReaction* reaction : entry->reactions()) {
            if (reaction && reaction->userID() == userID) {
                context.deleteObject(reaction);
                // The loop ends with the delete and takes no further step through the reactions.
                break;
            }
        }
    }
    saveIfPossible(context);
}
