// Replaying other processes' persistent history into the main context on remote-change
// notifications and at start.
#include "core/model/History/QMHistoryReplay.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/objectstore/history/HistoryConstants.h"
#include "platform/objectstore/history/PersistentHistoryChangeRequest.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/predicate/Predicate.h"

#include <atomic>
#include <chrono>
#include <thread>

using platform::ManagedObjectContext;
using platform::ManagedObjectContextConcurrencyType;
using platform::Notification;
using platform::NotificationCenter;
using platform::PersistentHistoryToken;
using platform::PersistentHistoryTransaction;

// Shared with every block the replay schedules, so that blocks running after
// destruction has begun find out without touching the replay. A block first
// counts itself in `pending`, then checks `alive`; the destructor first
// clears `alive`, then waits for `pending` to drop to zero. Either the
// destructor waits for the block or the block sees it is dead.
struct QMHistoryReplay::Life {
    std::atomic<bool> alive { true };
    std::atomic<int> pending { 0 };

    bool enter()
    {
        pending.fetch_add(1);
        if (alive.load())
            return true;
        pending.fetch_sub(1);
        return false;
    }
    void leave() { pending.fetch_sub(1); }
};

QMHistoryReplay::QMHistoryReplay(QMHistoryReplayHost& host, QMHistoryTokenStore& tokenStore)
    : m_host(host)
    , m_tokenStore(tokenStore)
    , m_life(std::make_shared<Life>())
{
}

QMHistoryReplay::~QMHistoryReplay()
{
    m_observer.reset();
    m_life->alive.store(false);
    const auto idle = [life = m_life] { return life->pending.load() == 0; };
    // A scheduled replay may be merging into the main context, which needs
    // the main queue to run.
    while (!idle()) {
        if (platform::DispatchQueue::isMainThread())
            platform::runMainQueueUntil(idle, std::chrono::seconds(1));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(m_contextMutex);
    if (m_historyProcessingContext)
        m_historyProcessingContext->performAndWait([] {}); // its last block has fully returned
}

void QMHistoryReplay::registerRemoteChangeObserver()
{
    if (!m_tokenStore.currentBundleToken())
        m_tokenStore.setCurrentBundleToken(currentTokenOfFirstStore());
    m_observer
        = platform::NotificationCenter::defaultCenter().addObserver(platform::NSPersistentStoreRemoteChangeNotification,
            &m_host.coordinator(), {}, [this, life = m_life](const Notification& notification) {
                if (!life->enter())
                    return;
                remoteHistoryNotificationPosted(notification);
                life->leave();
            });
}

void QMHistoryReplay::remoteHistoryNotificationPosted(const Notification& notification)
{
    const QVariant value = notification.userInfo.value(platform::NSPersistentHistoryTokenKey);
    if (value.metaType() != QMetaType::fromType<PersistentHistoryToken>())
        return;
    replayOnMainQueueUpTo(value.value<PersistentHistoryToken>());
}

void QMHistoryReplay::replayChangesMadeWhileNotRunning()
{
    const std::optional<PersistentHistoryToken> stored = m_tokenStore.currentBundleToken();
    const std::optional<PersistentHistoryToken> current = currentTokenOfFirstStore();
    if (!stored || !current || *stored == *current)
        return;
    replayOnMainQueueUpTo(*current);
}

void QMHistoryReplay::replayOnMainQueueUpTo(const PersistentHistoryToken& endToken)
{
    if (!m_life->enter())
        return;
    platform::DispatchQueue::main().async([this, life = m_life, endToken] {
        if (!life->alive.load()) {
            life->leave();
            return;
        }
        replayRemoteHistory(endToken);
    });
}

void QMHistoryReplay::replayRemoteHistory(const PersistentHistoryToken& endToken)
{
    const std::optional<PersistentHistoryToken> startToken = startTokenForReplay();
    if (!startToken) {
        m_life->leave();
        return;
    }
    scheduleHistoryReplay(*startToken, endToken, m_host.mainContext());
}

std::optional<PersistentHistoryToken> QMHistoryReplay::startTokenForReplay() const
{
    if (std::optional<PersistentHistoryToken> stored = m_tokenStore.currentBundleToken())
        return stored;
    return currentTokenOfFirstStore();
}

std::optional<PersistentHistoryToken> QMHistoryReplay::currentTokenOfFirstStore() const
{
    const auto stores = m_host.coordinator().persistentStores();
    if (stores.isEmpty())
        return std::nullopt;
    return m_host.coordinator().currentPersistentHistoryToken({ stores.first() });
}

void QMHistoryReplay::replayHistory(const QString& identifier, ManagedObjectContext& target)
{
    const std::optional<PersistentHistoryToken> startToken = m_tokenStore.token(identifier);
    if (!startToken || !m_life->enter())
        return;
    scheduleHistoryReplay(*startToken, std::nullopt, target);
}

void QMHistoryReplay::updateHistoryToken(const QString& identifier)
{
    m_tokenStore.setToken(m_host.coordinator().currentPersistentHistoryToken(), identifier);
}

QMManagedObjectContext* QMHistoryReplay::historyProcessingContext() const
{
    std::lock_guard lock(m_contextMutex);
    return m_historyProcessingContext.get();
}

QMManagedObjectContext& QMHistoryReplay::ensureHistoryProcessingContext()
{
    std::lock_guard lock(m_contextMutex);
    if (!m_historyProcessingContext)
        m_historyProcessingContext
            = m_host.contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    return *m_historyProcessingContext;
}

void QMHistoryReplay::scheduleHistoryReplay(const PersistentHistoryToken& startToken,
    const std::optional<PersistentHistoryToken>& endToken, ManagedObjectContext& target)
{
    ensureHistoryProcessingContext().perform([this, life = m_life, startToken, endToken, &target] {
        if (life->alive.load())
            replayHistoryTransactions(startToken, endToken, target);
        life->leave();
    });
}

void QMHistoryReplay::replayHistoryTransactions(const PersistentHistoryToken& startToken,
    const std::optional<PersistentHistoryToken>& endToken, ManagedObjectContext& target)
{
    using namespace platform;
    // The lower bound is exclusive and the upper bound inclusive, as
    // "token > start" and "token <= end" would select.
    PersistentHistoryChangeRequest request = PersistentHistoryChangeRequest::fetchHistoryAfterToken(startToken);
    request.upToToken = endToken;
    request.fetchPredicate = Predicate::comparison(Expression::keyPath(PersistentHistoryBundleIDKey),
        PredicateOperatorType::NotEqualTo, Expression::constant(m_host.mainBundleIdentifier()));

    QMResult<PersistentHistoryResult> result = m_host.coordinator().executeHistoryRequest(request);
    if (!result.ok() && result.error().domain() == QMCocoaErrorDomain
        && result.error().code() == NSPersistentHistoryTokenExpiredError) {
        // The history before the start was deleted (a store rebuilt by a
        // migration): what is left is all still to be merged. Keeping the
        // expired token would stop every later replay.
        request.token = std::nullopt;
        result = m_host.coordinator().executeHistoryRequest(request);
    }
    if (!result.ok())
        return;
    QList<PersistentHistoryTransaction> merged;
    for (const PersistentHistoryTransaction& transaction : std::as_const(result->transactions)) {
        const Notification notification = transaction.objectIDNotification();
        if (notification.userInfo.isEmpty())
            continue;
        ManagedObjectContext::mergeChangesFromRemoteContextSave(notification.userInfo, { &target });
        merged.append(transaction);
    }
    // No save is posted for merged changes: observers of saves learn of them here.
    if (!merged.isEmpty())
        NotificationCenter::defaultCenter().post(QMHistoryReplayDidMergeTransactionsNotification, &m_host.coordinator(),
            { { QMHistoryReplayTransactionsKey, QVariant::fromValue(merged) } });
    if (endToken)
        m_tokenStore.setCurrentBundleToken(*endToken);
}

QList<PersistentHistoryTransaction> QMHistoryReplayMergedTransactions(const Notification& notification)
{
    const QVariant value = notification.userInfo.value(QMHistoryReplayTransactionsKey);
    if (value.metaType() != QMetaType::fromType<QList<PersistentHistoryTransaction>>())
        return {};
    return value.value<QList<PersistentHistoryTransaction>>();
}
