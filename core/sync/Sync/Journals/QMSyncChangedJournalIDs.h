#pragma once
// The sync journal identifiers a context-did-save notification touches: the
// syncJournalID of every inserted, then updated, then deleted journal or
// journal tombstone that has one, in that order, duplicates kept. Objects
// the save deleted are no longer registered when the notification is
// posted, so a deleted journal is seen through the tombstone its deletion
// inserted.
//
// Reads the saving context: call from an observer that runs on the posting
// thread (registered without an executor). A notification without a sending
// context gives none.

#include "qmcoresync_export.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QStringList>

QMCORESYNC_TESTING_EXPORT QStringList QMSyncChangedJournalIDs(const platform::Notification& notification);
