// Fetching one entry's current server revision outside the feeds and opening its content.
#include "core/sync/Sync/Operations/QMSyncFetchEntryOperation.h"

#include "core/sync/Sync/Journals/QMSyncJournalEncryption.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/dispatch/DispatchQueue.h"

// Runs one entry fetch as a task on the global queue: `main()` starts it, `fetch()` requests the
// entry, asks the store about encryption and opens the blob, and `setResult()` publishes the
// outcome under the mutex that `result()` takes too. The result must be set before the operation
// is marked finished, as finishing is the signal to read it.
QMSyncFetchEntryOperation::QMSyncFetchEntryOperation(std::shared_ptr<platform::ManagedObjectContext> context,
    QMSyncEntryIdentifier entryIdentifier, QMWebSession session,
    std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_entryIdentifier(std::move(entryIdentifier))
    , m_session(std::move(session))
    , m_cryptoService(std::move(cryptoService))
{
}

QMSyncFetchEntryOperation::Result QMSyncFetchEntryOperation::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

void QMSyncFetchEntryOperation::setResult(Result result)
{
    std::lock_guard lock(m_mutex);
    m_result = std::move(result);
}

void QMSyncFetchEntryOperation::main()
{
    markExecuting();
    // Leaves the result at its initial `incomplete`, which tells a cancelled fetch from a failed
    // one.
    if (isCancelled()) {
        markFinished();
        return;
    }
    // The task keeps the operation alive until it has finished it.
    auto self = std::static_pointer_cast<QMSyncFetchEntryOperation>(shared_from_this());
    platform::DispatchQueue::global().async([self] {
        self->setResult(self->fetch());
        self->markFinished();
    });
}

QMSyncFetchEntryOperation::Result QMSyncFetchEntryOperation::fetch()
{
    const QMResult<QMWebEntryResponseV2> reply
        = QMWebClient::clientForWebSession(m_session)->fetchEntry(m_entryIdentifier.UUID, m_entryIdentifier.journalID);
    if (!reply)
        return { Result::Kind::error, std::nullopt, reply.error() };

    bool requiresEncryption = false;
    platform::ManagedObjectContext& store = context();
    // The store may only be touched on its context's queue and this runs on a global queue thread;
    // waiting makes the flag valid before the blob is opened.
    store.performAndWait(
        [&] { requiresEncryption = QMSyncJournalRequiresEncryption(m_entryIdentifier.journalID, store); });
    QMResult<QMWebEntry> entry = m_cryptoService->decryptedEntry(reply->entryBlob, requiresEncryption);
    if (!entry)
        return { Result::Kind::error, std::nullopt, entry.error() };

    // `reply` is const, so the revision is copied before its entry is replaced by the opened one.
    QMWebRevision revision = reply->revision;
    revision.entry = std::make_shared<QMWebEntry>(std::move(*entry));
    return { Result::Kind::revision, std::move(revision), std::nullopt };
}
