#pragma once
// The comments of one entry as the server holds them, brought into the
// store when the user opens the entry's comments: fetched, decrypted with
// the journal's key and stored the way the unified feed stores a comment,
// so the feed coming later finds them by journal ID and uuid.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"

#include <QList>
#include <QString>

class QMEntryComment;
class QMSyncEncrypting;
class QMWebClient;

namespace platform {
class ManagedObjectContext;
}

class QMCORESYNC_EXPORT EntryCommentsRefresh {
public:
    // Blocking; any thread but the main one. A failed request counts as no
    // comments (nothing logged: the stored ones stay on screen); a comment
    // that does not decrypt is logged ("[EntryCommentsRefresh] Error
    // upserting comment: …") and left out.
    static QList<QMWebEntryComment> fetchDecryptedComments(
        QMWebClient& client, QMSyncEncrypting& crypto, const QString& entryID, const QString& journalID);

    // On the context's queue: the decrypted record onto the local comment of
    // its journal and uuid, else a new one, which is given the stored entry
    // the record names when it has none. Not saved.
    static QMEntryComment* storeDecryptedComment(
        const QMWebEntryComment& decrypted, platform::ManagedObjectContext& context);
};
