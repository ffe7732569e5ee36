#pragma once
// Applying one unified-feed item to the store: the handler registered for
// the item's kind is built from the item, the crypto service and the
// context, and asked to upsert ("create", "update") or delete ("delete").
// Used for live items by the unified-feed pull and for deferred ones by the
// deferred-items processor. Call on the context's queue.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Sharing/QMWebUnifiedEntity.h"

#include "platform/foundation/QMError.h"

#include <functional>
#include <memory>
#include <vector>

class QMSyncEncrypting;

namespace platform {
class ManagedObjectContext;
}

// "SyncFeedError": an item whose journal key has not been downloaded yet
// (it can be applied later), and an item or payload that cannot be read.
enum class SyncFeedError : int;
inline const QMErrorDomainOf<SyncFeedError> SyncFeedErrorDomain = QStringLiteral("SyncFeedError");
enum class SyncFeedError : int {
    missingJournalEncryptionKey = 0,
    unableToDecode = 1,
};
QMCORESYNC_EXPORT QMError SyncFeedErrorMake(SyncFeedError error);
inline bool SyncFeedErrorIs(const QMError& error, SyncFeedError code)
{
    return error.is(SyncFeedErrorDomain, code);
}

// The handler of one entity kind, built for one item.
class QMCORESYNC_EXPORT SyncFeedHandler {
public:
    virtual ~SyncFeedHandler() = default;
    // May fail; missingJournalEncryptionKey means "try again with keys".
    virtual QMStatus upsert() = 0;
    virtual void remove() = 0;
};

// How a handler type is registered: its kind and its builder.
struct SyncFeedHandlerType {
    QMWebUnifiedEntityKind entityKind;
    std::function<std::unique_ptr<SyncFeedHandler>(
        const QMWebUnifiedEntity&, std::shared_ptr<QMSyncEncrypting>, platform::ManagedObjectContext&)>
        make;

    template <typename Handler> static SyncFeedHandlerType of()
    {
        return { Handler::entityKind,
            [](const QMWebUnifiedEntity& entity, std::shared_ptr<QMSyncEncrypting> crypto,
                platform::ManagedObjectContext& context) -> std::unique_ptr<SyncFeedHandler> {
                return std::make_unique<Handler>(entity, std::move(crypto), context);
            } };
    }
};

class QMCORESYNC_EXPORT SyncFeedProcessor {
public:
    SyncFeedProcessor(platform::ManagedObjectContext& managedContext, std::shared_ptr<QMSyncEncrypting> cryptoService,
        std::vector<SyncFeedHandlerType> handlerTypes);

    // Unknown kinds, unknown events and kinds without handler are logged
    // (sync error level) and count as success; an upsert's error is
    // returned; a delete never fails.
    QMStatus process(const QMWebUnifiedEntity& entity);

private:
    platform::ManagedObjectContext& m_managedContext;
    std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    std::vector<SyncFeedHandlerType> m_handlerTypes;
};
