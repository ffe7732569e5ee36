// Pulling the unified feed page by page from "unifiedFeedSync", applying items and deferring those
// without a journal key.
#include "core/sync/Sync/Feed/QMSyncUnifiedFeedPullOperation.h"

#include "core/sync/Sync/Feed/QMSyncCursorPages.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Sharing/QMEntryCommentFeedHandler.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItem.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItemHandler.h"
#include "core/sync/Sync/Feed/QMSyncFeedProcessor.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Sharing/QMWebUnifiedEntity.h"

#include "platform/dispatch/DispatchQueue.h"

// Runs one pull of the unified feed as an asynchronous operation. The entry point only checks the
// preconditions and hands the work to a global queue; there the stored cursor is read, pages are
// fetched in a loop, and each page is applied inside one blocking perform on the context. The loop
// gets its behaviour through callbacks, so fetching stays outside the context while applying stays
// inside it. The cursor record ties successive runs together: it is read once at the start and
// rewritten with each page applied.
QMSyncUnifiedFeedPullOperation::QMSyncUnifiedFeedPullOperation(std::shared_ptr<platform::ManagedObjectContext> context,
    std::shared_ptr<QMWebClient> client, std::shared_ptr<QMSyncEncrypting> cryptoService)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_client(std::move(client))
    , m_cryptoService(std::move(cryptoService))
{
}

void QMSyncUnifiedFeedPullOperation::main()
{
    // A cancelled operation never gets here: the platform finishes it
    // without running main().
    markExecuting();
    // Nothing to do still has to end in markFinished(): the operation was marked executing above,
    // and returning alone would leave it executing forever.
    if (!m_client || !hasSyncedJournal()) {
        markFinished();
        return;
    }
    // The block holds a strong reference, so the operation outlives its own main(), which returns
    // at once. pull() blocks until the last page is done, so finishing after it means no context
    // work of this pull remains.
    auto self = std::static_pointer_cast<QMSyncUnifiedFeedPullOperation>(shared_from_this());
    platform::DispatchQueue::global(platform::QualityOfService::Default).async([self] {
        self->pull();
        self->markFinished();
    });
}

bool QMSyncUnifiedFeedPullOperation::hasSyncedJournal()
{
    // Asked of the store: the journal updater gives journals their server
    // IDs on a context of its own, and the engine's context may still hold
    // a journal as it was before.
    using platform::Expression;
    // All three conditions must hold. A missing and an empty sync ID are excluded separately,
    // because an empty string is not null and would pass the first test alone.
    platform::FetchRequest request = QMJournal::fetchRequest();
    request.predicate = Expression::keyPath(QMJournalAttributes::localOnly()).notEqualTo(true)
        && Expression::keyPath(QMJournalAttributes::syncJournalID()).notEqualTo(nullptr)
        && Expression::keyPath(QMJournalAttributes::syncJournalID()).notEqualTo(QString());
    quint64 count = 0;
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] { count = safeCountForFetchRequest(moc, request); });
    return count > 0;
}

void QMSyncUnifiedFeedPullOperation::pull()
{
    // Stays absent on the first pull ever, or when the record holds a null cursor; the first fetch
    // is then made without a position. A stored empty string is not null and is passed on as it
    // is.
    std::optional<QString> cursor;
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        if (QMSyncCursor* stored = QMSyncCursor::cursor(cursorName, moc); stored && !stored->cursor().isNull())
            cursor = stored->cursor();
    });
    // The callbacks capture the local cursor and this operation by reference or plain pointer, so
    // they are valid only while this call runs. They run on the global queue's thread, which is
    // why apply() enters the context itself.
    QMFollowSyncCursorPages(
        cursor, [&](const std::optional<QString>& from) { return m_client->fetchUnifiedFeed(from); },
        [](const QMWebUnifiedFeed& page) -> const QList<QMWebUnifiedEntity>& { return page.data; },
        [&](const QList<QMWebUnifiedEntity>& items, const QString& next) { apply(items, next); },
        // A stopping engine waits for this operation and then lets go of the store.
        [this] { return isCancelled(); },
        { [](const QMError& error) {
             QMSyncEngineLogError("UNIFIED FEED - Fetch Error: %@", error.localizedDescription());
         },
            [](const std::optional<QString>& from) {
                QMSyncEngineLogDebug("UNIFIED FEED - Nothing new since %@", from.value_or(QStringLiteral("?")));
            },
            [](int count) { QMSyncEngineLogInfo("UNIFIED FEED - Successfully retrieved %d entities", count); },
            [](const QString& repeated) {
                QMSyncEngineLogError(
                    "UNIFIED FEED - The server repeated cursor %@ with more to come: stopping this pull", repeated);
            } });
}

void QMSyncUnifiedFeedPullOperation::apply(const QList<QMWebUnifiedEntity>& items, const QString& cursor)
{
    platform::ManagedObjectContext& moc = context();
    moc.performAndWait([&] {
        QMSyncEngineLogInfo("UNIFIED FEED - Processing %d entities...", int(items.size()));
        SyncFeedProcessor processor(moc, m_cryptoService,
            { SyncFeedHandlerType::of<EntryCommentFeedHandler>(),
                SyncFeedHandlerType::of<EntryReactionFeedHandler>() });
        // One item's failure does not stop the page. With three items of which the second lacks
        // its journal key, the first and third are processed, the second is stored as deferred,
        // and the cursor still moves past all three.
        for (const QMWebUnifiedEntity& item : items) {
            const QMStatus processed = processor.process(item);
            if (processed)
                continue;
            // This is the one failure worth keeping, since the key may still arrive. Storing the
            // item matters because the cursor moves past this page below, so the next pull starts
            // behind it. Other failures are final for the same reason.
            if (SyncFeedErrorIs(processed.error(), SyncFeedError::missingJournalEncryptionKey)) {
                QMSyncEngineLogError("UNIFIED FEED - Missing Journal Keys: Enqueuing for deferred processing!");
                QMSyncDeferredItem::upsertDeferredItem(
                    moc, QMSyncDeferredItemKind::unifiedFeedItem, item.externalID, item);
            } else {
                QMSyncEngineLogError("UNIFIED FEED - Event Processing Failure. NOT Retrying");
            }
        }
        // The record is looked up by name and created on the first page ever applied, so later
        // pulls find and reuse the same one.
        QMSyncCursor* stored = QMSyncCursor::cursor(cursorName, moc);
        if (!stored) {
            stored = QMSyncCursor::insertInManagedObjectContext(&moc);
            stored->setName(cursorName);
        }
        if (stored->cursor() != cursor)
            stored->setCursor(cursor);
        // One save covers the processed items, the deferred ones and the cursor. Saving the cursor
        // ahead of the items could skip a page whose changes were never written.
        saveIfPossible(moc);
    });
}
