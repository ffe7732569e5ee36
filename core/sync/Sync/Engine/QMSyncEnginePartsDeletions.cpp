// Deletions pushed to the server: a plain one at once, one left behind by a
// journal move after the server's copy of the old identity was taken over.

#include "core/model/Store/QMBundleDecoding.h"
#include "core/sync/Sync/Engine/QMSyncEngineParts.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/Sync/Operations/QMSyncMovedEntry.h"
#include "core/sync/Sync/Operations/QMSyncPermanentDeletionOperation.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

namespace {

// A fetch that failed on the way (no reply, or the server failing) says
// nothing of what the server holds: the deletion waits for a later check.
bool fetchFailedInTransit(const QMError& error)
{
    // A 503 under QMWebErrorDomain counts as in transit, and so does every NSURLErrorDomain error
    // whatever its code. A 404 or 403 does not: the server has answered, so the deletion may go
    // ahead.
    return error.domain() == NSURLErrorDomain
        || (error.domain() == QMWebErrorDomain && QMHTTPStatusIsServerError(error.code()));
}

} // namespace

void QMSyncEngineParts::pushPermanentDeletion(const QMSyncEntryIdentifier& identifier)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    const std::shared_ptr<platform::ManagedObjectContext> context = engine->syncContext();
    bool moved = false;
    // The look-up has to run on the context's queue. The block may write to the local `moved` by
    // reference because performAndWait returns only after it has run.
    context->performAndWait([&] { moved = QMSyncMovedEntry(identifier, *context) != nullptr; });
    if (!moved) {
        enqueuePermanentDeletion(identifier);
        return;
    }
    QMSyncEngineLogInfo("PERMANENT DELETION - %@ was moved; fetching it first", identifier.description());
    auto fetch = std::make_shared<QMSyncFetchEntryOperation>(context, identifier, engine->session(),
        std::make_shared<QMSyncCryptoFeedEntryDecryptor>(engine->cryptoService()));
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    std::weak_ptr<QMSyncFetchEntryOperation> weakFetch = fetch;
    // The fetch owns this block, so the block holds the fetch weakly; a strong pointer would keep
    // the operation alive through its own completion.
    fetch->setCompletionBlock([weakSelf, weakFetch, identifier] {
        const auto self = weakSelf.lock();
        const auto finished = weakFetch.lock();
        if (self && finished)
            self->handleFetchBeforeDeletion(finished->result(), identifier);
    });
    engine->syncQueue().addOperation(fetch);
}

void QMSyncEngineParts::handleFetchBeforeDeletion(
    const QMSyncFetchEntryOperation::Result& result, const QMSyncEntryIdentifier& identifier)
{
    using Kind = QMSyncFetchEntryOperation::Result::Kind;
    // Neither the advance nor the deletion is queued here, and the tombstone is left alone.
    if (result.kind == Kind::incomplete)
        return;
    // Only transit failures stop here. With a 404, say, there is no revision to advance, yet the
    // deletion is still queued below.
    if (result.kind == Kind::error && result.error && fetchFailedInTransit(*result.error)) {
        QMSyncEngineLogWarn("PERMANENT DELETION - %@ waits: %@", identifier.description(), result.error->description());
        return;
    }
    // The advance only joins the queue here and has not been applied when this call returns. The
    // final `false` means local state is not forcibly dropped for the server's revision.
    if (result.kind == Kind::revision && result.revision)
        enqueueAdvance(
            identifier.journalID, identifier.UUID, *result.revision, Source::individualEntryRequest(), nullptr, false);
    // After the advance and its save: the identity may have come back.
    std::weak_ptr<QMSyncEngineParts> weakSelf = weak_from_this();
    // The tombstone is looked up inside the block, not now, because the serial queue runs the
    // block after the advance. Checked at this point, it would still show the state before the
    // server's copy was taken over.
    enqueueResultOperation(QStringLiteral("permanentDeletionAfterMove"), [weakSelf, identifier] {
        const auto self = weakSelf.lock();
        if (self && self->isStillTombstoned(identifier))
            self->enqueuePermanentDeletion(identifier);
    });
}

// Makes no check of its own: callers must already have ruled out a move or confirmed the
// tombstone.
void QMSyncEngineParts::enqueuePermanentDeletion(const QMSyncEntryIdentifier& identifier)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    if (!engine)
        return;
    auto deletion
        = std::make_shared<QMSyncPermanentDeletionOperation>(engine->session(), identifier, engine->syncContext());
    deletion->setName(QStringLiteral("QMSyncPermanentDeletionOperation"));
    engine->syncQueue().addOperation(deletion);
}

bool QMSyncEngineParts::isStillTombstoned(const QMSyncEntryIdentifier& identifier)
{
    const std::shared_ptr<QMSyncEngineHost> engine = host();
    // With the engine gone the answer is false, so the caller deletes nothing.
    if (!engine)
        return false;
    const std::shared_ptr<platform::ManagedObjectContext> context = engine->syncContext();
    bool tombstoned = false;
    context->performAndWait([&] {
        // The UUID comes before the journal ID here, the reverse of the order enqueueAdvance
        // takes.
        tombstoned = !QMEntryTombstone::tombstonesForUUID(identifier.UUID, identifier.journalID, *context).isEmpty();
    });
    return tombstoned;
}
