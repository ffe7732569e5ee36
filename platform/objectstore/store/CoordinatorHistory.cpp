// The coordinator's persistent-history operations and its remote-change
// wake-up (declared in store/PersistentStoreCoordinator.h).

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/store/HistoryRecorder.h"
#include "platform/objectstore/store/FreePageReclaim.h"
#include "platform/objectstore/store/HistoryTables.h"
#include "platform/objectstore/store/RemoteChangeMonitor.h"

namespace platform {

namespace {

// Carries out history requests for a coordinator's stores and runs the monitors that turn other
// writers' changes into notifications. A request is first resolved to one store and its tokens
// checked against it; fetches then use the store's reader and deletions its writer, each under
// that connection's mutex. Deletions run in one transaction, or in batches that release the writer
// between them. Monitors are kept by store pointer under their own mutex, apart from the one
// guarding the store list.
QMResult<PersistentHistoryResult> deleteHistoryInBatches(
    StoreConnection& writer, const PersistentHistoryChangeRequest& request)
{
    PersistentHistoryResult result;
    bool finished = false;
    while (!finished) {
        {
            // Lock and transaction last for one batch only, so other users of this connection can
            // get in before the next one. The inner scope ends both before the callback runs.
            std::lock_guard lock(writer.mutex());
            WriteTransaction transaction(writer);
            if (QMStatus s = transaction.begin(); !s)
                return s.error();
            QMResult<HistoryTables::HistoryBatch> batch = HistoryTables::deleteHistoryBatch(
                writer, request.token->transactionNumber(), request.changesPerBatch);
            if (!batch)
                return batch.error();
            if (QMStatus s = transaction.commit(); !s)
                return s.error();
            // Counted only after the commit, so the total never includes a batch that was not
            // kept.
            result.deletedCount += batch->deletedTransactions;
            finished = batch->finished;
        }
        // Asked after the last batch too. False ends the work with the count so far, which is
        // still a success, and skips the page reclaim below; committed batches stay deleted.
        if (request.continueAfterBatch && !request.continueAfterBatch())
            return result;
    }
    // The pages the history took go back to the file system too.
    if (QMStatus reclaimed = reclaimFreePages(writer, request.continueAfterBatch); !reclaimed)
        return reclaimed.error();
    return result;
}

} // namespace

QMResult<PersistentHistoryResult> PersistentStoreCoordinator::executeHistoryRequest(
    const PersistentHistoryChangeRequest& request)
{
    // An explicitly given store wins; otherwise the token's store identifier picks one. With
    // neither, storeFor receives null.
    std::shared_ptr<PersistentStore> named = request.store;
    if (!named && request.token) {
        QMResult<std::shared_ptr<PersistentStore>> byToken = storeForIdentifier(request.token->storeIdentifier());
        if (!byToken)
            return byToken.error();
        named = *byToken;
    }
    QMResult<std::shared_ptr<PersistentStore>> store = storeFor(named);
    if (!store)
        return store.error();
    // Needed even when a token chose the store: request.store may name a different one, and
    // upToToken has not been looked at yet. Transaction numbers mean something only within their
    // own store. Identifiers are compared without regard to case.
    for (const std::optional<PersistentHistoryToken>& token : { request.token, request.upToToken }) {
        if (token && token->storeIdentifier().compare((*store)->identifier(), Qt::CaseInsensitive) != 0)
            return persistentStoreError(NSPersistentStoreIncompatibleSchemaError,
                QStringLiteral("%1 is not a token of this store.").arg(token->description()), (*store)->path());
    }

    PersistentHistoryResult result;
    if (request.kind == PersistentHistoryChangeRequest::Kind::Fetch) {
        StoreConnection& connection = (*store)->reader();
        std::lock_guard lock(connection.mutex());
        QMResult<QList<PersistentHistoryTransaction>> fetched = HistoryTables::fetch(**store, connection, request);
        if (!fetched)
            return fetched.error();
        result.transactions = std::move(*fetched);
        return result;
    }

    // Without either bound nothing would say where the deletion stops, so the request is refused
    // before a writer is opened.
    if (!request.token && !request.date)
        return persistentStoreError(NSPersistentStoreSaveError,
            QStringLiteral("A history deletion needs a token or a date."), (*store)->path());
    QMResult<StoreConnection*> opened = (*store)->writer();
    if (!opened)
        return opened.error();
    StoreConnection* writer = *opened;
    // Batches are bounded by a transaction number, so a request with only a date takes the single
    // transaction below, whatever its batch size.
    if (request.changesPerBatch > 0 && request.token)
        return deleteHistoryInBatches(*writer, request);
    std::lock_guard lock(writer->mutex());
    WriteTransaction transaction(*writer);
    if (QMStatus s = transaction.begin(); !s)
        return s.error();
    QMResult<qint64> deleted = HistoryTables::deleteHistory(*writer, request);
    if (!deleted)
        return deleted.error();
    if (QMStatus s = transaction.commit(); !s)
        return s.error();
    result.deletedCount = *deleted;
    return result;
}

// Looks only at the first store of a non-empty list, and answers nothing if this coordinator does
// not hold it; an empty list means the coordinator's first store. A failed read also gives no
// token.
std::optional<PersistentHistoryToken> PersistentStoreCoordinator::currentPersistentHistoryToken(
    const QList<std::shared_ptr<PersistentStore>>& stores) const
{
    std::shared_ptr<PersistentStore> store;
    {
        // Held only while choosing. The shared pointer keeps the store alive afterwards, so the
        // database read does not block the store list.
        std::lock_guard lock(m_storesMutex);
        if (!stores.isEmpty()) {
            if (m_stores.contains(stores.first()))
                store = stores.first();
        } else if (!m_stores.isEmpty()) {
            store = m_stores.first();
        }
    }
    if (!store)
        return std::nullopt;
    StoreConnection& connection = store->reader();
    std::lock_guard lock(connection.mutex());
    QMResult<qint64> number = HistoryTables::lastTransactionNumber(connection);
    if (!number)
        return std::nullopt;
    return PersistentHistoryToken(store->identifier(), *number);
}

QMStatus PersistentStoreCoordinator::startRemoteChangeMonitor(const std::shared_ptr<PersistentStore>& store)
{
    // Having nothing to monitor counts as success; stopRemoteChangeMonitor then finds no entry and
    // does nothing.
    if (store->isInMemory() || !store->options().value(NSPersistentStoreRemoteChangeNotificationPostOptionKey).toBool())
        return {};
    const QUrl url = store->URL();
    const QString identifier = store->identifier();
    // The origin is the same string HistoryRecorder writes with each transaction of this store
    // instance. The callback holds copies of the URL and identifier but a bare pointer to the
    // coordinator, so the monitor must be stopped before the coordinator goes away.
    QMResult<std::unique_ptr<RemoteChangeMonitor>> monitor = RemoteChangeMonitor::start(store->path(), identifier,
        HistoryRecorder::originOf(*store), [this, url, identifier](const PersistentHistoryToken& token) {
            NotificationCenter::defaultCenter().post(NSPersistentStoreRemoteChangeNotification, this,
                { { NSPersistentStoreURLKey, url }, { NSStoreUUIDKey, identifier },
                    { NSPersistentHistoryTokenKey, QVariant::fromValue(token) } });
        });
    if (!monitor)
        return monitor.error();
    std::lock_guard lock(m_monitorsMutex);
    m_changeMonitors.insert(store.get(), std::shared_ptr<RemoteChangeMonitor>(std::move(*monitor)));
    return {};
}

void PersistentStoreCoordinator::stopRemoteChangeMonitor(const PersistentStore* store)
{
    std::shared_ptr<RemoteChangeMonitor> monitor;
    {
        std::lock_guard lock(m_monitorsMutex);
        monitor = m_changeMonitors.take(store);
    }
    // Destroyed here, outside the lock: joining its thread may wait for a
    // callback in flight.
}

} // namespace platform
