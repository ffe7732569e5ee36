#pragma once
// A stored "SyncCursor" record: one named feed position ("journalSync",
// "notificationsSync", "unifiedFeedSync" and one per record kind), absent
// before the first pull of that feed. Per-journal entry feed positions are
// kept on each QMRemoteJournal instead.

#include "qmcoremodel_export.h"
#include "_QMSyncCursor.h"

class QMCOREMODEL_EXPORT QMSyncCursor : public _QMSyncCursor {
public:
    using _QMSyncCursor::cursor;

    // The row whose name is `name`, the first the store returns when there
    // are several; null when there is none or the fetch fails (silently).
    // Callers that find nothing insert a row and name it. Call on the
    // context's queue.
    static QMSyncCursor* cursor(const QString& name, platform::ManagedObjectContext& context);
};
