#pragma once
// Sets and removes the signed-in user's reaction on an entry and queues the
// change for the server. Both operations run on the queue of the context
// they are given and save it (a failed save is only logged).

#include "qmcoresync_export.h"
#include "core/entities/Sharing/UserReactionType.h"

#include <optional>

class QMEntry;
class QMEntryReaction;

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_EXPORT QMReactionsController {
public:
    QMReactionsController() = default;

    // Detaches (does not delete) the user's current reaction on `entry`,
    // adds a new one of `type`, queues its upload and saves. The new
    // reaction has no user when nobody is signed in.
    QMEntryReaction* createNewReaction(
        QMEntry* entry, UserReactionType type, platform::ManagedObjectContext& context) const;
    // Queues the removal first (also when the user has no reaction), then
    // deletes the user's reaction on `entry`, then saves.
    void removeReaction(QMEntry* entry, platform::ManagedObjectContext& context) const;

    // Queues the entry's reaction change ("entryReactionUpload", keyed per
    // entry; no type means removal); nothing when the entry has no UUID or
    // its journal no sync ID. Not saved. Defined with the sync requests
    // (Sync/Requests/QMSyncRequestQueueing.cpp).
    static void enqueueReactionSyncRequest(
        QMEntry* entry, std::optional<UserReactionType> type, platform::ManagedObjectContext& context);
};
