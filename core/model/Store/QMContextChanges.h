#pragma once
// Which saves of other contexts a context must merge.

#include "qmcoremodel_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

// True when the first store of `context`'s coordinator (through its parents)
// has the URL of the first store of the shared data model's coordinator;
// false when either is missing.
QMCOREMODEL_EXPORT bool isQuillmarkContext(platform::ManagedObjectContext& context);

// Whether `notification` (a did-save notification of another context S)
// carries changes `receiver` must merge: never for its own saves or saves
// of a context of another store, nor for a save listing no inserted,
// updated, deleted or refreshed objects; always for a save to the store
// (S has no parent); otherwise only when S is an ancestor of `receiver`.
QMCOREMODEL_EXPORT bool qm_saveNotificationContainsVisibleChanges(
    platform::ManagedObjectContext& receiver, const platform::Notification& notification);

// The object IDs a did-save notification lists under `key` (inserted,
// updated or deleted).
QMCOREMODEL_EXPORT QList<platform::ManagedObjectID> qm_savedObjectIDs(
    const platform::Notification& notification, const QString& key);
