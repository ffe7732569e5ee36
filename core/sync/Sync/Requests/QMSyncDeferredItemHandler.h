#pragma once
// Handlers of deferred sync items: rows kept because they could not be
// applied yet (a unified-feed comment whose journal key is missing). A
// handler tries one row and says whether it was applied, must wait, or can
// never be applied. Call on the row's context queue.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Feed/QMSyncFeedProcessor.h"

#include <QString>

class QMSyncDeferredItem;

enum class QMSyncDeferredItemKind { unifiedFeedItem };

// "unifiedFeedItem"; nothing for any other text.
QMCORESYNC_EXPORT std::optional<QMSyncDeferredItemKind> QMSyncDeferredItemKindFromRawValue(const QString& rawValue);
QMCORESYNC_EXPORT QString rawValue(QMSyncDeferredItemKind kind);

enum class DeferredItemOutcome {
    processed, // applied: the row can go
    retryLater, // a journal key is still missing: the row stays
    failed, // can never be applied: the row can go
};

class QMCORESYNC_EXPORT SyncDeferredItemHandler {
public:
    virtual ~SyncDeferredItemHandler() = default;
    virtual DeferredItemOutcome process(QMSyncDeferredItem& item) = 0;
};

// A row whose payload is a unified-feed item as JSON, applied through the
// feed processor with the comment and reaction handlers.
class QMCORESYNC_EXPORT UnifiedFeedDeferredItemHandler : public SyncDeferredItemHandler {
public:
    explicit UnifiedFeedDeferredItemHandler(SyncFeedProcessor processor)
        : m_processor(std::move(processor))
    {
    }
    // A missing or unreadable payload fails with unableToDecode. Success
    // logs "[UnifiedFeedDeferredItem] Entity Processed Successfully!"
    // (verbose); missingJournalEncryptionKey waits silently; any other error
    // logs "[UnifiedFeedDeferredItem] Error processing Deferred Item: <error>".
    DeferredItemOutcome process(QMSyncDeferredItem& item) override;

private:
    SyncFeedProcessor m_processor;
};
