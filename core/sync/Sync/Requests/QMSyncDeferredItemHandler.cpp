// The unified-feed handler of deferred items: applying a row, or saying it must wait or never can.
#include "core/sync/Sync/Requests/QMSyncDeferredItemHandler.h"

#include "core/sync/Sync/Requests/QMSyncDeferredItem.h"
#include "core/model/SyncRecords/QMSyncLog.h"

// Converts the stored kind text to and from its enum, and replays one stored item through the feed
// processor, reducing the result to an outcome. The row itself is only read here; acting on the
// outcome is left to the caller.
std::optional<QMSyncDeferredItemKind> QMSyncDeferredItemKindFromRawValue(const QString& rawValue)
{
    if (rawValue == QLatin1String("unifiedFeedItem"))
        return QMSyncDeferredItemKind::unifiedFeedItem;
    return std::nullopt;
}

// The argument is ignored because there is one kind. A further kind needs its own text here and a
// matching branch in the parser above.
QString rawValue(QMSyncDeferredItemKind)
{
    return QStringLiteral("unifiedFeedItem");
}

DeferredItemOutcome UnifiedFeedDeferredItemHandler::process(QMSyncDeferredItem& item)
{
    const QString payload = item.payload();
    // Begins as a failure, so a null payload skips decoding and ends as failed.
    QMStatus status = SyncFeedErrorMake(SyncFeedError::unableToDecode);
    if (!payload.isNull()) {
        QMResult<QMWebUnifiedEntity> entity = QMJSONDecoder().decode<QMWebUnifiedEntity>(payload.toUtf8());
        status = entity ? m_processor.process(*entity)
                        : QMStatus(SyncFeedErrorMake(SyncFeedError::unableToDecode).setUnderlyingError(entity.error()));
    }
    if (status) {
        QMSyncEngineLogVerbose("[UnifiedFeedDeferredItem] Entity Processed Successfully!");
        return DeferredItemOutcome::processed;
    }
    // Only this error is worth another try, since a later key import can cure it.
    if (SyncFeedErrorIs(status.error(), SyncFeedError::missingJournalEncryptionKey))
        return DeferredItemOutcome::retryLater;
    QMSyncEngineLogError("[UnifiedFeedDeferredItem] Error processing Deferred Item: %@", status.error().description());
    return DeferredItemOutcome::failed;
}
