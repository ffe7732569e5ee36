#pragma once
// The dirty check: for one entry identifier, whether the entry's local
// state (or its deletion) still has to reach the server, and, when asked,
// the upload request that takes it there. The sync engine runs one per
// dirty identifier with request creation on; the revision advance runs its
// own synchronously, without requests, to learn whether the entry changed
// again meanwhile. The check writes nothing to the store.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Operations/QMCachedSyncEntitiesProvider.h"
#include "core/sync/Sync/Operations/QMSyncDirtyCheckResult.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include <QString>

#include <memory>
#include <optional>

class QMCORESYNC_TESTING_EXPORT QMSyncDirtyCheckOperation : public QMSyncOperation {
public:
    // `changeID`: the change identifier the caller expects the server to
    // hold for the entry, when it knows one. Request creation starts on.
    // `lookupCache`: shared with a caller that has already looked the entry
    // up (the advance); a new cache for the identifier and context when
    // null.
    QMSyncDirtyCheckOperation(platform::ManagedObjectContext& context, const QString& journalID, const QString& entryID,
        std::optional<QString> changeID, std::shared_ptr<QMCachedSyncEntitiesProvider> lookupCache = nullptr);

    const QMSyncEntryIdentifier& entryID() const { return m_entryID; }
    const std::optional<QString>& changeID() const { return m_changeID; }
    // Set before the operation starts.
    bool createRequestForDirty() const { return m_createRequestForDirty; }
    void setCreateRequestForDirty(bool create) { m_createRequestForDirty = create; }
    QMCachedSyncEntitiesProvider& lookupCache() const { return *m_lookupCache; }

    // didNotComplete until the check decided; read after it finished.
    const QMSyncDirtyCheckResult& result() const { return m_result; }

    // The decision itself, on the context's queue: what main() runs inside
    // its synchronous perform. For callers already on that queue.
    QMSyncDirtyCheckResult runCheck();

protected:
    void main() override;

private:
    QMSyncDirtyCheckResult checkPresentEntry(QMEntry& entry, QMRemoteEntry* remote, bool accepted);
    QMSyncDirtyCheckResult checkDeletedEntry(QMRemoteEntry* remote, bool accepted);
    QMSyncDirtyCheckResult dirtyEntryResult(QMEntry& entry, QMRemoteEntry* remote);
    QMSyncDirtyCheckResult deletionResult();

    QMSyncEntryIdentifier m_entryID;
    std::optional<QString> m_changeID;
    bool m_createRequestForDirty = true;
    std::shared_ptr<QMCachedSyncEntitiesProvider> m_lookupCache;
    QMSyncDirtyCheckResult m_result;
};
