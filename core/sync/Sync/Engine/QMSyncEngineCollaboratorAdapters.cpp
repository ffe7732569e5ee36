// The adapters that put the real feed puller, journal updater, deferred items, user-key fetcher and
// media clients behind the engine.
#include "core/sync/Sync/Engine/QMSyncEngineCollaboratorAdapters.h"

#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/Sync/Engine/QMSyncEngineQueueDrain.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

QMSyncEngineFeedPullerAdapter::QMSyncEngineFeedPullerAdapter(std::shared_ptr<QMSyncFeedPuller> puller)
    : m_puller(std::move(puller))
{
}

void QMSyncEngineFeedPullerAdapter::start()
{
    m_puller->start();
}

void QMSyncEngineFeedPullerAdapter::stop(std::function<void()> stopped)
{
    m_puller->stop(std::move(stopped));
}

void QMSyncEngineFeedPullerAdapter::pullEntries(
    const std::optional<QString>& journalID, const std::optional<QString>& targetCursor)
{
    m_puller->pullEntries(journalID, targetCursor);
}

// The center is kept by reference, so it must outlive this adapter, whose destructor still ends an
// observation made through it.
QMSyncEngineJournalUpdaterAdapter::QMSyncEngineJournalUpdaterAdapter(
    std::unique_ptr<QMSyncJournalUpdater> updater, platform::NotificationCenter& center)
    : m_updater(std::move(updater))
    , m_center(center)
{
}

QMSyncEngineJournalUpdaterAdapter::~QMSyncEngineJournalUpdaterAdapter()
{
    // The observation calls into the updater: it ends first.
    setObservesPollNotifications(false);
}

void QMSyncEngineJournalUpdaterAdapter::syncJournals(bool force)
{
    m_updater->syncJournals(force);
}

void QMSyncEngineJournalUpdaterAdapter::cancelAllOperations()
{
    m_updater->cancelAllOperations();
}

void QMSyncEngineJournalUpdaterAdapter::setObservesPollNotifications(bool observes)
{
    platform::ObserverToken ended;
    {
        std::lock_guard lock(m_pollLock);
        // Changed under the same lock as the token, so two calls from different threads cannot
        // leave the updater's setting and the observation disagreeing.
        m_updater->setObservesPollNotifications(observes);
        // Repeated calls are harmless. Switching on twice keeps the first observation, so one
        // notification does not poll twice; switching off twice just moves out a token that is no
        // longer valid.
        if (!observes) {
            ended = std::move(m_pollObservation);
        } else if (!m_pollObservation.isValid()) {
            // The callback holds the updater by raw pointer. That works because the destructor
            // ends the observation, waiting for a running poll, before the updater is destroyed.
            QMSyncJournalUpdater* updater = m_updater.get();
            m_pollObservation = m_center.addObserver(QMCryptoKeySyncer::pollNowNotificationName(), nullptr, {},
                [updater](const platform::Notification&) { updater->pollNow(); });
        }
    }
    // Ended outside the lock: the removal waits for a running poll.
    ended.reset();
}

bool QMSyncEngineJournalUpdaterAdapter::observesPollNotifications() const
{
    std::lock_guard lock(m_pollLock);
    return m_pollObservation.isValid();
}

void QMSyncEngineJournalUpdaterAdapter::waitUntilAllOperationsAreFinished()
{
    // Blocks the calling thread. It must not be called from an operation on this same queue, which
    // would then wait for itself.
    m_updater->queue().waitUntilAllOperationsAreFinished();
}

void QMSyncEngineJournalUpdaterAdapter::afterOperationsEnd(std::function<void()> done)
{
    QMSyncJournalUpdater* updater = m_updater.get();
    // With no operations left, only work on the updater's context can still be under way. The
    // empty block waits its turn there, and `done` then runs on the calling thread before this
    // returns. `done` is called untested, so it must not be empty.
    if (updater->queue().operationCount() == 0) {
        updater->workingContext().performAndWait([] {});
        done();
        return;
    }
    // Here `done` runs later, on the updater's context, after the operations queued now have
    // ended. The lambda does not own the updater, so this adapter must be kept until it has run.
    QMSyncAfterQueuedOperations(
        updater->queue(), [updater, done = std::move(done)] { updater->workingContext().perform(done); });
}

QMSyncJournalPassResult QMSyncEngineJournalUpdaterAdapter::result() const
{
    // Read once into a local copy, so both flags describe the same state. Two separate reads could
    // mix the results from before and after a change.
    const JournalSyncResult result = m_updater->result();
    return { result.contains(JournalSyncResult::updatedLocalJournals()),
        result.contains(JournalSyncResult::gotNewJournalKeys()) };
}

void QMSyncEngineJournalUpdaterAdapter::resetJournalSyncCursorIfNecessary()
{
    m_updater->resetJournalSyncCursorIfNecessary();
}

void QMSyncEngineJournalUpdaterAdapter::resetJournalSyncCursor()
{
    m_updater->resetJournalSyncCursor();
}

QMSyncEngineDeferredItemsAdapter::QMSyncEngineDeferredItemsAdapter(
    std::unique_ptr<QMSyncDeferredItemsProcessor> processor)
    : m_processor(std::move(processor))
{
}

void QMSyncEngineDeferredItemsAdapter::resume()
{
    m_processor->resume();
}

void QMSyncEngineDeferredItemsAdapter::stop()
{
    m_processor->stop();
}

QMSyncEngineUserKeyFetcherAdapter::QMSyncEngineUserKeyFetcherAdapter(std::unique_ptr<QMUserKeyFetcher> fetcher)
    : m_fetcher(std::move(fetcher))
{
}

void QMSyncEngineUserKeyFetcherAdapter::fetchUserKey(
    const UserMasterKey& masterKey, const QMWebSession& session, Completion completion)
{
    // The callback captures the completion but not this adapter, as the translation of the result
    // needs no member. An empty completion is allowed, and the fetch is made all the same.
    m_fetcher->fetchUserKey(
        masterKey, session, [completion = std::move(completion)](const QMUserKeyFetcher::UserKeyResult& result) {
            if (completion)
                completion(engineResult(result));
        });
}

QMUserKeyResult QMSyncEngineUserKeyFetcherAdapter::engineResult(const QMUserKeyFetcher::UserKeyResult& result)
{
    using Kind = QMUserKeyFetcher::UserKeyResult::Kind;
    // The three kinds that are not failures carry no error, so any error set beside them is left
    // out. The switch has no default, which lets a compiler warn when a kind is added without a
    // case here.
    switch (result.kind) {
    case Kind::existingKey:
        return { QMUserKeyResult::Kind::existingKey, std::nullopt };
    case Kind::downloadedNewKey:
        return { QMUserKeyResult::Kind::downloadedNewKey, std::nullopt };
    case Kind::noKeyOnAccount:
        return { QMUserKeyResult::Kind::noKeyOnAccount, std::nullopt };
    case Kind::error:
        break;
    }
    // A failure that came without an error still counts as one: it is reported with a default-made
    // QMError.
    return QMUserKeyResult::failed(result.error.value_or(QMError()));
}

// The client may be null. The adapter then does nothing when resumed or cancelled, reports zero
// requests and returns no progress, so the engine needs no check of its own.
QMSyncEngineMediaClientAdapter::QMSyncEngineMediaClientAdapter(std::shared_ptr<QMNSMediaClient> client)
    : m_client(std::move(client))
{
}

void QMSyncEngineMediaClientAdapter::resume()
{
    if (m_client)
        m_client->resume();
}

void QMSyncEngineMediaClientAdapter::invalidateAndCancel()
{
    if (m_client)
        m_client->invalidateAndCancel();
}

void QMSyncEngineMediaClientAdapter::cancelAllRequests()
{
    if (m_client)
        m_client->cancelAllRequests();
}

int QMSyncEngineMediaClientAdapter::requestCount() const
{
    return m_client ? m_client->requestCount() : 0;
}

std::shared_ptr<QMNSProgress> QMSyncEngineMediaClientAdapter::addRequest(
    const std::shared_ptr<QMNSMediaClientRequest>& request)
{
    // Null when there is no client, so a caller must test the progress before using it.
    return m_client ? m_client->addRequest(request) : nullptr;
}
