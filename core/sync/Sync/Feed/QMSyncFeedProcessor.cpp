// Applying one unified-feed item: the handler for its kind upserts or deletes it.
#include "core/sync/Sync/Feed/QMSyncFeedProcessor.h"

#include "core/model/SyncRecords/QMSyncLog.h"

// Routes one feed item to the handler registered for its kind. process() checks the kind, then the
// event, and builds a handler only when both are known. The handler gets the processor's context
// and crypto service and lives for that one item.
QMError SyncFeedErrorMake(SyncFeedError error)
{
    const QString text = error == SyncFeedError::missingJournalEncryptionKey
        ? QStringLiteral("missingJournalEncryptionKey")
        : QStringLiteral("unableToDecode");
    return QMError::withDescription(SyncFeedErrorDomain, error, text);
}

SyncFeedProcessor::SyncFeedProcessor(platform::ManagedObjectContext& managedContext,
    std::shared_ptr<QMSyncEncrypting> cryptoService, std::vector<SyncFeedHandlerType> handlerTypes)
    : m_managedContext(managedContext)
    , m_cryptoService(std::move(cryptoService))
    , m_handlerTypes(std::move(handlerTypes))
{
}

QMStatus SyncFeedProcessor::process(const QMWebUnifiedEntity& entity)
{
    const std::optional<QMWebUnifiedEntityKind> kind = QMWebUnifiedEntityKindFromRawValue(entity.rawKind);
    if (!kind) {
        QMSyncEngineLogError("EntityEventProcessor - Unknown Entity [%@]", entity.rawKind);
        return {};
    }
    const bool upsert = entity.rawEvent == QLatin1String("create") || entity.rawEvent == QLatin1String("update");
    if (!upsert && entity.rawEvent != QLatin1String("delete")) {
        QMSyncEngineLogError("EntityEventProcessor - Unknown Event: %@", entity.rawEvent);
        return {};
    }
    // The first type registered for the kind wins: both branches of a match return, so a second
    // registration of the same kind is never asked.
    for (const SyncFeedHandlerType& type : m_handlerTypes) {
        if (type.entityKind != *kind)
            continue;
        std::unique_ptr<SyncFeedHandler> handler = type.make(entity, m_cryptoService, m_managedContext);
        // Only an upsert has a status to pass on; remove() returns nothing, so a delete answers
        // success.
        if (upsert)
            return handler->upsert();
        handler->remove();
        return {};
    }
    QMSyncEngineLogError("EntityEventProcessor - Unknown Entity Handler: %@", entity.rawKind);
    return {};
}
