// Fetching an entry's comments from the server, decrypting them and storing them as the unified
// feed does.
#include "core/sync/Sync/Sharing/EntryCommentsRefresh.h"

#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Brings an entry's comments from the server into the store in two separate steps, so that the
// slow part needs no store context. The first step fetches and decrypts and returns plain records;
// the second, on the context's queue, writes one such record at a time. The caller carries the
// records between them and saves.
QList<QMWebEntryComment> EntryCommentsRefresh::fetchDecryptedComments(
    QMWebClient& client, QMSyncEncrypting& crypto, const QString& entryID, const QString& journalID)
{
    QMResult<QList<QMWebEntryComment>> fetched = client.getEntryComments(journalID, entryID);
    QList<QMWebEntryComment> decryptedComments;
    if (!fetched)
        return decryptedComments;
    for (const QMWebEntryComment& serverComment : *fetched) {
        QMResult<QMWebEntryComment> decrypted = crypto.decryptedEntryComment(serverComment);
        // One bad comment does not stop the rest: of three fetched where the second fails, the
        // first and third are returned, in the server's order.
        if (!decrypted) {
            QMLogError("[EntryCommentsRefresh] Error upserting comment: %@. Will continue upserting comments.",
                serverComment.description());
            continue;
        }
        decryptedComments.append(std::move(*decrypted));
    }
    return decryptedComments;
}

QMEntryComment* EntryCommentsRefresh::storeDecryptedComment(
    const QMWebEntryComment& decrypted, platform::ManagedObjectContext& context)
{
    QMEntryComment* comment = QMEntryComment::fetchComment(decrypted.journalID, decrypted.uuid, context);
    if (!comment)
        comment = QMEntryComment::insertInManagedObjectContext(&context);
    decrypted.applyToEntryComment(*comment);
    // An entry link that is already set is left alone.
    if (!comment->entry())
        comment->setEntry(QMEntryQueries::entryForUUID(decrypted.entryID, decrypted.journalID, context));
    return comment;
}
